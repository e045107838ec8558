// The sound player on a manual output: the test advances the mix frame by frame, every
// notification's refill is done before the mix goes on, and what came out is kept. A game folder
// of its own for loose files and archives; levels at 0 (samples as they are).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "archive/arc.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "scene/sound_link.h"
#include "scene/wait_state.h"
#include "script/system_data.h"
#include "sound/sound_settings.h"
#include "sound/sound_fade.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "tests/sound/sound_env.h"
#include "tools/writers/vkp_writer.h"

class SoundTest : public ::testing::Test {
 public:
  static plat::audio::ManualAudio& Out() { return s_runner->Audio(); }
  static void Advance(uint64_t frames) { Out().Advance(frames); }
  // Output frame f of the capture: left and right.
  static int16_t L(size_t f) { return f * 2 < Out().Captured().size() ? Out().Captured()[f * 2] : INT16_MIN; }
  static int16_t R(size_t f) { return f * 2 + 1 < Out().Captured().size() ? Out().Captured()[f * 2 + 1] : INT16_MIN; }

 protected:
  static void SetUpTestSuite() {
    if (!s_runner) {
      plat::headless::Config cfg;
      cfg.clocked_audio = false;
      cfg.limit_ms = 0x7FFFFFFF;
      s_runner = new plat::headless::Runner(cfg);
      s_runner->Install();
    }
    if (!s_qor) s_qor = new CQorBase;
    InstallSoundSceneLink();
  }

  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("qor_sound_" + std::to_string(::getpid()) + "_" + std::to_string(s_serial++));
    std::filesystem::create_directories(m_dir);
    plat::set_program_dir(m_dir.string());
    plat::invalidate_path_cache();
    g_szProgramDir = m_dir.string();
    g_App.m_pQorBase = s_qor;
    ApplyDefaultSettings();
    g_nBgmVolume = g_nSeVolume = g_nVoiceVolume = 0;
    for (int32_t& v : g_anSpeakerVolume) v = 0;
    g_nFirstSeLevel = 0;
    g_nBgmMode = g_nEnvMode = g_nSeMode = 0;
    g_szBgmName.clear();
    g_szEnvName.clear();
    g_szSeName.clear();
    g_nPendState = 0;
    g_nMsgMode = MSG_NORMAL;
    for (int32_t& a : g_abFadeActive) a = 0;
    Out().SetAvailable(true);
    Out().SetCapture(true);
    Out().ClearCaptured();
    g_bSoundReady = g_SoundPlayer.Create(nullptr);
    ASSERT_EQ(g_bSoundReady, 1);
    Ends();
    m_logStart = s_runner->LogLines().size();
  }

  void TearDown() override {
    g_SoundPlayer.Release();
    g_bSoundReady = 0;
    g_pArcBgm = g_pArcSe = nullptr;
    g_pArcCv = nullptr;
    s_qor->m_arcCv.Close();
    m_arcs.clear();
    g_App.m_pQorBase = nullptr;
    Ends();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // The channels whose end-of-sound messages were posted since the last call.
  static std::vector<int> Ends() {
    std::vector<int> out;
    plat::Msg m;
    while (plat::peek_message(m))
      if (m.message == WM_SOUND_END) out.push_back(int(m.wParam));
    return out;
  }

  void Put(const std::string& rel, const Bytes& data) {
    qor_test::PutFile(m_dir / rel, data);
    plat::invalidate_path_cache();
  }
  // An archive of the members in the game folder, opened; it stays open for the test.
  CArc* Archive(const std::string& name, const std::vector<VkpMember>& members) {
    Bytes vkp;
    std::string why;
    EXPECT_TRUE(WriteVkp(members, &vkp, &why)) << why;
    Put(name, vkp);
    m_arcs.push_back(std::make_unique<CArc>());
    EXPECT_EQ(m_arcs.back()->Open((m_dir / name).c_str(), 0), 1);
    return m_arcs.back().get();
  }
  // Plays a loose file of the game folder, or a member of `arc`, on the channel.
  int Play(int ch, const std::string& name, CArc* arc = nullptr) {
    g_SoundPlayer.m_aChannel[ch].m_pArc = arc;
    return g_SoundPlayer.Play(arc ? name : m_dir.string() + "\\" + name, ch);
  }

  // Log fields of one kind since the test began.
  std::vector<std::string> Logged(const std::string& kind) const {
    std::vector<std::string> out;
    auto lines = s_runner->LogLines();
    for (size_t i = m_logStart; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const size_t a = l.find('\t');
      const size_t b = l.find('\t', a + 1);
      if (a == std::string::npos || l.compare(a + 1, b == std::string::npos ? std::string::npos : b - a - 1, kind) != 0)
        continue;
      out.push_back(b == std::string::npos ? std::string() : l.substr(b + 1));
    }
    return out;
  }

  // What vorbisfile decodes from the whole file: interleaved 16-bit samples.
  static std::vector<int16_t> Decode(const Bytes& ogg) {
    struct Mem {
      const Bytes* b;
      size_t pos = 0;
    } mem{&ogg};
    ov_callbacks cb{};
    cb.read_func = [](void* p, size_t s, size_t n, void* d) -> size_t {
      Mem* m = static_cast<Mem*>(d);
      const size_t k = std::min(s * n, m->b->size() - m->pos);
      std::memcpy(p, m->b->data() + m->pos, k);
      m->pos += k;
      return s ? k / s : 0;
    };
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) < 0) return out;
    char buf[8192];
    for (;;) {
      const long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, nullptr);
      if (n <= 0) break;
      const size_t at = out.size();
      out.resize(at + size_t(n) / 2);
      std::memcpy(out.data() + at, buf, size_t(n));
    }
    ov_clear(&vf);
    return out;
  }

  static Bytes Ogg(uint32_t rate, int channels, const std::vector<int16_t>& pcm) {
    Bytes out;
    std::string why;
    EXPECT_TRUE(WriteOgg(rate, channels, pcm, 0.4f, &out, &why)) << why;
    return out;
  }

  std::filesystem::path m_dir;
  size_t m_logStart = 0;
  std::vector<std::unique_ptr<CArc>> m_arcs;
  static inline plat::headless::Runner* s_runner = nullptr;
  static inline CQorBase* s_qor = nullptr;
  static inline int s_serial = 0;
};
