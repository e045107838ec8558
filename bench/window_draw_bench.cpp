// A message window redrawn (a 1180 x 200 frame with alpha, two system buttons, the name box)
// from the composition screen to the display, and a line of outlined message glyphs at outline
// widths 0 to 2.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "gfx/mul255.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "script/system_data.h"
#include "tools/writers/image_writers.h"

namespace {

// A w by h BGRA test picture whose colour follows x and y, so no two neighbouring pixels of a row
// match.
Bytes pattern(int w, int h) {
  Bytes px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y);
      // The body has alpha 200. In the 8-pixel border alpha is x * 16 cut to a byte, so it climbs
      // from 0 to 240 and starts again every 16 columns: x = 20 gives 320, stored as 64.
      p[3] = (x < 8 || y < 8 || x >= w - 8 || y >= h - 8) ? uint8_t(x * 16) : 200;
    }
  return px;
}

// The global state both benchmarks draw with. The order matters: the picture files must exist
// before the frame, buttons and name box are loaded, and the window table before window 0 is taken
// from it.
struct Setup {
  std::filesystem::path dir;
  std::unique_ptr<plat::headless::Runner> runner;
  CQorBase* qor = new CQorBase;
  CMsgWindow* w = nullptr;
  Setup() {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    g_App.m_nUseMmx = 1;
    g_App.m_pQorBase = qor;
    g_pVsScene = VsCreate();
    g_pVsCompose = VsCreate();
    g_pVsPrevious = VsCreate();
    g_pVsDisplay = VsCreate();
    // The same screen under a second name, not a fifth one.
    g_pVsPresent = g_pVsDisplay;
    AllocMul255Table();
    BuildMul255Table();
    // The process id keeps two runs at once from sharing a directory, which the destructor
    // deletes.
    dir = std::filesystem::temp_directory_path() / ("qor_window_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "grp");
    auto put = [&](const char* name, const Bytes& b) {
      // The temporary stream closes at the end of this statement, so each file is complete before
      // a loader opens it.
      std::ofstream(dir / "grp" / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    put("frame.abm", WriteAbm32(1180, 200, pattern(1180, 200)));
    put("btn.abm", WriteAbm32(120, 120, pattern(120, 120)));
    put("namewnd1.abm", WriteAbm32(304, 96, pattern(304, 96)));
    plat::set_program_dir(dir.string());
    plat::invalidate_path_cache();
    InitMsgWindowTables();
    MakeMsgWindowTable(1);
    w = g_ppMsgWindow[0].get();
    w->m_sX = 50, w->m_sY = 500, w->m_sWidth = 1180, w->m_sHeight = 200;
    LoadWindowFrame(&w->m_Frame, "frame");
    // The pictures are 120 wide, so the first button ends at 1020, ten pixels short of the second.
    w->m_Buttons.push_back(MakeWindowButton("btn", "automode", 900, 8, "", 0, 0));
    w->m_Buttons.push_back(MakeWindowButton("btn", "calllog", 1030, 8, "", 0, 0));
    LoadNameWindow();
    g_nWindowOpacity = 70;
    g_nFontWidth = SelectMessageFont(SJ("ＭＳ ゴシック"), 24);
  }
  ~Setup() { std::filesystem::remove_all(dir); }
};

// Built on the first call and kept until exit, so whichever benchmark runs first pays for it,
// outside its timed loop.
Setup& setup() {
  static Setup s;
  return s;
}

void BM_DrawMsgWindowFrame(benchmark::State& st) {
  Setup& s = setup();
  for (auto _ : st) {
    DrawMsgWindowFrame(kScrCompose, s.w, kScrDisplay);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_DrawMsgWindowFrame)->Unit(benchmark::kMicrosecond);

// Forty cells, as a full message line holds.
void BM_OutlinedLine(benchmark::State& st) {
  // Called for its effects alone: the drawing below needs the screens and the selected font.
  setup();
  static const std::string line = SJ("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじ");
  // The top byte carries the outline width and the low 24 bits its colour: width 2 gives
  // 0x02202020.
  g_crOutline = (uint32_t(st.range(0)) << 24) | 0x202020;
  for (auto _ : st) {
    // Each character is two bytes in CP932, so i steps by 2 and x by 26: the second glyph (i = 2)
    // is drawn at 86.
    for (size_t i = 0; i + 1 < line.size(); i += 2) DrawOutlinedChar(line.c_str() + i, 60 + int32_t(i) * 13, 560);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * int64_t(line.size() / 2));
}
BENCHMARK(BM_OutlinedLine)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
