// Printing a full message page again (20 lines of 24 cells, outline width 2): the glyphs of the
// outlined cells through the anti-aliased renderer with its cache warm and cold, and the reprint
// itself through the window's print.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gfx/anti_font.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/typewriter.h"
#include "script/system_data.h"

namespace {

constexpr int kLines = 20, kCells = 24, kOutline = 2, kFont = 24;

// Twenty lines of twenty-four different-looking characters.
const std::string& PageLines() {
  static const std::string s = SJ(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
      "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで"
      "聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮て"
      "食うという話である。しかしその当時は何という考もなかったから別段恐しいとも思わなかった。ただ彼の"
      "掌に載せられてスーと持ち上げられた時何だかフワフワした感じがあったばかりである。掌の上で少し落ち"
      "ついて書生の顔を見たのがいわゆる人間というものの見始であろう。この時妙なものだと思った感じが今でも"
      "残っている。第一毛をもって装飾されべきはずの顔がつるつるしてまるで薬缶だ。その後猫にもだいぶ逢った"
      "がこんな片輪には一度も出会わした事がない。のみならず顔の真中があまりに突起している。そうしてその穴"
      "の中から時々ぷうぷうと煙を吹く。どうも咽せぽくて実に弱った。これが人間の飲む煙草というものである事");
  return s;
}

std::string Cell(int i) {
  const std::string& s = PageLines();
  const size_t at = (size_t(i) * 2) % s.size();
  return s.substr(at, 2);
}

struct Screen {
  int32_t mmx = 1;
  VirtualScreen* vs = nullptr;
  Screen() {
    g_AntiFont.Init(nullptr, nullptr, &mmx);
    vs = VsCreate();
    VsSetFont("IPAGothic", vs, kFont);
  }
  ~Screen() { VsRelease(vs); }
};

// One outlined cell as the window draws it: the outline at eight offsets per width step, then the
// character itself.
void DrawOutlined(Screen& s, const char* cell, int32_t x, int32_t y) {
  static constexpr int kDx[8] = {1, -1, 1, -1, 0, -1, 1, 0}, kDy[8] = {1, 1, -1, -1, 1, 0, 0, -1};
  s.vs->m_crText = 0x202020;
  for (int i = 1; i <= kOutline; ++i)
    for (int k = 0; k < 8; ++k) VsDrawGlyph(cell, s.vs, x + kDx[k] * i, y + kDy[k] * i);
  s.vs->m_crText = 0xFFFFFF;
  VsDrawGlyph(cell, s.vs, x, y);
}

void DrawPage(Screen& s) {
  for (int line = 0; line < kLines; ++line)
    for (int c = 0; c < kCells; ++c) {
      const std::string cell = Cell(line * kCells + c);
      DrawOutlined(s, cell.c_str(), 100 + c * (kFont + 2), 60 + line * (kFont + 4));
    }
}

void BM_PageGlyphsWarm(benchmark::State& state) {
  Screen s;
  DrawPage(s);
  for (auto _ : state) {
    DrawPage(s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines * kCells);
}
BENCHMARK(BM_PageGlyphsWarm)->Unit(benchmark::kMillisecond);

void BM_PageGlyphsCold(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    g_AntiFont.FreeCache();
    DrawPage(s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines * kCells);
}
BENCHMARK(BM_PageGlyphsCold)->Unit(benchmark::kMillisecond);

// The reprint's own work over the page text: escapes, line breaking, the cursor, the calls per
// cell (the outlined drawing is the window's).
void BM_PrintWindowText(benchmark::State& state) {
  g_nFontSize = g_nFontWidth = kFont;
  g_crOutline = uint32_t(kOutline) << 24;
  g_ppMsgWindow.clear();
  auto w = std::make_unique<CMsgWindow>();
  w->m_sX = 0;
  w->m_sY = 0;
  w->m_sWidth = 1280;
  w->m_sHeight = 720;
  w->m_sHomeX = 100;
  w->m_sHomeY = 60;
  w->m_cLineSpacing = 4;
  w->m_cCharSpacing = 2;
  w->m_cCharsPerLine = kCells;
  w->m_cLinesPerPage = kLines;
  w->m_cState = kWndShown;
  g_ppMsgWindow.push_back(std::move(w));
  g_nCurMsgWindow = 0;
  std::string page;
  for (int line = 0; line < kLines; ++line) {
    for (int c = 0; c < kCells; ++c) page += Cell(line * kCells + c);
    page += "\\n";
  }
  g_pszPageText = page;
  for (auto _ : state) {
    PrintWindowText(nullptr, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines * kCells);
  g_ppMsgWindow.clear();
  g_nCurMsgWindow = -1;
}
BENCHMARK(BM_PrintWindowText)->Unit(benchmark::kMicrosecond);

}  // namespace
