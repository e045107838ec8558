// Text lines as the interpreter step prepares them from a script, the state they leave for the
// typewriter, the empty line in page mode, and the preparation of a stored text after a load.
#include "text_fixture.h"

#include "scene/refresh.h"

namespace {

using TextLineTest = TextTest;

// Each row steps a script up to the text wait and compares the line buffer before a frame has
// typed from it, so the strings show the preparation alone.
TEST_F(TextLineTest, PreparedTexts) {
  struct Case {
    const char* name;
    std::string script;  // the lines after ::START and the blank line the first step passes
    std::string prepared;
    // Expected g_nAutoChars. Two-byte characters and digits count; a letter from a variable,
    // escapes, a voice name and the speaker label do not: ああAい gives 3, and [太郎]「やあ」 gives 4, its
    // 「 and 」 included.
    int32_t count;
    int32_t script_mode = 0;
  } cases[] = {
      {"variable between two-byte characters", "ああ\\sxい\n^ret", "ああAい", 3},
      {"missing variable", "あ\\snoneい\n^ret", "あい", 2},
      {"digits count, new lines do not", "あ@1\\nい\n^ret", "あ@1\\nい", 3},
      {"voice name kept", "\\cA01あ\n^ret", "\\cA01あ", 1},
      {"whatever follows the no-wait end is dropped", "あ\\iいう\n^ret", "あ\\i", 1},
      {"whatever follows the page end is dropped", "あ\\fいう\n^ret", "あ\\f", 1},
      {"an unknown escape drops the rest", "あ\\pいう\n^ret", "あ", 1},
      {"next line empty: the page ends", "あい\n\n^ret", "あい\\f", 2},
      {"in page mode it does not", "あい\n\n^ret", "あい", 2, 2},
      {"speaker label stays in the text", "[太郎]「やあ」\n^ret", "[太郎]「やあ」", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own SetUp and TearDown, and with them a new folder and cleared state. The
    // window and the script mode must be set after it, since it drops windows and puts the mode
    // back to 0.
    SetUp();
    MakeWindow();
    g_nScriptMode = c.script_mode;
    Write("START", "::START\n\n" + c.script + "\n");
    StartScript("START");
    // Has to exist before the steps run, because \sx is replaced while the line is being prepared.
    DeclareText("x", "A");
    ASSERT_TRUE(Steps());
    EXPECT_EQ(g_pszLineBuf, SJ(c.prepared));
    EXPECT_EQ(g_nAutoChars, c.count);
    EXPECT_EQ(g_nPendState, PND_MSGOUT);
    TearDown();
  }
}

TEST_F(TextLineTest, TheSetUpLeavesWhatTheTypewriterStartsFrom) {
  CMsgWindow* w = MakeWindow();
  w->m_cColumn = 3;
  w->m_cLine = 2;
  g_nAutoMsPerChar = 50;
  g_nAutoBaseSec = 1;
  // Ten characters at 50 ms make 500 ms; with the 1 s base that is 1500 ms, still under the 2 s
  // minimum, so the minimum decides and the deadline is now + 2000.
  g_nAutoMinSec = 2;
  Write("START", "::START\n\nあいうえおかきくけこ\n^ret\n");
  StartScript("START");
  // Taken before the steps; the exact comparison below works because the virtual clock does not
  // advance by itself while they run.
  const uint32_t now = plat::time_ms();
  ASSERT_TRUE(Steps());
  EXPECT_EQ(s_qor->m_bRepeatStep, 0);
  EXPECT_EQ(w->m_cState, kWndHidden);
  EXPECT_EQ(w->m_cColumn, 0);
  EXPECT_EQ(w->m_cLine, 0);
  EXPECT_EQ(g_nAutoChars, 10);
  EXPECT_EQ(g_dwAutoDeadline, now + 2000);
  EXPECT_EQ(SceneHeadActionType(), 75);
  EXPECT_EQ(g_aSceneAction[0].m_anParam[0], 0);
  EXPECT_EQ(g_nPendState, PND_MSGOUT);
  EXPECT_EQ(s_qor->m_bSaveEnabled, 0);
  EXPECT_EQ(s_qor->m_bLoadEnabled, 0);
  // Compares addresses, not characters: the cursor must point into the line buffer itself, since
  // Typed() subtracts the two.
  EXPECT_EQ(g_RootContext.m_pszCursor, g_pszLineBuf.c_str());
  // The text is in the backlog already.
  ASSERT_NE(SymTail(g_pLogList), nullptr);
  EXPECT_EQ(SymTail(g_pLogList)->text, SJ("あいうえおかきくけこ"));
}

TEST_F(TextLineTest, ASpeakerLabelNamesTheSpeakerAndShowsTheWindow) {
  CMsgWindow* w = MakeWindow();
  DeclareText("who", SJ("次郎"));
  Write("START", "::START\n\n[\\swho]「やあ」\n^ret\n");
  StartScript("START");
  ASSERT_TRUE(Steps());
  EXPECT_EQ(g_szSpeakerName, SJ("次郎"));
  // The variable in the label goes to the speaker name and leaves empty brackets in the line,
  // while a name written out stays between them, as in PreparedTexts.
  EXPECT_EQ(g_pszLineBuf, SJ("[]「やあ」"));
  // Shown by the label, not left hidden for the typewriter.
  EXPECT_EQ(w->m_cState, kWndShown);

  // After a load the label only names the speaker.
  g_szSpeakerName.clear();
  PreprocessMessageText(SJ("[太郎]「やあ」"));
  EXPECT_EQ(g_pszLineBuf, SJ("「やあ」"));
  EXPECT_EQ(g_szSpeakerName, SJ("太郎"));
  EXPECT_EQ(g_RootContext.m_pszCursor, g_pszLineBuf.c_str());
  PreprocessMessageText("abc");
  EXPECT_TRUE(g_pszLineBuf.empty());
  PreprocessMessageText(SJ("あ@1\\nい\\iう"));
  EXPECT_EQ(g_pszLineBuf, SJ("あ@1\\nい\\i"));
}

TEST_F(TextLineTest, WithoutAWindowTheLineWarnsAndTheScriptGoesOn) {
  Write("START", "::START\n\n[名]あ\n%dbg=1\ndebug(\"ok\")\n^ret\n");
  StartScript("START");
  ASSERT_TRUE(Steps());
  const auto boxes = Logged("box");
  // One box for the label, one for the text, and a third from the debug call, which shows that the
  // script ran past the text line.
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_NE(boxes[0].find("名前ラベルを表示するカレントウィンドウが設定されていません。"), std::string::npos);
  EXPECT_NE(boxes[1].find("テキストを表示するカレントウィンドウが設定されていません。"), std::string::npos);
  EXPECT_EQ(g_nPendState, 0u);
}

// Lines that once left the game waiting for good, or read past their ends.
TEST_F(TextLineTest, OddLinesNeverFreeze) {
  const std::string big(60000, 'z');
  struct Case {
    const char* name;
    std::string line;
    // False where the line comes out empty: no typing is started, and Steps runs on to the
    // script's end.
    bool waits;
  } cases[] = {
      {"only an unknown escape", "\\q", false},
      {"only a missing variable", "\\snone", false},
      {"a 60,000-byte variable", "あ\\sbigい", true},
      {"the variable twice", "\\sbig\\sbig", true},
      {"a 100-byte speaker name", "[" + std::string(100, 'N') + "]あ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MakeWindow();
    DeclareText("big", big);
    Write("START", "::START\n\n" + c.line + "\n^ret\n");
    StartScript("START");
    ASSERT_TRUE(Steps());
    EXPECT_LE(g_pszLineBuf.size(), kMaxLineBytes);
    EXPECT_LE(g_szSpeakerName.size(), kMaxSpeakerName);
    EXPECT_EQ(g_nPendState, c.waits ? PND_MSGOUT : 0u);
    // The typewriter gets through it in one go.
    g_nMsgMode = MSG_PAGE;
    for (int i = 0; i < 5 && SceneHeadActionType() == 75; ++i) Frame();
    EXPECT_NE(SceneHeadActionType(), 75);
    EXPECT_LE(g_pszPageText.size(), kMaxPageText);
    TearDown();
  }
}

TEST_F(TextLineTest, ATextFollowedByAWaitIsNotTypedAgain) {
  MakeWindow();
  g_nTextSpeed = 3;
  Write("START", "::START\n\nあいう\nwait(500)\n^ret\n");
  StartScript("START");
  ASSERT_TRUE(Steps());
  // Frames as the main loop runs them: the scene step, then the typewriter.
  auto frame = [] {
    SceneFrameCallback();
    SceneContinueText();
  };
  frame();
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  const std::string page = g_pszPageText;
  g_nPendState = 0;  // the click
  frame();
  EXPECT_EQ(g_nPendState, PND_TIMER);
  // 100 ms of the 500 ms wait: the timer must still be pending, and a text typed a second time
  // would show as a longer page.
  for (int i = 0; i < 100; ++i) {
    plat::sleep_ms(1);
    frame();
  }
  EXPECT_EQ(g_nPendState, PND_TIMER);
  EXPECT_EQ(g_pszPageText, page);
}

TEST_F(TextLineTest, AnEmptyLineInPageModeIsABlankLineOfThePage) {
  CMsgWindow* w = MakeWindow();
  g_nScriptMode = 2;
  struct Case {
    const char* page;
    int32_t inline_flag;
    bool blank;
  } cases[] = {{"あ\\n", 0, true}, {"", 0, false}, {"あ\\n", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    g_pszPageText = SJ(c.page);
    g_bTextInline = c.inline_flag;
    w->Home();
    const size_t entries = g_pLogList.Count();
    // Adds a blank line when the page already has text and the inline flag is off; otherwise the
    // page, the cursor and the backlog stay as they are.
    PrepareEmptyLine();
    EXPECT_EQ(g_pLogList.Count(), entries + (c.blank ? 1 : 0));
    EXPECT_EQ(g_pszPageText, SJ(c.page) + (c.blank ? "\\n" : ""));
    EXPECT_EQ(w->m_cLine, c.blank ? 1 : 0);
    EXPECT_EQ(w->m_sCurY, c.blank ? 10 + kFont : 10);
    if (c.blank) {
      EXPECT_EQ(SymTail(g_pLogList)->text, "\\n");
    }
  }
  // Not in other modes.
  g_nScriptMode = 0;
  g_pszPageText = "x";
  g_bTextInline = 0;
  PrepareEmptyLine();
  EXPECT_EQ(g_pszPageText, "x");
}

TEST_F(TextLineTest, ATextAfterTheNoWaitEndContinuesThePage) {
  CMsgWindow* w = MakeWindow();
  g_nMsgMode = MSG_PAGE;
  StartText("あい\\i");
  Frame();
  // The no-wait end sets the flag that makes the next text go on from the page; preparing that
  // text clears it again.
  ASSERT_EQ(g_bTextInline, 1);
  Write("START", "::START\n\nうえ\n^ret\n");
  StartScript("START");
  ASSERT_TRUE(Steps());
  EXPECT_EQ(g_bTextInline, 0);
  EXPECT_EQ(w->m_cState, kWndShown);
  // The page text was printed again: the cursor stands after it.
  EXPECT_EQ(w->m_cColumn, 2);
  g_nMsgMode = MSG_PAGE;
  Frame();
  // The \i stays in the page text between the two parts, and the closing \n comes from the end of
  // the second text.
  EXPECT_EQ(g_pszPageText, SJ("あい\\iうえ\\n"));
}

}  // namespace
