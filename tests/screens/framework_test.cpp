// The screen framework through a screen of the test's own: the fades step by step on the
// virtual clock, a held key acting once, the cursor mapped into the screen, a close request
// ending it for good, the failure box of a surface, and the display and the message font given
// back exactly as they were.
#include <cstring>
#include <functional>

#include "app/core/key_manager.h"
#include "app/core/window.h"
#include "platform/window.h"
#include "gfx/anti_font.h"
#include "screens/end_mode.h"
#include "screens/msg_mode.h"
#include "screens/prog_mode.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screen_test;

// Paints record the display's first byte at (10, 10) and the time; Enter runs `body`.
class ProbeScreen : public IProgMode {
 public:
  int Open(const ScreenContext& ctx) {
    if (!OpenBegin(ctx)) return -1;
    if (!MakeSurface(&m_Source, 1280, 720, "Back Surface")) return -1;
    for (size_t i = 0; i < size_t(1280) * 720 * 4; ++i) m_Source.m_pcPix[i] = 200;
    m_Font.Select(m_Screen.dc, 16);
    Run();
    m_Font.Restore();
    ReleaseSurfaces();
    RestoreDisplay();
    return m_nResult;
  }
  void Enter() override {
    m_bRunning = 1;
    m_nResult = 0;
    if (body) body(*this);
  }
  void Paint(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, HWND dc) override {
    if (m_nResult != -1) {
      samples.push_back(g_pDisplayBits[(10 * 1280 + 10) * 4]);
      times.push_back(plat::time_ms());
    }
    IProgMode::Paint(x, y, w, h, sx, sy, dc);
  }
  void OnFrame() override { mouse = {m_nMouseX, m_nMouseY}; }
  void OnDecide() override {
    WaitRelease(KEY_DECIDE);
    ++decides;
    WaitRelease(KEY_DECIDE);
  }
  void OnCancel() override {
    WaitRelease(KEY_CANCEL);
    m_bRunning = 0;
  }
  void FadeOut() { ScreenFadeOut(m_Source); }
  void FadeIn() { ScreenFadeIn(m_Source); }

  std::function<void(ProbeScreen&)> body;
  CBuffer m_Source;
  std::vector<int> samples;
  std::vector<uint32_t> times;
  POINT mouse{};
  int decides = 0;
};

class Framework : public ScreenTest {
 protected:
  int Open(ProbeScreen& s) {
    s.m_pMul = &q->m_abyMul[0][0];
    const int r = s.Open(Context());
    q->m_pWindow->HookList().Remove(&s);
    return r;
  }
};

int Mul(int m, int v) { return (v * (m + 1)) >> 8; }

TEST_F(Framework, FadesStepThroughTheMultiplyTable) {
  struct Case {
    const char* name;
    bool out, effects_off, ctrl;
    std::vector<int> factors;  // the steps painted before the last picture
  } cases[] = {
      {"out", true, false, false, {224, 192, 160, 128, 96, 64, 32}},
      {"in", false, false, false, {32, 64, 96, 128, 160, 192, 224}},
      {"out with Ctrl held", true, false, true, {224}},
      {"in with Ctrl held", false, false, true, {32}},
      {"out with effects off", true, true, false, {}},
      {"in with effects off", false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_bEffectsOff = c.effects_off ? 1 : 0;
    if (c.ctrl) At(0, "key down LCTRL");
    ProbeScreen s;
    s.body = [&](ProbeScreen& p) {
      if (c.out) p.FadeOut();
      else p.FadeIn();
      p.m_bRunning = 0;
    };
    const uint32_t start = Now();
    ASSERT_EQ(Open(s), 0);
    if (c.ctrl) At(0, "key up LCTRL");
    std::vector<int> want;
    for (int m : c.factors) want.push_back(Mul(m, 200));
    want.push_back(c.out ? 0 : 200);
    // The restore of the game picture paints once more at the end.
    ASSERT_EQ(s.samples.size(), want.size() + 1);
    s.samples.pop_back();
    EXPECT_EQ(s.samples, want);
    // Every step shows for at least 15 ms.
    for (size_t i = 0; i + 1 < c.factors.size(); ++i) EXPECT_GE(s.times[i + 1] - s.times[i], 15u);
    if (c.factors.size() == 7) {
      EXPECT_GE(Now() - start, 105u);
    } else if (c.factors.empty()) {
      EXPECT_LT(Now() - start, 10u);
    }
  }
}

TEST_F(Framework, AHeldKeyActsOnceAndTheCursorFollowsTheMouse) {
  ProbeScreen s;
  At(100, "mouse 300 200");
  At(150, "button left down");
  At(450, "button left up");  // held for 300 ms: one action
  At(600, "button left down");
  At(650, "button left up");
  At(700, "mouse 1279 719");
  ClickAt(800, 1279, 719, "right");
  ASSERT_EQ(Open(s), 0);
  EXPECT_EQ(s.decides, 2);
  EXPECT_EQ(s.mouse.x, 1279);
  EXPECT_EQ(s.mouse.y, 719);
}

TEST_F(Framework, ACloseRequestEndsTheScreenForGood) {
  FillDisplay(30, 60, 90);
  ProbeScreen s;
  At(100, "close");  // no quit box image: the system box asks, and OK quits
  const std::vector<uint8_t> before = DisplayBytes();
  EXPECT_EQ(Open(s), -1);
  EXPECT_EQ(s.m_bQuit, 1);
  EXPECT_EQ(Log("box"), std::vector<std::string>{"確認\t終了してもよろしいですか？\tok"});
  // Every later opening refuses at once and draws nothing.
  s.samples.clear();
  s.body = [](ProbeScreen& p) { p.FadeOut(); };
  FillDisplay(30, 60, 90);
  EXPECT_EQ(Open(s), -1);
  EXPECT_TRUE(s.samples.empty());
  EXPECT_EQ(DisplayBytes(), before);
}

// A screen changes the display's font and the glyph renderer's while it runs; afterwards both are
// the message font again, to the byte.
TEST_F(Framework, TheDisplayAndTheMessageFontComeBackAsTheyWere) {
  FillDisplay(11, 22, 33);
  const std::vector<uint8_t> before = DisplayBytes();
  const plat::Font* font = g_pVsDisplay->m_pFont.get();
  const LOGFONTA lf = g_AntiFont.Font();
  const int32_t height = g_AntiFont.Height(), advance = g_AntiFont.Advance();
  ASSERT_NE(height, 16);
  ProbeScreen s;
  int32_t inside = 0;
  s.body = [&](ProbeScreen& p) {
    inside = g_AntiFont.Height();
    p.FadeOut();
    p.m_bRunning = 0;
  };
  ASSERT_EQ(Open(s), 0);
  EXPECT_EQ(inside, 16);
  EXPECT_EQ(DisplayBytes(), before);
  EXPECT_EQ(g_pVsDisplay->m_pFont.get(), font);
  EXPECT_EQ(std::memcmp(&g_AntiFont.Font(), &lf, sizeof lf), 0);
  EXPECT_EQ(g_AntiFont.Height(), height);
  EXPECT_EQ(g_AntiFont.Advance(), advance);
}

// The message font as the glyph renderer and the display hold it, and one glyph it draws.
struct MessageFont {
  const plat::Font* display = nullptr;
  LOGFONTA lf{};
  int32_t height = 0, advance = 0;
  std::vector<uint8_t> glyph;

  static MessageFont Now() {
    MessageFont f;
    f.display = g_pVsDisplay->m_pFont.get();
    f.lf = g_AntiFont.Font();
    f.height = g_AntiFont.Height();
    f.advance = g_AntiFont.Advance();
    const std::string a = SJ("あ");
    const uint8_t* bits = nullptr;
    const uint32_t n = g_AntiFont.GetGlyph(0x82A0, a.c_str(), &bits);
    f.glyph.assign(bits, bits + n);
    return f;
  }
  bool operator==(const MessageFont& o) const {
    return display == o.display && std::memcmp(&lf, &o.lf, sizeof lf) == 0 && height == o.height &&
           advance == o.advance && glyph == o.glyph;
  }
};

// Each real screen, however it ends, gives the message font back to the byte; all but the logo
// (which leaves black for the game to draw over) give the picture back too.
TEST_F(Framework, EveryScreenGivesBackTheMessageFontAndThePicture) {
  Picture("endm_bk.bmp", FlatBmp(200, 220, 240));
  Picture("ld_logo.bmp", FlatBmp(40, 120, 200));
  Picture("ld_logo2.bmp", FlatBmp(200, 100, 60));
  for (const char* name : {"qload_yn.abm", "end_yn.abm", "title_yn.abm"}) Picture(name, YesNoSheet(4));
  const MessageFont before_font = MessageFont::Now();
  ASSERT_NE(before_font.height, 18);
  ASSERT_NE(before_font.height, 24);
  struct Case {
    const char* name;
    std::function<void(Framework&)> input;
    std::function<int(CQorBase&)> run;
    int result;
    bool black;  // the picture is left black
  } cases[] = {
      {"ending list", [](Framework& t) { t.KeyAt(300, "SPACE"); }, [](CQorBase& b) { return b.RunEndMode(); }, 0, false},
      {"ending list, effects off", [](Framework& t) { g_bEffectsOff = 1, t.KeyAt(100, "RETURN"); },
       [](CQorBase& b) { return b.RunEndMode(); }, 0, false},
      {"quick-load box, No", [](Framework& t) { t.ClickAt(200, 748, 410); }, [](CQorBase& b) { return b.RunMsgMode(0); }, 2,
       false},
      {"quit box, Yes", [](Framework& t) { t.ClickAt(200, 576, 410); }, [](CQorBase& b) { return b.RunMsgMode(1); }, 1, false},
      {"title box, cancel", [](Framework& t) { t.KeyAt(200, "SPACE"); }, [](CQorBase& b) { return b.RunMsgMode(2); }, 2,
       false},
      {"reset box, no picture", [](Framework&) {}, [](CQorBase& b) { return b.RunMsgMode(3); }, -1, false},
      {"logo, whole", [](Framework&) {}, [](CQorBase& b) { return b.RunBrandLogo(), 0; }, 0, true},
      {"logo, cancelled", [](Framework& t) { t.KeyAt(900, "SPACE"); }, [](CQorBase& b) { return b.RunBrandLogo(), 0; }, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillDisplay(11, 22, 33);
    const std::vector<uint8_t> before = DisplayBytes();
    c.input(*this);
    EXPECT_EQ(c.run(*q), c.result);
    g_bEffectsOff = 0;
    EXPECT_TRUE(MessageFont::Now() == before_font);
    if (c.black) {
      EXPECT_EQ(DisplayBytes(), std::vector<uint8_t>(before.size(), 0));
    } else if (std::string(c.name) != "logo, cancelled") {
      EXPECT_EQ(DisplayBytes(), before);
    }
    runner->Clock().Sleep(600);
  }
  EXPECT_TRUE(Log("box").empty());
}

// What a screen draws reaches the window's picture in every display mode: in the scaled full
// screen through the presenter's collected rectangle, otherwise straight away.
TEST_F(Framework, TheScreensPictureReachesTheWindowInEveryDisplayMode) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    SetScreenMode(q->m_hWnd, mode);
    ASSERT_EQ(g_nScreenMode, mode);
    FillDisplay(0, 0, 0);
    ProbeScreen s;
    int seen = -1;
    s.body = [&](ProbeScreen& p) {
      p.FadeIn();
      // One pass of the loop presents what the fade painted.
      p.Pump();
      seen = plat::window_picture(q->m_hWnd)[(size_t(360) * 1280 + 640) * 4];
      p.m_bRunning = 0;
    };
    ASSERT_EQ(Open(s), 0);
    EXPECT_EQ(seen, 200);
  }
  SetScreenMode(q->m_hWnd, 0);
}

// Each screen makes its surfaces in its own order; the one that cannot be made is named in a
// box, the screen does not run and the display is left as it was.
TEST_F(Framework, ASurfaceThatCannotBeMadeIsNamedAndTheScreenDoesNotRun) {
  Picture("endm_bk.bmp", FlatBmp(10, 20, 30));
  Picture("end_yn.abm", YesNoSheet(5));
  struct Case {
    const char* screen;
    int fail_at;
    const char* text;
  } cases[] = {
      {"ending", 1, "Back DIB の作成に失敗しました。"},
      {"ending", 2, "Back Surface の作成に失敗しました。"},
      {"yes/no", 1, "m_SecondaryDIB の作成に失敗しました。"},
      {"yes/no", 2, "Back DIB の作成に失敗しました。"},
      {"yes/no", 3, "m_SecondaryDIB_tmp DIB の作成に失敗しました。"},
      {"yes/no", 4, "Back Surface の作成に失敗しました。"},
      {"yes/no", 5, "YesNo Surface の作成に失敗しました。"},
      {"logo", 1, "Back Surface の作成に失敗しました。"},
      {"music", 1, "Back Surface の作成に失敗しました。"},
      {"music", 2, "Chip Surface の作成に失敗しました。"},
      {"music", 3, "BGMボタン Surface の作成に失敗しました。"},
      {"music", 4, "Backup Surface の作成に失敗しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.text);
    FailSurfaceAt(c.fail_at);
    m_logStart = runner->LogLines().size();
    FillDisplay(1, 2, 3);
    const std::vector<uint8_t> before = DisplayBytes();
    const std::string screen = c.screen;
    if (screen == "logo") {
      q->RunBrandLogo();
      EXPECT_EQ(Screens()->logo.m_nResult, -1);
    } else if (screen == "music") {
      EXPECT_EQ(q->RunBGMMode(), -1);
    } else {
      EXPECT_EQ(screen == "ending" ? q->RunEndMode() : q->RunMsgMode(1), -1);
    }
    EXPECT_EQ(Log("box"), std::vector<std::string>{std::string("メッセージ\t") + c.text + "\tok"});
    EXPECT_EQ(DisplayBytes(), before);
    EXPECT_EQ(q->m_pWindow->HookList().Hooks().size(), 3u);
  }
}

}  // namespace
