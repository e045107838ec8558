// DrawMsgWindowFrame on a small fixture: backdrop, frame at the window opacity, system buttons by
// the cursor and the active window, the name box.
#include <cstdlib>

#include "tests/window/window_fixture.h"

#include "script/system_data.h"

namespace {

using V = std::vector<int>;

// Draws one small window with DrawMsgWindowFrame and reads single pixels back to see which layer
// ended on top. The drawing copies the window's rectangle from a source screen, blends the frame
// over it at the window opacity, then adds the buttons, a button's indicator and the name box.
// Loading is covered as well: the name box pictures at start-up, with the sizes and message boxes
// that result, and plain files taken loose or from the archive. Most tests repaint the display
// before each drawing, so that nothing from an earlier case can pass for a result.
class FrameDraw : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    Loose("frame.abm", WriteAbm32(200, 100, Solid(200, 100, 0, 0, 200, 255)));
    // Three looks of 40 x 20 stacked in one picture, each a flat grey, so that one pixel is enough
    // to tell them apart.
    Loose("btn.bmp", WriteBmp24(40, 60, Bands(40, 20, 3), true));
    Loose("ind.abm", WriteAbm32(8, 8, Solid(8, 8, 0, 250, 0, 255)));
    ASSERT_TRUE(Script(
        "wnd(1)\n"
        "wnd(0,POS,100,400)\n"
        "wnd(0,SIZE,400,150)\n"
        "wnd(0,FRM,\"frame\",10,10)\n"
        "wnd(0,BTN,\"btn\",\"AutoMode\",20,100)\n"
        "wnd(0,BTN,\"btn\",\"calllog\",100,100,\"ind\",300,20)\n"));
    w = g_ppMsgWindow[0].get();
    Fill(g_pVsCompose, 50, 60, 70, 255);
    Fill(g_pVsDisplay, 1, 2, 3, 255);
  }
  void TearDown() override {
    // Auto mode is global and would change the first button's look in later tests.
    g_bAutoMode = 0;
    WindowTest::TearDown();
  }
  // The look a button shows, read from the grey of its centre.
  static int Look(int x, int y) {
    const int g = Px(g_pVsDisplay, x, y)[0];
    // Any other value gives -1, so a missing or half-blended button cannot pass for a look.
    return g == 40 ? 0 : g == 120 ? 1 : g == 200 ? 2 : -1;
  }
  CMsgWindow* w = nullptr;
};

}  // namespace

TEST_F(FrameDraw, TheFrameIsBlendedAtTheWindowOpacityOverTheRestoredBackdrop) {
  struct Case {
    int opacity;
    int red;  // expected red byte over the frame
  };
  // At opacity 50 the frame is blended with 127 of 255: 70 + 130 * 127 / 255 is 70 + 64 = 134. At
  // 0 the backdrop's red of 70 is left.
  for (const Case& c : {Case{100, 200}, Case{0, 70}, Case{50, 70 + (200 - 70) * 127 / 255}}) {
    g_nWindowOpacity = c.opacity;
    Fill(g_pVsDisplay, 1, 2, 3, 255);
    DrawMsgWindowFrame(kScrCompose, w, kScrDisplay);
    EXPECT_NEAR(Px(g_pVsDisplay, 150, 450)[2], c.red, 2) << c.opacity;
    // The frame starts 10 pixels inside the window, at (110, 410), so this point is in the window
    // but not under the frame.
    EXPECT_EQ(Bgr(g_pVsDisplay, 105, 405), (V{50, 60, 70})) << "backdrop inside the window";
    // The last pixel of the window: 100 + 400 - 1 and 400 + 150 - 1. The next one to the right
    // must stay untouched.
    EXPECT_EQ(Bgr(g_pVsDisplay, 499, 549), (V{50, 60, 70}));
    EXPECT_EQ(Bgr(g_pVsDisplay, 500, 549), (V{1, 2, 3})) << "outside the window";
    EXPECT_EQ(Bgr(g_pVsDisplay, 99, 450), (V{1, 2, 3}));
  }
}

TEST_F(FrameDraw, ButtonsShowTheirLookByCursorPressAndAutoMode) {
  struct Case {
    const char* what;
    bool active;
    POINT cursor;
    int press;
    int automode;
    int look_a, look_b;
  };
  // The second button covers 200 to 239 by 500 to 519, so edge_b at (240, 520) is one past its
  // last pixel both ways and still counts as hovered: the hit test includes the far edge.
  const POINT on_a{140, 510}, on_b{220, 510}, elsewhere{600, 300}, edge_b{240, 520};
  const Case cases[] = {
      {"cursor outside the client area", true, {0, 0}, 0, 0, 0, 0},
      {"hovered", true, on_b, 0, 0, 0, 1},
      {"hovered at its edge", true, edge_b, 0, 0, 0, 1},
      {"pressed", true, on_b, 2, 0, 0, 2},
      {"window inactive", false, on_b, 2, 0, 0, 0},
      {"other button hovered", true, on_a, 0, 0, 1, 0},
      {"auto mode, not hovered", true, elsewhere, 0, 1, 2, 0},
      {"auto mode, hovered", true, on_a, 0, 1, 2, 0},
      {"auto mode, inactive", false, on_a, 0, 1, 2, 0},
  };
  for (const Case& c : cases) {
    // Showing or hiding the window is what makes it active or not; the assertion makes sure of
    // that before the looks are judged.
    plat::show_window(Window(), c.active ? SW_SHOW : SW_HIDE);
    ASSERT_EQ(plat::get_active_window() != nullptr, c.active) << c.what;
    m_keys.m_ptCursor = c.cursor;
    w->m_Buttons[1]->m_nPress = c.press;
    g_bAutoMode = c.automode;
    Fill(g_pVsDisplay, 1, 2, 3, 255);
    DrawMsgWindowFrame(kScrCompose, w, kScrDisplay);
    EXPECT_EQ(Look(140, 510), c.look_a) << c.what;
    EXPECT_EQ(Look(220, 510), c.look_b) << c.what;
    // The indicator shows only over the hovered button; otherwise its area is the backdrop.
    const bool lit = c.look_b != 0 && c.active;
    if (lit) {
      EXPECT_NEAR(Px(g_pVsDisplay, 404, 424)[1], 250, 2) << c.what;
    } else {
      EXPECT_EQ(Bgr(g_pVsDisplay, 404, 424), (V{50, 60, 70})) << c.what;
    }
  }
}

TEST_F(FrameDraw, TheSourceAndDestinationScreensGoByNumber) {
  Fill(g_pVsScene, 9, 9, 9, 255);
  Fill(g_pVsPrevious, 7, 7, 7, 255);
  struct Case {
    int src, dst;
    VirtualScreen** target;
    int backdrop;
  };
  // Numbers that name no screen fall back: 42 reads from the composition, giving 50, and 77 draws
  // to the display.
  const Case cases[] = {{kScrScene, kScrCompose, &g_pVsCompose, 9}, {42, 77, &g_pVsDisplay, 50},
                        {kScrPrevious, kScrDisplay, &g_pVsDisplay, 7}};
  for (const Case& c : cases) {
    // The first case draws into the composition, so without this fill the second would find 9
    // there instead of 50.
    Fill(g_pVsCompose, 50, 60, 70, 255);
    DrawMsgWindowFrame(c.src, w, c.dst);
    EXPECT_EQ(Px(*c.target, 105, 405)[0], c.backdrop) << c.src << "->" << c.dst;
  }
}

TEST_F(FrameDraw, TheNameBoxIsBlendedAtItsOffsetUnlessTheScriptModeIsTwo) {
  Loose("namewnd1.abm", WriteAbm32(304, 96, Solid(304, 96, 0, 180, 0, 255)));
  LoadNameWindow();
  ASSERT_NE(s_qor->m_pNameWindow, nullptr);
  int32_t bw = 0, bh = 0;
  NameBoxSize(&bw, &bh);
  EXPECT_EQ((V{bw, bh, NameWindowHeight()}), (V{304, 96, 96}));
  g_nWindowOpacity = 100;
  Fill(g_pVsPrevious, 5, 5, 5, 255);
  for (int mode : {0, 2}) {
    g_nScriptMode = mode;
    Fill(g_pVsDisplay, 1, 2, 3, 255);
    DrawMsgWindowFrame(kScrCompose, w, kScrDisplay);
    // Box at window + (222, 63), right of the frame.
    EXPECT_NEAR(Px(g_pVsDisplay, 100 + 222 + 100, 400 + 63 + 10)[1], mode == 2 ? 60 : 180, 1) << mode;
  }
  g_nScriptMode = 0;
  // Drawn on its own, the box restores from the previous screen first.
  Fill(g_pVsDisplay, 1, 2, 3, 255);
  // With opacity 0 the picture adds nothing, so what shows in the box is the restored backdrop
  // alone.
  g_nWindowOpacity = 0;
  DrawNameBox(w, g_pVsDisplay->m_pcBits, nullptr);
  EXPECT_EQ(Bgr(g_pVsDisplay, 400, 500), (V{5, 5, 5}));
  // One pixel left of the box, which starts at x = 322.
  EXPECT_EQ(Bgr(g_pVsDisplay, 321, 500), (V{1, 2, 3}));
}

TEST_F(FrameDraw, StartUpLoadsTheNameBoxAndTheCellsOrReportsThem) {
  struct Case {
    const char* what;
    Bytes namewnd, namecell;
    V size;  // the name box size afterwards
    std::vector<std::string> boxes;
  };
  Bytes truncated = WriteAbm32(304, 96, Solid(304, 96, 1, 1, 1, 255));
  truncated.resize(70);
  Bytes huge = WriteAbm32(8, 8, Solid(8, 8, 1, 1, 1, 255));
  // Read as little-endian, the four bytes make 0x0FFFFFFF, or 268435455. The file then fails when
  // the surface is made, with a message other than the one for damaged data.
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x0F;
  // The name cell decides the size when it is there: 260 x 70 wins over the window picture's 200 x
  // 80. With no picture, or one that fails to load, the size is 304 x 96.
  const Case cases[] = {
      {"none of them", {}, {}, {304, 96}, {}},
      {"the name window", WriteAbm32(200, 80, Solid(200, 80, 1, 1, 1, 255)), {}, {200, 80}, {}},
      {"and the name cell", WriteAbm32(200, 80, Solid(200, 80, 1, 1, 1, 255)),
       WriteBmp24(260, 70, Solid(260, 70, 1, 1, 1, 255), true), {260, 70}, {}},
      {"a damaged name window", truncated, {}, {304, 96},
       {"[メッセージ] 名前ウインドウデータの読み込みに失敗しました。"}},
      {"a name window too large", huge, {}, {304, 96}, {"[メッセージ] NameWnd Surface の作成に失敗しました。"}},
  };
  for (const Case& c : cases) {
    // The files of the case before have to go, and the path cache with them, or a lookup could
    // still answer for a picture that is no longer there.
    std::filesystem::remove(m_dir / "grp" / "namewnd1.abm");
    std::filesystem::remove(m_dir / "grp" / "namecell1.bmp");
    if (!c.namewnd.empty()) Loose("namewnd1.abm", c.namewnd);
    if (!c.namecell.empty()) Loose("namecell1.bmp", c.namecell);
    plat::invalidate_path_cache();
    const size_t before = Boxes().size();
    LoadFirstSetupImages();
    auto boxes = Boxes();
    // Message boxes pile up over the whole test, so only those added by this case are compared.
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + long(before), boxes.end()), c.boxes) << c.what;
    int32_t bw = 0, bh = 0;
    NameBoxSize(&bw, &bh);
    EXPECT_EQ((V{bw, bh}), c.size) << c.what;
    // Drawing must also get through when no name window could be loaded.
    DrawMsgWindowFrame(kScrCompose, w, kScrDisplay);
    ReleaseFirstSetupImages();
    EXPECT_EQ(s_qor->m_pNameWindow, nullptr);
  }
}

TEST_F(FrameDraw, PlainGraphicFilesComeLooseOrFromTheArchiveButNeverPacked) {
  Loose("loose.abm", Bytes{1, 2, 3});
  // The archive holds another loose.abm with the single byte 9, so reading 1, 2, 3 shows that the
  // loose file wins.
  Archive({{"member.abm", Bytes{4, 5}}, {"loose.abm", Bytes{9}}, {"packed.cmp", HuffmanEncode(Bytes{7, 7, 7})}});
  struct Case {
    const char* name;
    bool found;
    Bytes bytes;
  };
  // Case does not matter in a name, a path leading out of the folder is refused, and asking for
  // packed.abm does not turn up packed.cmp.
  const Case cases[] = {{"loose.abm", true, {1, 2, 3}}, {"LOOSE.ABM", true, {1, 2, 3}}, {"member.abm", true, {4, 5}},
                        {"packed.abm", false, {}},      {"..\\loose.abm", false, {}},  {"nothere.abm", false, {}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(LoadGrpFilePlain(c.name, &out), c.found) << c.name;
    EXPECT_EQ(out, c.bytes) << c.name;
  }
}
