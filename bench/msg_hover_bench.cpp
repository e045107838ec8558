// The hover pass the main loop runs hundreds of times a second (nine system buttons, one under
// the cursor, and three choices), and one refresh with the page-wait icon animating.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/choice.h"
#include "scene/hover.h"
#include "scene/msg_window.h"
#include "scene/refresh.h"
#include "scene/sprite.h"
#include "scene/wait_state.h"
#include "script/system_data.h"

namespace {

// Times the hover pass in two pending states, and a screen refresh in a third, against one scene
// shared by the whole program. The first call of game() builds it on the headless runner: a start
// script on disk, one shown window with nine buttons, a page icon and a laid-out choice list. Each
// benchmark then sets g_nPendState before its loop, because the scene and the globals keep
// whatever the previous benchmark left.
void make_image(CSprite& s, int w, int cell_h, int cells) {
  s.m_cKind = 24;
  s.m_sWidth = int16_t(w);
  // Cells are stacked downwards, so the height covers them all: a 40-high button of 3 cells is 120
  // high, with m_cCellsM1 at 2.
  s.m_sHeight = int16_t(cell_h * cells);
  s.m_cCellsM1 = int8_t(cells - 1);
  s.m_Pixels.assign(size_t(w) * cell_h * cells * 4, 200);
  s.m_szName = "img";
}

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<plat::headless::Runner> runner;
  CMsgWindow* w = nullptr;
  Game() {
    dir = std::filesystem::temp_directory_path() / ("qor_hover_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "txt");
    std::ofstream(dir / "txt" / "START.TXT") << "::START\r\n";
    plat::set_program_dir(dir.string());
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    AppInit(nullptr);
    g_pfnSceneStep = nullptr;
    g_nFontSize = g_nFontWidth = 24;
    auto win = std::make_unique<CMsgWindow>();
    win->m_sX = 100, win->m_sY = 400, win->m_sWidth = 1080, win->m_sHeight = 300;
    win->m_sCurX = win->m_sHomeX = 40, win->m_sCurY = win->m_sHomeY = 30;
    win->m_cCharsPerLine = 20, win->m_cLineSpacing = 8, win->m_cState = kWndShown;
    for (int i = 0; i < 9; ++i) {
      auto b = std::make_unique<CButtonSprite>();
      make_image(*b, 80, 40, 3);
      // Buttons 80 wide start every 100 pixels, leaving gaps of 20 in which none is hit.
      b->m_sX = int16_t(100 * i), b->m_sY = 250;
      b->m_szCommand = i == 4 ? "automode" : "savemenu";
      win->m_Buttons.push_back(std::move(b));
    }
    make_image(win->m_PageIcon, 32, 32, 4);
    // The raw pointer is taken before the move; it stays valid until g_ppMsgWindow is cleared.
    w = win.get();
    g_ppMsgWindow.push_back(std::move(win));
    g_nCurMsgWindow = 0;
    LayoutChoiceList(w, SJ("/はい/いいえ/わからない//").c_str(), nullptr);
    // Relative to the window this is (320, 260), inside button 3, which spans x 300 to 379 and y
    // 250 to 289.
    SetCursorGameXY(100 + 320, 400 + 260);
  }
  ~Game() {
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
    g_App.m_pQorBase->Teardown();
    AppShutdown();
    std::filesystem::remove_all(dir);
  }
};

Game& game() {
  static Game g;
  return g;
}

void BM_HoverAtALineWait(benchmark::State& st) {
  game();
  g_nPendState = PND_PROMPT;
  for (auto _ : st) UpdateMsgHover();
}
BENCHMARK(BM_HoverAtALineWait);

void BM_HoverAtAChoice(benchmark::State& st) {
  game();
  g_nPendState = PND_SLCT;
  g_nChoiceCount = 3;
  for (auto _ : st) UpdateMsgHover();
}
BENCHMARK(BM_HoverAtAChoice);

void BM_RefreshWithThePageIcon(benchmark::State& st) {
  game();
  g_nPendState = PND_FPROMPT;
  for (auto _ : st) {
    RefreshScreen();
    // The headless clock is virtual, so this moves time on by 33 ms for the icon's animation
    // without a real wait.
    game().runner->Clock().Sleep(33);
  }
}
BENCHMARK(BM_RefreshWithThePageIcon);

}  // namespace
