// A backlog page drawn over the scene (the full-screen tint, twenty entries, five buttons), and
// the hover pass of each frame with nothing changing, over a backlog of ten thousand entries.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/core/app_base.h"
#include "gfx/virtual_screen.h"
#include "platform/headless/headless.h"
#include "scene/backlog.h"
#include "scene/msg_window.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/symbol.h"

namespace {

// Fills the globals that the backlog functions work on: the screens, the log window, five buttons
// and the list of entries. The runner is installed before the rest and, being a member, lives as
// long as this object.
struct Backlog {
  std::unique_ptr<plat::headless::Runner> runner;
  Backlog() {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    g_App.m_nUseMmx = 1;
    g_pVsScene = VsCreate();
    g_pVsCompose = VsCreate();
    g_pVsPrevious = VsCreate();
    g_pVsDisplay = VsCreate();
    // This is a second pointer to the display screen, not a further screen. It and the two bit
    // pointers below copy values out of the screens, so they must come after the VsCreate calls.
    g_pVsPresent = g_pVsDisplay;
    g_pComposeBits = g_pVsCompose->m_pcBits;
    g_pDisplayBits = g_pVsDisplay->m_pcBits;
    auto w = std::make_unique<CMsgWindow>();
    w->m_sWidth = 1280, w->m_sHeight = 720, w->m_cTint = 32;
    w->m_sAreaW = 1280, w->m_sAreaH = 720;
    w->m_sHomeX = 30, w->m_sHomeY = 24, w->m_cLineSpacing = 3;
    g_pLogWindow = std::move(w);
    for (int i = 0; i < 5; ++i) {
      auto b = std::make_unique<CButtonSprite>();
      // The buttons start at x = 1000, 1050 and so on to 1200; with a width of 40 there are 10
      // columns between neighbours.
      b->m_sX = int16_t(1000 + 50 * i), b->m_sY = 650, b->m_sWidth = 40, b->m_sHeight = 60;
      b->m_cCellsM1 = 2, b->m_cKind = 32, b->m_szName = "btn";
      b->m_Pixels.assign(40 * 60 * 4, 128);
      g_ppLogButton.push_back(std::move(b));
    }
    for (int i = 0; i < 10000; ++i) {
      CSymbol* e = SymAppend(std::to_string(i + 1), g_pLogList, '@');
      e->text = "\x82\xa0\x82\xa2\x82\xa4";
      // The entries with i = 19, 39 and so on end in a backslash and an f, closing each group of
      // twenty; the row number below starts again at 0 with the next group.
      if (i % 20 == 19) e->text += "\\f";
      if (i % 2) e->log->szVoice.append("v").append(std::to_string(i));
      // Rows are 30 apart and 26 high: i = 21 is row 1, from 54 to 80, and the next starts at 84.
      // Row 19 ends at 620, above the buttons at 650.
      e->log->left = 30, e->log->right = 700, e->log->top = 24 + 30 * (i % 20), e->log->bottom = 50 + 30 * (i % 20);
    }
    // Taken only now, because the newest page depends on the entries appended above.
    g_pLogCursor = NewestLogPage();
    g_nPendState = PND_LOG;
  }
};

Backlog& backlog() {
  static Backlog b;
  return b;
}

void BM_DrawBacklogPage(benchmark::State& st) {
  backlog();
  for (auto _ : st) {
    DrawBacklogPage();
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_DrawBacklogPage)->Unit(benchmark::kMicrosecond);

void BM_BacklogHoverUnchanged(benchmark::State& st) {
  backlog();
  const POINT still{900, 300};
  // The first pass at this point runs outside the timing, so the timed ones find the mouse where
  // it already was. The point lies right of the entries, which end at 700, and left of the
  // buttons, which begin at 1000.
  UpdateBacklogHover(still);
  for (auto _ : st) UpdateBacklogHover(still);
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_BacklogHoverUnchanged)->Unit(benchmark::kMicrosecond);

void BM_BacklogPageWalk(benchmark::State& st) {
  backlog();
  for (auto _ : st) {
    int pages = 0;
    // Starts at the head of the list and follows the newer pages until there is none.
    for (CSymbol* p = g_pLogList.Head(); p; p = NewerLogPage(p)) ++pages;
    benchmark::DoNotOptimize(pages);
  }
  // Each walk counts as 10,000 items, so the rate is per entry and not per page.
  st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_BacklogPageWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
