// The movie player and the AVI device on the headless backend: the window's picture, the sound
// output mixed as virtual time passes (kept for the test), the sound device and the DirectDraw
// holder made, and small movies written by our own writers into a game folder of the test's own.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_base.h"
#include "app/core/direct_draw.h"
#include "app/core/window.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sound/direct_show.h"
#include "sound/sound_player.h"
#include "sound/sound_settings.h"
#include "tests/app/app_fixture.h"
#include "tools/writers/movie_writers.h"

namespace qor_test {

struct Bgr {
  int b = 0, g = 0, r = 0;
};

// Pictures of one colour each: `n` red, `n` green, `n` blue.
inline std::vector<Rgb> Rgb3(int n) {
  std::vector<Rgb> f;
  for (Rgb c : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}}) f.insert(f.end(), size_t(n), c);
  return f;
}

// The colour the picture is nearest to: 'r', 'g', 'b', 'k' (black) or '?'.
inline char ColourOf(Bgr p) {
  auto near = [](int v, int want) { return std::abs(v - want) <= 40; };
  if (near(p.r, 255) && near(p.g, 0) && near(p.b, 0)) return 'r';
  if (near(p.r, 0) && near(p.g, 255) && near(p.b, 0)) return 'g';
  if (near(p.r, 0) && near(p.g, 0) && near(p.b, 255)) return 'b';
  if (near(p.r, 0) && near(p.g, 0) && near(p.b, 0)) return 'k';
  return '?';
}

}  // namespace qor_test

class MovieTest : public ::testing::Test {
 public:
  static plat::audio::ManualAudio& Out() { return s_runner->Audio(); }
  // Virtual time passes on the main thread; the worker's ticks run as it does.
  static void Wait(uint32_t ms) { plat::sleep_ms(ms); }
  static qor_test::Bgr Pixel(int x, int y) {
    const uint8_t* p = plat::window_picture(g_hWnd) + (size_t(y) * 1280 + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
  }
  static char At(int x, int y) { return qor_test::ColourOf(Pixel(x, y)); }

 protected:
  static void SetUpTestSuite() {
    if (s_runner) return;
    plat::headless::Config cfg;
    cfg.limit_ms = 0x7FFFFFFF;
    s_runner = new plat::headless::Runner(cfg);
    s_runner->Install();
    plat::register_window_class("MOVIETEST", [](HWND h, uint32_t m, uintptr_t w, intptr_t l) {
      return plat::def_window_proc(h, m, w, l);
    });
    plat::WindowCreate wc;
    wc.class_name = "MOVIETEST";
    g_hWnd = plat::create_window(wc);
  }

  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("qor_movie_" + std::to_string(::getpid()) + "_" + std::to_string(s_serial++));
    std::filesystem::create_directories(m_dir);
    plat::set_program_dir(m_dir.string());
    plat::invalidate_path_cache();
    g_szProgramDir = m_dir.string();
    g_bBgmOn = 1;
    g_nBgmVolume = 0;
    g_App.m_nAppState = 0;
    Out().SetAvailable(true);
    Out().SetCapture(true);
    Out().ClearCaptured();
    g_bSoundReady = g_SoundPlayer.Create(nullptr);
    ASSERT_EQ(g_bSoundReady, 1);
    ASSERT_EQ(m_dd.Create(g_hWnd), 1);
    g_App.m_pDirectDraw = &m_dd;
    ClearPicture();
    m_logStart = s_runner->LogLines().size();
  }

  void TearDown() override {
    if (m_player) {
      m_player->Close();
      m_player->SetThreadRunning(1);
      m_player->Stop();
      m_player.reset();
    }
    m_dd.Release();
    g_App.m_pDirectDraw = nullptr;
    g_SoundPlayer.Release();
    g_bSoundReady = 0;
    plat::Msg m;
    while (plat::peek_message(m)) {
    }
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // A started player whose worker is parked, as the movie screen leaves it at start-up.
  CDirectShow& Player() {
    if (!m_player) {
      m_player = std::make_unique<CDirectShow>();
      EXPECT_EQ(m_player->StartThread(g_hWnd), 0);
      m_player->SetThreadRunning(0);
    }
    return *m_player;
  }

  static void ClearPicture() {
    std::vector<uint8_t> black(size_t(1280) * 720 * 4, 0);
    plat::blit_to_window(g_hWnd, black.data(), 1280, 720, 1280 * 4, 0, 0, 1280, 720, 0, 0);
    plat::flush_window(g_hWnd);
  }

  // Writes the movie the recipe describes into the game folder; its engine path.
  std::string Mpeg(const std::string& name, const MovieRecipe& recipe) {
    Bytes data;
    std::string why;
    EXPECT_TRUE(WriteMpeg(recipe, &data, &why)) << why;
    return Put(name, data);
  }
  std::string Put(const std::string& name, const Bytes& data) {
    std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    plat::invalidate_path_cache();
    return m_dir.string() + "\\" + name;
  }
  // The 1.2-s clip: 10 red, 10 green and 10 blue pictures of 64x48 at 25 a second, with a 1-kHz
  // tone.
  static MovieRecipe Clip(bool sound = true) {
    MovieRecipe s;
    s.frames = qor_test::Rgb3(10);
    if (sound) s.tone_hz = 1000;
    return s;
  }

  // Log fields of one kind since the test began.
  std::vector<std::string> Logged(const std::string& kind) const { return qor_test::LogOf(*s_runner, kind, m_logStart); }

  // A warning box as the log shows it (line breaks written as \n).
  static std::string Warning(const std::string& text) {
    std::string t;
    for (char c : text) t += c == '\n' ? std::string("\\n") : std::string(1, c);
    return "QOR\t" + t + "\tok";
  }

  // Root mean square of the left channel of the output captured from frame `from` on.
  static double Rms(size_t from, size_t frames) {
    const std::vector<int16_t>& c = Out().Captured();
    double sum = 0;
    size_t n = 0;
    for (size_t f = from; f < from + frames && f * 2 < c.size(); ++f, ++n) sum += double(c[f * 2]) * c[f * 2];
    return n ? std::sqrt(sum / double(n)) : 0;
  }
  static size_t CapturedFrames() { return Out().Captured().size() / 2; }

  std::filesystem::path m_dir;
  size_t m_logStart = 0;
  CDirectDraw m_dd;
  std::unique_ptr<CDirectShow> m_player;
  static inline plat::headless::Runner* s_runner = nullptr;
  static inline int s_serial = 0;
};
