// The cross-fade that follows a loaded game: the old picture fades into the loaded scene for
// half a second, then the saved wait state and text-inline word come back, the page is printed
// again and the text goes on typing (or the choices wait again).
#include "text_fixture.h"

#include <cstring>

#include "gfx/buffer.h"
#include "scene/choice.h"
#include "scene/trans_runner.h"

namespace {

struct Screens {
  int32_t mmx = 1;
  CBuffer display, previous, scene;
  Screens() {
    for (CBuffer* b : {&display, &previous, &scene}) b->Create(1, 720, 1280, &mmx);
    std::memset(previous.m_pcPix, 0x20, size_t(previous.m_nPitch) * 720);
    std::memset(scene.m_pcPix, 0xC0, size_t(scene.m_nPitch) * 720);
  }
  ~Screens() {
    for (CBuffer* b : {&display, &previous, &scene}) CBuffer::Release(b);
  }
  int Step() { return StepTransition(&display, &previous, &scene); }
  bool DisplayIsScene() const {
    return std::memcmp(display.m_pcPix, scene.m_pcPix, size_t(scene.m_nPitch) * 720) == 0 &&
           std::memcmp(previous.m_pcPix, scene.m_pcPix, size_t(scene.m_nPitch) * 720) == 0;
  }
};

class AfterLoadTest : public TextTest {
 protected:
  // The head entry a load leaves: 500 ms from now, with the wait state and inline word saved.
  static void QueueAfterLoad(uint32_t wait, int32_t inline_word) {
    SetSceneAction(80, 0, 0, 1280, 720, 500, static_cast<int32_t>(plat::time_ms()), static_cast<int32_t>(wait),
                   inline_word);
    g_nPendState = PND_EFFECT;
  }
};

TEST_F(AfterLoadTest, FadesForHalfASecondThenTheSavedPageAndWaitComeBack) {
  CMsgWindow* w = MakeWindow();
  g_pszPageText = SJ("一行目\\n");
  g_pszLineBuf = SJ("二行目");
  g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
  Screens s;
  QueueAfterLoad(PND_MSGOUT, 1);

  plat::sleep_ms(250);
  ASSERT_EQ(s.Step(), 1);
  // Half-way: between the old 0x20 and the new 0xC0, and still the effect's wait.
  const uint8_t mid = s.display.At(640, 360)[0];
  EXPECT_GT(mid, 0x40);
  EXPECT_LT(mid, 0xA0);
  EXPECT_EQ(g_nPendState, PND_EFFECT);
  EXPECT_EQ(SceneHeadActionType(), 80);

  plat::sleep_ms(249);
  ASSERT_EQ(s.Step(), 1);
  EXPECT_EQ(SceneHeadActionType(), 80) << "499 ms is not yet the end";

  plat::sleep_ms(1);
  ASSERT_EQ(s.Step(), 1);
  EXPECT_TRUE(s.DisplayIsScene());
  EXPECT_EQ(g_nPendState, PND_MSGOUT);
  EXPECT_EQ(g_bTextInline, 1);
  EXPECT_EQ(w->m_cState, kWndShown);
  // The page was printed again: the cursor stands at the start of the second line.
  EXPECT_EQ(w->m_sCurX, w->m_sHomeX);
  EXPECT_GT(w->m_sCurY, w->m_sHomeY);
  // The text action types the rest of the line into the current window.
  EXPECT_EQ(SceneHeadActionType(), 75);
  EXPECT_EQ(g_aSceneAction[0].m_anParam[0], 0);
}

TEST_F(AfterLoadTest, APendingChoiceWaitsAgainWithoutTyping) {
  CMsgWindow* w = MakeWindow();
  w->m_cState = kWndHidden;
  g_pszPageText = SJ("どこへ行こう？\\n");
  Screens s;
  QueueAfterLoad(PND_SLCT, 0);
  g_nMsgMode = MSG_SKIP;  // skipping ends it in the first frame
  ASSERT_EQ(s.Step(), 1);
  EXPECT_TRUE(s.DisplayIsScene());
  EXPECT_EQ(g_nPendState, PND_SLCT);
  EXPECT_EQ(w->m_cState, kWndShown);
  EXPECT_EQ(SceneHeadActionType(), 0);
}

TEST_F(AfterLoadTest, AnEmptyPageLeavesTheWindowAsItWas) {
  CMsgWindow* w = MakeWindow();
  w->m_cState = kWndHidden;
  Screens s;
  QueueAfterLoad(0, 0);
  plat::sleep_ms(600);
  ASSERT_EQ(s.Step(), 1);
  EXPECT_EQ(w->m_cState, kWndHidden);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(SceneHeadActionType(), 75);
}

TEST_F(AfterLoadTest, WithNoWindowTheWaitStillComesBack) {
  g_pszPageText = SJ("あ");
  Screens s;
  QueueAfterLoad(PND_SLCT, 0);
  g_bEffectsOff = 1;
  const int r = s.Step();
  g_bEffectsOff = 0;
  ASSERT_EQ(r, 1);
  EXPECT_EQ(g_nPendState, PND_SLCT);
  EXPECT_EQ(SceneHeadActionType(), 0);
}

}  // namespace
