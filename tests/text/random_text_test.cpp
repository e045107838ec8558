// Texts made of the bytes that matter to the text code (escapes, labels, lead bytes without
// their trail, line ends) go through every reader of text: none reads past the end, and the
// typewriter always finishes.
#include <random>

#include "text_fixture.h"

namespace {

using RandomTextTest = TextTest;

std::string RandomText(std::mt19937& rng) {
  static const char kBytes[] = {'\\', '@', '[', ']', '\x81', '\x9F', '\xE0', '\x40', '\x5C', '\x75', 'n', 'N', 'p',
                                'f',  'F', 'i', 'I', 'c',    'C',    's',    '1',    'x',    '\r', '\n', '\xF0'};
  std::uniform_int_distribution<size_t> len(0, 40), pick(0, sizeof(kBytes) - 1);
  std::string s(len(rng), ' ');
  for (char& c : s) c = kBytes[pick(rng)];
  return s;
}

TEST_F(RandomTextTest, EveryReaderFinishesWithinTheText) {
  std::mt19937 rng(20261219);
  DeclareText("x", SJ("変数"));
  DeclareText("cv", "v/");
  g_pLogWindow = std::make_unique<CMsgWindow>();
  g_pLogWindow->m_cCharsPerLine = 5;
  g_pLogWindow->m_cLinesPerPage = 3;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(rng);
    SCOPED_TRACE(testing::Message() << "round " << round);
    g_ppMsgWindow.clear();
    CMsgWindow* w = MakeWindow(5, 3);
    g_pszPageText.clear();
    g_nPendState = 0;
    g_bTextInline = round % 7 == 0;
    g_nScriptMode = round % 5 == 0 ? 2 : 0;

    PrepareTextLine(text);
    EXPECT_LE(g_pszLineBuf.size(), kMaxLineBytes);
    // The typewriter over the raw text as well as the prepared one.
    if (round % 2) {
      g_pszLineBuf = text;
      StartText("");
      g_pszLineBuf = text;
      g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
    }
    const int32_t modes[] = {MSG_PAGE, MSG_SKIP, MSG_NOSKIP};
    g_nMsgMode = modes[round % 3];
    g_nTextSpeed = 3;
    for (int frame = 0; frame < 100 && SceneHeadActionType() == 75; ++frame) {
      if (g_nPendState == PND_PROMPT || g_nPendState == PND_FPROMPT) g_nPendState = PND_MSGOUT;  // the click
      Frame();
    }
    EXPECT_NE(SceneHeadActionType(), 75) << "typing never ended";
    ClearSceneActions();

    DrawWindowString(w, text.c_str());
    PrintWindowText(text.c_str(), 1);
    int32_t visible = 0;
    LayoutTextLine(text, &visible);
    PreprocessMessageText(text);
    EXPECT_LE(g_szSpeakerName.size(), kMaxSpeakerName);
    EXPECT_LE(g_szVoiceName.size(), 32u);
  }
  EXPECT_GT(g_pLogList.Count(), 0u);
}

}  // namespace
