/*
 * Loads small scripts through LoadScript and compares the lines, labels, macros and message boxes
 * that result with exact expected values. A test writes its script into the temporary folder,
 * loads it by file name and entry label, then reads the engine's global lists and Boxes(). Those
 * lists are shared state: a second load replaces the lines and local labels, while macros stay
 * until the fixture sets the engine up again. One test calls ReadScriptText directly to check
 * which names it accepts.
 */
#include "tests/script/script_fixture.h"

namespace {

using LoaderTest = ScriptTest;

std::vector<std::string> LinesUtf8() {
  std::vector<std::string> r;
  for (CSymbol* s = g_pLineList.Head(); s; s = s->next) r.push_back(plat::sjis_to_utf8(s->text));
  return r;
}

TEST_F(LoaderTest, TextLinesJoinOutsidePageMode) {
  Write("START", "::START\nあ\nい\n::END\n");
  LoadScript("START", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "あ\\nい", "::END"}));
  // The mode takes effect while loading, so the same file is loaded again. The fixture puts the
  // mode back to 0 for the next test.
  g_nScriptMode = 2;
  LoadScript("START", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "あ", "い", "::END"}));
}

TEST_F(LoaderTest, LineKindsAndTheirRecords) {
  Write("START",
        "::START\n"
        "  # a comment takes no number\n"
        "\n"
        "  title(\"a b#c\")  \n"
        "[名前]\n"
        "  こんにちは\n"
        "[語り手]   # the text follows\n"
        "ね\n"
        "/はい/\n"
        "  いいえ//  rest\n"
        "?? dropped\n"
        "\\cvoice01\n"
        "x01あ\n"
        "@sname あ\\p\n"
        "::END\n"
        "::AFTER\n");
  LoadScript("START", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "", "title(\"ab", "[名前]こんにちは", "[語り手]ね",
                                                   "/はい/いいえ//", "", "\\cvoice01x01あ\\n@snameあ\\p", "::END"}));
  EXPECT_EQ(SymFind(g_pLabelList, "AFTER"), nullptr);
  EXPECT_EQ(SymFind(g_pLabelList, "END")->nValue, 9);
}

TEST_F(LoaderTest, BadTextShowsTheReaderBoxes) {
  Write("START", "::START\nあa\nい\\zう\n[名前\nえ\n[名]x\n::END\n");
  LoadScript("START", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "あ", "い", "[名前", "え", "[名]", "::END"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[表示文字列が不正です。] あa", "[表示文字列が不正です] い",
                                               "[デバッグ] 名前表示指定が不正です。",
                                               "[デバッグ] 名前表示指定が不正です。",
                                               "[表示文字列が不正です。] [名]x"}));
}

TEST_F(LoaderTest, LocalLabelsBelongToTheEnteredBlock) {
  Write("START", "::START\n:a\n::B\n:b\n::END\n");
  LoadScript("START", "START");
  EXPECT_NE(SymFind(g_pLocalLabelList, "a"), nullptr);
  EXPECT_EQ(SymFind(g_pLocalLabelList, "b"), nullptr);
  LoadScript("START", "B");
  EXPECT_EQ(SymFind(g_pLocalLabelList, "a"), nullptr);
  EXPECT_EQ(SymFind(g_pLocalLabelList, "b")->nValue, 4);
  EXPECT_EQ(g_RootContext.m_nLine, 4);
}

TEST_F(LoaderTest, MacrosTakeNoLinesAndReloadingConsumesThemSilently) {
  Write("START", "::START\n^macro(\"m\")\n%dbg=1\n^endm\nm\n::END\n");
  Write("OTHER", "::START\n^macro(\"m\")\nx\n^endm\n::END\n");
  LoadScript("START", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "m", "::END"}));
  CSymbol* m = SymFind(g_pMacroList, "m");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->list->Count(), 2u);
  // The macro is still registered from the first load. The same definition from the same file is
  // skipped without a box; from OTHER it is refused, and its body and ^endm stay behind as
  // ordinary lines.
  LoadScript("START", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "m", "::END"}));
  EXPECT_TRUE(Boxes().empty());
  LoadScript("OTHER", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "x", "^endm", "::END"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[マクロ名設定エラー] マクロ名 m は既に使用されています。"}));
}

TEST_F(LoaderTest, MacroNamedLikeACommandIsRefused) {
  Write("START", "::START\n^macro(\"wait\")\nx\n^endm\n::END\n");
  LoadScript("START", "START");
  EXPECT_EQ(SymFind(g_pMacroList, "wait"), nullptr);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[マクロ名設定エラー] マクロ名にキーワード wait は使用できません。"}));
}

TEST_F(LoaderTest, MissingScriptAndMissingLabelUseTheBuiltInScript) {
  LoadScript("NONE", "START");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "^ret", "::END"}));
  Write("START", "::START\n::END\n");
  LoadScript("START", "NOPE");
  EXPECT_EQ(LinesUtf8(), (std::vector<std::string>{"::START", "^ret", "::END"}));
  EXPECT_EQ(g_RootContext.m_nLine, 2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[エラー] 「 NONE 」スクリプトファイルは存在しません。",
                                               "[エラー] 「 NOPE 」ラベルは存在しません。\\n「 START 」ファイルを無効化します。"}));
}

TEST_F(LoaderTest, NamesThatLeaveTheFolderAreMissing) {
  std::string text;
  EXPECT_FALSE(ReadScriptText("..\\START", text));
  EXPECT_FALSE(ReadScriptText("/etc/passwd", text));
  Write("START", "::START\n::END\n");
  EXPECT_TRUE(ReadScriptText("start", text));
}

TEST_F(LoaderTest, LongLinesAreCutOnACharacterBoundary) {
  std::string big;
  for (int i = 0; i < 35000; ++i) big += "あ";
  std::string cmd = "%dbg=1";
  for (int i = 0; i < 35000; ++i) cmd += "+1";
  Write("START", "::START\n" + big + "\n" + cmd + "\n::END\n");
  LoadScript("START", "START");
  ASSERT_EQ(g_pLineList.Count(), 4u);
  // あ takes two bytes in Shift-JIS, so the 65535-byte limit would split a character and the cut
  // falls at 65534. The one-byte command line keeps all 65535.
  EXPECT_EQ(g_pLineList.At(2)->text.size(), 65534u);
  EXPECT_EQ(g_pLineList.At(3)->text.size(), 65535u);
}

}  // namespace
