// What engine set-up leaves for the windows: the backlog's layout window and buttons, no window
// table yet, and a message font on the display screen.
#include "app/game_data.h"
#include "gfx/anti_font.h"
#include "script/system_data.h"
#include "tests/window/window_fixture.h"

namespace {

class StartUp : public ScriptTest {};

}  // namespace

TEST_F(StartUp, SetUpMakesTheBacklogWindowAndSelectsTheMessageFont) {
  Write("START", "::START\n::END\n");
  g_nFontSize = 22;
  g_nFontWidth = 22;
  g_szFontFace = SJ("ＭＳ ゴシック");
  ASSERT_EQ(InitGameData(SceneTest::Window(), ""), 1);
  ASSERT_NE(g_pLogWindow, nullptr);
  EXPECT_EQ(g_pLogWindow->m_cTint, 32);
  EXPECT_EQ(g_ppLogButton.size(), 5u);
  EXPECT_TRUE(g_ppMsgWindow.empty());
  EXPECT_EQ(g_nCurMsgWindow, -1);
  ASSERT_NE(g_pVsDisplay->m_pFont, nullptr);
  EXPECT_EQ(g_pVsDisplay->m_lf.lfHeight, 22);
  EXPECT_EQ(g_nFontWidth, g_AntiFont.Advance());
  ReleaseGameData();
  EXPECT_EQ(g_pLogWindow, nullptr);
  EXPECT_TRUE(g_ppLogButton.empty());
  // The quit message of the teardown is not for the tests that follow.
  plat::Msg m;
  while (plat::peek_message(m)) {
  }
  g_nFontSize = g_nFontWidth = 20;
}
