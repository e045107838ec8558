// The typewriter on the virtual clock: the speed gate, the waits and their icons, the page text,
// skipping and read marks, voices, and texts that must not freeze the game.
#include "text_fixture.h"

#include "script/read_mark.h"
#include "tests/sound/sound_env.h"

namespace {

using TypewriterTest = TextTest;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(TypewriterTest, CellsTypedFollowTheSpeedGate) {
  struct Case {
    int32_t speed, mode;
    uint32_t ms;
    size_t cells;
  } cases[] = {
      {0, MSG_NORMAL, 0, 1},    {0, MSG_NORMAL, 89, 1},  {0, MSG_NORMAL, 90, 2},   {0, MSG_NORMAL, 900, 11},
      {1, MSG_NORMAL, 44, 1},   {1, MSG_NORMAL, 45, 2},  {1, MSG_NORMAL, 900, 21}, {2, MSG_NORMAL, 15, 1},
      {2, MSG_NORMAL, 16, 2},   {2, MSG_NORMAL, 900, 57},
      // Skipping switched off by the script keeps the player's speed.
      {0, MSG_NOSKIP, 900, 11}, {2, MSG_NOSKIP, 900, 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " mode " << c.mode << " after " << c.ms);
    MakeWindow(24, 4);
    g_nTextSpeed = c.speed;
    g_nMsgMode = c.mode;
    StartText(Repeat("あ", 80));
    g_dwLastCharTime = plat::time_ms() - 1000;
    FramesFor(c.ms);
    EXPECT_EQ(Typed(), c.cells * 2);
    EXPECT_EQ(g_nPendState, PND_MSGOUT);
    EXPECT_EQ(g_nMsgMode, c.mode);
    g_ppMsgWindow.clear();
  }
}

TEST_F(TypewriterTest, SpeedThreeShowsThePageInOneCallAndTheEndReturnsToNormal) {
  CMsgWindow* w = MakeWindow();
  g_nTextSpeed = 3;
  StartText("あいうえお");
  Frame();
  EXPECT_EQ(Typed(), 10u);
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_EQ(g_nMsgMode, MSG_NORMAL);
  EXPECT_EQ(w->m_cState, kWndShown);
  EXPECT_FALSE(Typing());

  // With skipping switched off the page still shows at once; the switch lasts as long as the text.
  g_nPendState = 0;
  w->Home();
  g_nMsgMode = MSG_NOSKIP;
  StartText("かきく");
  Frame();
  EXPECT_EQ(Typed(), 6u);
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_EQ(g_nMsgMode, MSG_NORMAL);

  // Mode 2 stands while the page is typed: a line wait does not stop it, the page end does.
  g_nPendState = 0;
  g_pszPageText.clear();
  w->Home();
  StartText("一\\p二\\f");
  Frame();
  EXPECT_EQ(g_nPendState, PND_FPROMPT);
  EXPECT_EQ(g_pszPageText, SJ("一\\p二\\f"));
  EXPECT_FALSE(Typing());
  EXPECT_EQ(g_nMsgMode, MSG_NORMAL);
}

TEST_F(TypewriterTest, LineWaitsAndPageEndsKeepThePageText) {
  CMsgWindow* w = MakeWindow();
  g_nTextSpeed = 2;
  StartText("一二\\p三");
  FramesFor(100);
  // The line wait holds after the second cell; the icon waits where the third would go.
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_TRUE(Typing());
  EXPECT_EQ(g_pszPageText, SJ("一二\\p"));
  EXPECT_EQ(w->m_LineIcon.m_sX, 20 + 2 * kFont);
  EXPECT_EQ(w->m_LineIcon.m_sY, 10);

  // The text's end: a line wait with the icon after the last cell, the page text ends the line.
  g_pszPageText = SJ("前\\n");
  w->Home();
  StartText("三四");
  FramesFor(100);
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_FALSE(Typing());
  EXPECT_EQ(g_pszPageText, SJ("前\\n三四\\n"));
  EXPECT_EQ(w->m_LineIcon.m_sX, 20 + 2 * kFont);
  EXPECT_EQ(w->m_sCurX, 20);
  EXPECT_EQ(w->m_cLine, 1);
  EXPECT_EQ(w->m_sCurY, 10 + kFont);

  // A page end: the page-wait icon follows the text in mode -1 and stays put in mode 0.
  for (int32_t mode : {-1, 0}) {
    SCOPED_TRACE(mode);
    g_nPendState = 0;
    g_pszPageText.clear();
    w->Home();
    w->m_nPageIconMode = mode;
    w->m_PageIcon.m_sX = 700;
    w->m_PageIcon.m_sY = 150;
    s_qor->m_bSaveEnabled = s_qor->m_bLoadEnabled = 0;
    StartText("五\\f");
    FramesFor(100);
    EXPECT_EQ(g_nPendState, PND_FPROMPT);
    EXPECT_FALSE(Typing());
    EXPECT_EQ(g_pszPageText, SJ("五\\f"));
    EXPECT_EQ(w->m_PageIcon.m_sX, mode == -1 ? 20 + kFont : 700);
    EXPECT_EQ(w->m_PageIcon.m_sY, mode == -1 ? 10 : 150);
    EXPECT_EQ(s_qor->m_bSaveEnabled, 1);
    EXPECT_EQ(s_qor->m_bLoadEnabled, 1);
  }
}

TEST_F(TypewriterTest, AFullLineWaitsWithTheIconOnTheNextLine) {
  CMsgWindow* w = MakeWindow(4, 4);
  g_nMsgMode = MSG_PAGE;
  StartText("あいうえ");
  Frame();
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_EQ(w->m_LineIcon.m_sX, 20);
  EXPECT_EQ(w->m_LineIcon.m_sY, 10 + kFont);
}

TEST_F(TypewriterTest, TheNoWaitEndInEitherCaseContinuesThePage) {
  for (const char* text : {"あ\\iい", "あ\\Iい", "あ@iい"}) {
    SCOPED_TRACE(text);
    MakeWindow();
    g_pszPageText.clear();
    g_bTextInline = 0;
    g_nMsgMode = MSG_PAGE;
    StartText(text);
    Frame();
    EXPECT_EQ(g_nPendState, 0u);
    EXPECT_FALSE(Typing());
    EXPECT_EQ(g_bTextInline, 1);
    EXPECT_EQ(g_pszPageText, SJ(std::string(text).substr(0, 5)));
    g_ppMsgWindow.clear();
  }
}

TEST_F(TypewriterTest, EscapesOfEveryKind) {
  struct Case {
    const char* text;
    int32_t line;  // of the last cell
    const char* page;
  } cases[] = {
      {"あ\\nい", 1, "あ\\nい\\n"},
      {"あ@Nい", 1, "あ@Nい\\n"},
      // A special glyph is one cell of the escape and its digit.
      {"あ@1い", 0, "あ@1い\\n"},
      // An unknown escape: only the escape character goes.
      {"あ\\qい", 0, "あ\\qい\\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CMsgWindow* w = MakeWindow();
    g_pszPageText.clear();
    g_nMsgMode = MSG_PAGE;
    StartText(c.text);
    Frame();
    EXPECT_EQ(g_nPendState, PND_PROMPT);
    EXPECT_EQ(g_pszPageText, SJ(c.page));
    // The end of the text moved on one line.
    EXPECT_EQ(w->m_cLine, c.line + 1);
    g_ppMsgWindow.clear();
    g_nPendState = 0;
  }
}

TEST_F(TypewriterTest, SkippingStopsAtTheFirstUnreadLine) {
  struct Case {
    int32_t mode;
    bool read;
    size_t typed;
    uint32_t state;
    int32_t mode_after;
  } cases[] = {
      {MSG_SKIP, false, 2, PND_MSGOUT, MSG_NORMAL},
      {MSG_SKIPKEY, false, 2, PND_MSGOUT, MSG_NORMAL},
      {MSG_SKIP, true, 6, 0, MSG_SKIP},
      // The rest of the page at once goes on over unread text.
      {MSG_PAGE, false, 6, PND_PROMPT, MSG_NORMAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " read " << c.read);
    ClearReadMarks();
    g_RootContext.m_szFile = "START";
    g_RootContext.m_nLine = c.read ? 20 : 5;
    MarkRead();
    g_RootContext.m_nLine = 5;
    MakeWindow();
    g_bSkipReadOnly = 1;
    g_nMsgMode = c.mode;
    StartText("あいう");
    Frame();
    EXPECT_EQ(Typed(), c.typed);
    EXPECT_EQ(g_nPendState, c.state);
    EXPECT_EQ(g_nMsgMode, c.mode_after);
    g_ppMsgWindow.clear();
    g_nPendState = 0;
  }
}

TEST_F(TypewriterTest, VoicesStartOnlyWhenNotSkipping) {
  MakeWindow();
  DeclareText("cv", "v_");
  g_szProgramDir = m_dir.string();
  qor_test::PutFile(m_dir / "cv" / "v_A01.wav", qor_test::VoiceWav(0.1));
  qor_test::PutFile(m_dir / "cv" / "v_0123456789abcdef.wav", qor_test::VoiceWav(0.1));
  plat::invalidate_path_cache();
  qor_test::SoundOn sound;
  struct Case {
    int32_t mode;
    const char* text;
    std::vector<std::string> voices;
  } cases[] = {
      {MSG_PAGE, "\\cA01あ", {"2 v_A01.wav"}},
      {MSG_NOSKIP, "\\CA01あ", {"2 v_A01.wav"}},
      {MSG_SKIP, "\\cA01あ", {}},
      // At most 16 bytes of name; the rest is typed.
      {MSG_PAGE, "\\c0123456789abcdefXYあ", {"2 v_0123456789abcdef.wav"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_logStart = s_runner->LogLines().size();
    g_nMsgMode = c.mode;
    g_nTextSpeed = 2;
    StartText(c.text);
    FramesFor(200);
    EXPECT_EQ(qor_test::Started(Logged("sound")), c.voices);
    EXPECT_FALSE(Typing());
    g_nPendState = 0;
  }
}

TEST_F(TypewriterTest, AVoiceWithoutCvWarnsAndTypesTheName) {
  CMsgWindow* w = MakeWindow();
  g_nMsgMode = MSG_PAGE;
  StartText("\\cAあ");
  Frame();
  ASSERT_EQ(Logged("box").size(), 1u);
  EXPECT_NE(Logged("box")[0].find("cvコマンドが未使用です。"), std::string::npos);
  EXPECT_TRUE(Typing());
  Frame();
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_EQ(w->m_cLine, 1);
  EXPECT_TRUE(Logged("sound").empty());
}

TEST_F(TypewriterTest, AVoiceFileNameTooLongForItsChannelIsCutAfterAWarning) {
  MakeWindow();
  DeclareText("cv", std::string(40, 'v'));
  g_szProgramDir = m_dir.string();
  // The name is looked for by its first 27 bytes, so that the extension fits the channel's field.
  qor_test::PutFile(m_dir / "cv" / (std::string(27, 'v') + ".wav"), qor_test::VoiceWav(0.1));
  plat::invalidate_path_cache();
  qor_test::SoundOn sound;
  g_nMsgMode = MSG_PAGE;
  StartText("\\cA01あ");
  Frame();
  ASSERT_EQ(Logged("box").size(), 1u);
  EXPECT_NE(Logged("box")[0].find("ファイル名の指定が長すぎます\\n「 " + std::string(40, 'v') + "A01 」"), std::string::npos);
  EXPECT_EQ(qor_test::Started(Logged("sound")), std::vector<std::string>{"2 " + std::string(27, 'v') + ".wav"});
}

TEST_F(TypewriterTest, BracketsCloseTheSpeakerName) {
  MakeWindow();
  g_szSpeakerName = SJ("太郎");
  g_nMsgMode = MSG_PAGE;
  StartText("「『あ』");
  Frame();
  EXPECT_EQ(g_nBracketDepth, 1);
  EXPECT_EQ(g_szSpeakerName, SJ("太郎"));
  g_nPendState = 0;
  g_nMsgMode = MSG_PAGE;
  StartText("」");
  Frame();
  EXPECT_EQ(g_nBracketDepth, 0);
  EXPECT_TRUE(g_szSpeakerName.empty());
}

TEST_F(TypewriterTest, ASpeakerLabelPutsTheTextBelowTheName) {
  struct Case {
    bool frame;
    int32_t y;
  } cases[] = {{false, 10 + kFont}, {true, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    CMsgWindow* w = MakeWindow();
    if (c.frame) {
      w->m_Frame.m_Pixels.assign(16, 0xFF);
      w->m_Frame.m_sWidth = w->m_Frame.m_sHeight = 2;
    }
    g_szSpeakerName = SJ("花子");
    g_nMsgMode = MSG_PAGE;
    StartText("[花子]あい");
    // Stop before the end moves the cursor on: look at the first cell after the label.
    g_nMsgMode = MSG_NORMAL;
    g_nTextSpeed = 0;
    g_dwLastCharTime = plat::time_ms() - 1000;
    Frame();  // the label
    EXPECT_EQ(w->m_sCurY, c.y);
    EXPECT_EQ(w->m_cLine, 0);
    EXPECT_EQ(w->m_sCurX, 20);
    EXPECT_EQ(Typed(), 6u);
    g_ppMsgWindow.clear();
    g_nPendState = 0;
  }
}

// Texts that once froze the game: each ends without holding the script.
TEST_F(TypewriterTest, OddTextsNeverFreeze) {
  struct Case {
    const char* name;
    std::string text;
    int32_t mode;
  } cases[] = {
      {"empty", "", MSG_NORMAL},
      {"empty, rest of page", "", MSG_PAGE},
      {"empty, skipping", "", MSG_SKIP},
      {"lone escape at the end", "あ\\", MSG_PAGE},
      {"lone lead byte at the end", "あ\x82", MSG_PAGE},
      {"unclosed label", "[abc", MSG_PAGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeWindow();
    g_pszPageText.clear();
    g_nMsgMode = c.mode;
    StartText("");
    g_pszLineBuf = c.text;
    g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
    for (int i = 0; i < 10 && Typing(); ++i) Frame();
    EXPECT_FALSE(Typing());
    EXPECT_NE(g_nPendState, PND_MSGOUT);
    if (c.text.empty()) {
      EXPECT_EQ(g_nPendState, 0u);
      EXPECT_TRUE(g_pszPageText.empty());
    }
    g_ppMsgWindow.clear();
    g_nPendState = 0;
  }
}

TEST_F(TypewriterTest, WithoutAWindowTheTextEndsAndSkippingDoesNotCrash) {
  StartText("あいう");
  ToggleSkipMode();
  Frame();
  EXPECT_FALSE(Typing());
  EXPECT_EQ(g_nPendState, 0u);
  g_nMsgMode = MSG_NORMAL;
  g_nPendState = PND_CLICK;
  ToggleSkipMode();
  EXPECT_EQ(g_nPendState, 0u);
}

TEST_F(TypewriterTest, ThePageTextNeverPassesItsLimit) {
  MakeWindow();
  g_nMsgMode = MSG_PAGE;
  g_pszPageText = std::string(kMaxPageText - 3, 'a');
  StartText("あいう");
  Frame();
  // "あ" fits, "い" would be cut in two and stays out; the end mark takes the last byte.
  EXPECT_EQ(g_pszPageText.size(), kMaxPageText);
  EXPECT_EQ(g_pszPageText.substr(kMaxPageText - 3, 2), SJ("あ"));
  g_nPendState = 0;
  StartText("え");
  Frame();
  EXPECT_LE(g_pszPageText.size(), kMaxPageText);
}

}  // namespace

namespace {

// Window values a script can set reach the cursor and the backlog page unchecked.
TEST_F(TypewriterTest, ExtremeWindowValuesNeverOverflow) {
  struct Case {
    int32_t cpl, lpp, spacing;
  } cases[] = {{INT32_MAX, INT32_MAX, 2000000000}, {INT32_MIN, INT32_MIN, -2000000000}, {0, 0, 0}, {1, 1, 2000000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cpl);
    CMsgWindow* w = MakeWindow(c.cpl, c.lpp);
    w->m_cCharSpacing = w->m_cLineSpacing = c.spacing;
    g_nMsgMode = MSG_PAGE;
    StartText("[名]あいうえおかきくけこ\\nさしすせそ\\p");
    g_szSpeakerName = SJ("名");
    Frame();
    EXPECT_FALSE(Typing());
    PrintWindowText(nullptr, 1);
    DrawNameLabel(SJ("名前"), w, nullptr, 1, 1);
    g_pLogWindow = std::make_unique<CMsgWindow>();
    g_pLogWindow->m_cCharsPerLine = c.cpl;
    g_pLogWindow->m_cLinesPerPage = c.lpp;
    g_pLogWindow->m_cCharSpacing = g_pLogWindow->m_cLineSpacing = c.spacing;
    for (int i = 0; i < 4; ++i) AppendBacklog(SJ("あいう\\nえお"));
    g_nScriptMode = 2;
    AppendBacklog(SJ("か"));
    g_nScriptMode = 0;
    g_ppMsgWindow.clear();
    g_nPendState = 0;
  }
}

}  // namespace
