// The whole engine on the headless backend for the modal screens: the game folder's pictures made
// by our own writers (the screens' colour-coded sheets), the screens run through the main object's
// runners or opened directly, input scheduled on the virtual clock, the display read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/window.h"
#include "app/screen_set.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "screens/screen_surface.h"
#include "script/system_data.h"
#include "tests/app/app_fixture.h"
#include "tests/archive/run_tool.h"
#include "tests/play/dump_reader.h"
#include "tests/sound/sound_env.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/sheet_writer.h"
#include "tools/writers/vkp_writer.h"

namespace screen_test {

using Bgr = std::vector<int>;

// A yes/no box image: the box (cell 0), Yes (cell 1) and No (cell 2) with three looks each.
inline Bytes YesNoSheet(int sheet) {
  return WriteAbm32(1016, 552, DrawSheet(1016, 552, sheet, {{0, 0, 1016, 408}, {0, 408, 104, 48, 3, 0, 48},
                                                             {104, 408, 80, 48, 3, 0, 48}}));
}
// A 1280 x 720 bitmap of one flat colour.
inline Bytes FlatBmp(uint8_t b, uint8_t g, uint8_t r) {
  Bytes px(size_t(1280) * 720 * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 255;
  return WriteBmp24(1280, 720, px, true);
}
inline Bgr ColourOf(SheetColour c) { return {c.b, c.g, c.r}; }

// The sounds the screens play, as loose WAVs by their path in the game folder (where one is
// missing, every play of it asks about the file in a box): the logo's `logo_seconds` long, the
// quit's Yes `yes_seconds`, the questions' opening sounds long enough to be playing still when a
// test answers.
inline std::vector<std::pair<std::string, Bytes>> ScreenSounds(double logo_seconds = 0.5, double yes_seconds = 0.3) {
  auto wav = [](double seconds, double hz) { return WriteWav(22050, 2, 16, Pcm16(qor_test::Tone(seconds, 22050, 2, hz))); };
  return {{"se/aa_sys00.wav", wav(logo_seconds, 880)},
          {"se/aa_sys03.wav", wav(yes_seconds, 660)},
          {"se/aa_sys04.wav", wav(3.0, 990)},
          {"se/aa_sys07.wav", wav(3.0, 1320)}};
}

// Each colour byte within `tol` of the expected one (a blend at alpha 255 lands one short).
inline ::testing::AssertionResult Near(const Bgr& got, const Bgr& want, int tol = 2) {
  for (size_t i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(got) << ", want "
                                           << ::testing::PrintToString(want);
  return ::testing::AssertionSuccess();
}

// From now on the n-th surface a screen makes (counting from 1) cannot be made; the fixture's
// TearDown gives the buffers their own allocation back.
inline int g_nFailSurfaceAt = 0;
inline int g_nSurfacesMade = 0;
inline int FailingSurfaceAlloc(CBuffer* s, int32_t w, int32_t h) {
  if (++g_nSurfacesMade == g_nFailSurfaceAt) return 1;
  return s->Create(1, h, w, &g_App.m_nUseMmx);
}
inline void FailSurfaceAt(int n) {
  g_nFailSurfaceAt = n;
  g_nSurfacesMade = 0;
  SetSurfaceAllocator(FailingSurfaceAlloc);
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [path, bytes] : ScreenSounds()) game.Write(path, std::string(bytes.begin(), bytes.end()));
    plat::headless::Config cfg;
    cfg.dump_dir = game.path.string();
    runner = std::make_unique<plat::headless::Runner>(cfg);
    runner->Install();
    g_nScreenMode = 0;
    ASSERT_EQ(AppInit(nullptr), 1);
    q = g_App.m_pQorBase;
    // The tests run the screens themselves; no script steps meanwhile.
    g_pfnSceneStep = nullptr;
    g_bEffectsOff = 0;
    m_logStart = runner->LogLines().size();
  }
  void TearDown() override {
    SetSurfaceAllocator(nullptr);
    g_bEffectsOff = 0;
    q->Teardown();
    AppShutdown();
  }

 public:
  // An archive of the game folder, written before SetUp opens the archives.
  ::testing::AssertionResult WriteArchive(const std::string& name, const std::vector<VkpMember>& members) {
    Bytes vkp;
    std::string why;
    if (!WriteVkp(members, &vkp, &why)) return ::testing::AssertionFailure() << name << ": " << why;
    game.Write(name, std::string(vkp.begin(), vkp.end()));
    return ::testing::AssertionSuccess();
  }
  void Picture(const std::string& name, const Bytes& data) {
    game.Write("grp/" + name, std::string(data.begin(), data.end()));
    plat::invalidate_path_cache();
  }
  // An input line `ms` from now.
  void At(uint32_t ms, const std::string& what) {
    runner->Schedule(qor_test::Events({std::to_string(runner->Clock().Now() + ms) + " " + what}));
  }
  // The cursor to (x, y) at `ms`, a left click 50 ms later.
  void ClickAt(uint32_t ms, int x, int y, const std::string& button = "left") {
    At(ms, "mouse " + std::to_string(x) + " " + std::to_string(y));
    At(ms + 50, "button " + button + " down");
    At(ms + 100, "button " + button + " up");
  }
  void KeyAt(uint32_t ms, const std::string& key) {
    At(ms, "key down " + key);
    At(ms + 50, "key up " + key);
  }
  uint32_t Now() { return runner->Clock().Now(); }
  // What a runner hands a screen it opens: the window, its hooks and keys, the display, the back
  // buffer and the previous picture.
  ScreenContext Context() {
    ScreenContext c;
    c.hwnd = q->m_hWnd;
    c.hooks = &q->m_pWindow->HookList();
    c.keys = q->m_pKeyManager;
    c.display = DescOf(g_pVsDisplay);
    c.back = DescOf(q->m_pBackBuffer);
    c.previous = DescOf(g_pVsPrevious);
    return c;
  }
  // A dump of the display `ms` from now, and reading it back once the time has passed.
  void DumpAt(uint32_t ms, const std::string& name) { At(ms, "dump " + name); }
  DumpImage Dumped(const std::string& name) { return ReadDump(slurp(game.path / (name + ".png"))); }

  static Bgr Display(int x, int y) {
    const uint8_t* p = g_pDisplayBits + (size_t(y) * 1280 + x) * 4;
    return {p[0], p[1], p[2]};
  }
  static std::vector<uint8_t> DisplayBytes() { return {g_pDisplayBits, g_pDisplayBits + size_t(1280) * 720 * 4}; }
  static void FillDisplay(uint8_t b, uint8_t g, uint8_t r) {
    for (size_t i = 0; i < size_t(1280) * 720 * 4; i += 4)
      g_pDisplayBits[i] = b, g_pDisplayBits[i + 1] = g, g_pDisplayBits[i + 2] = r, g_pDisplayBits[i + 3] = 0;
  }

  // Log lines of a kind since the test began, without time and kind.
  std::vector<std::string> Log(const std::string& kind) { return qor_test::LogOf(*runner, kind, m_logStart); }

  qor_test::GameDir game;
  std::unique_ptr<plat::headless::Runner> runner;
  CQorBase* q = nullptr;
  size_t m_logStart = 0;
};

}  // namespace screen_test
