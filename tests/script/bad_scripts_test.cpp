/*
 * Feeds broken, oversized or wrongly encoded scripts to the engine and compares the message boxes
 * each one leaves, in order. Both tests are tables whose rows call SetUp and TearDown themselves,
 * on top of the calls gtest makes around the test body, so the fixture has to bear a second SetUp
 * in a row and a second TearDown. A row writes START, runs it and reads Boxes(); the first table
 * also looks at the window list, the call stack and the data handed over for display.
 */
#include "tests/script/script_fixture.h"
#include "scene/msg_window.h"

namespace {

using BadScriptTest = ScriptTest;

// Each bad script shows its boxes, goes on or ends, and never crashes or hangs.
TEST_F(BadScriptTest, Table) {
  // The parentheses balance, so depth is the one thing wrong with this line. Its assignment is not
  // carried out, which is why x is still 0 in the expected box.
  std::string deep = "%x=";
  for (int i = 0; i < 1000; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 1000; ++i) deep += ")";
  std::string long_text;
  // Each あ is three bytes here but two in Shift-JIS, so the script line comes to 70,000 bytes
  // after conversion.
  for (int i = 0; i < 35000; ++i) long_text += "あ";
  std::string long_label(40, 'L');
  const std::string no_loop = "[デバッグ] ^endw に対応する ^wh がありません。";
  struct Case {
    const char* what;
    std::string script;  // UTF-8; the bytes of "raw" are appended as they stand
    // Holds what no UTF-8 source can express, such as 0x82, the first half of a two-byte character
    // with nothing after it.
    std::string raw;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"unclosed if", "::START\n\n%dbg=1\n^if(1==2)\ndebug(\"x\")\n::END\n", "", {}},
      {"return without frame", "::START\n\n%dbg=1\n^ret\ndebug(\"x\")\n::END\n", "",
       {"[デバッグ] ^gsb / ^jsb のない ^ret が発行されました。\\n        スクリプトの実行を終了します。"}},
      {"loop keywords without loop", "::START\n\n%dbg=1\n^endw\n^cont\n^brk\ndebug(\"ok\")\n::END\n", "",
       {no_loop, "[デバッグ] ^cont に対応する ^wh がありません。", "[デバッグ] ^brk に対応する ^wh がありません。", "ok"}},
      // The calls stop at 10,000 deep; every frame returns.
      {"100,000 nested calls",
       "::START\n\n%dbg=1\n^jsb(a)\ndebug(%x)\n^jp(done)\n:a\n%x+=1\n^if(%x<100000)\n^jsb(a)\n^endi\n^ret\n:done\n::END\n", "",
       {"[スクリプトエラー] ^jsb の呼び出しが深すぎます。", IntBox("x", 10000)}},
      {"macro calling itself", "::START\n\n%dbg=1\n^macro(\"me\")\nme\n^endm\nme\ndebug(\"ok\")\n::END\n", "",
       {"[スクリプトエラー] マクロ me の呼び出しが深すぎます。", "ok"}},
      {"deep parentheses", "::START\n\n%dbg=1\n" + deep + "\ndebug(%x)\n::END\n", "",
       {"[スクリプトエラー] 式の入れ子が深すぎます。この行は実行されません。", IntBox("x", 0)}},
      {"70,000-byte line", "::START\n\n%dbg=1\n" + long_text + "\ndebug(\"ok\")\n::END\n", "",
       {"[デバッグ] テキストを表示するカレントウィンドウが設定されていません。", "ok"}},
      {"unknown word", "::START\n\n%dbg=1\nfoo(1,2)\nbar\ndebug(\"ok\")\n::END\n", "", {"ok"}},
      {"lone lead byte at the end", "::START\n\n%dbg=1\ndebug(\"ok\")\n", "\x82", {"ok"}},
      {"lone lead byte in a command", "::START\n\n%dbg=1\ndebug(\"ok\")\n^go(", "\x82", {"ok", "[スクリプトエラー] ^go のジャンプ先指定が間違っています。"}},
      {"label longer than its field",
       "::START\n\n%dbg=1\n^go(." + long_label + ")\ndebug(\"never\")\n::" + long_label + "\ndebug(\"far\")\n::END\n", "",
       {"far"}},
      {"bad jump target", "::START\n\n%dbg=1\n^go(FILE,x)\n^gsb(A;b)\ndebug(\"ok\")\n::END\n", "",
       {"[スクリプトエラー] ^go のジャンプ先指定が間違っています。", "[スクリプトエラー] ^go のジャンプ先指定が間違っています。", "ok"}},
      {"jump to a missing script", "::START\n\n%dbg=1\n^go(NONE)\ndebug(\"never\")\n::END\n", "",
       {"[エラー] 「 NONE 」スクリプトファイルは存在しません。",
        "[デバッグ] ^gsb / ^jsb のない ^ret が発行されました。\\n        スクリプトの実行を終了します。"}},
      {"missing local label", "::START\n\n%dbg=1\n^jp(nowhere)\n^jsb(nowhere)\ndebug(\"ok\")\n::END\n", "",
       {"[デバッグ] ローカルラベル nowhere は存在しません。", "[デバッグ] ローカルラベル nowhere は存在しません。", "ok"}},
      {"undeclared variables", "::START\n\n%dbg=1\n%q=1\n$q=\"a\"\n^sw($q)\n^ends\n^if(%q==1)\n^endi\ndebug(\"ok\")\n::END\n", "",
       {"[デバッグ] 代入先の変数%qは宣言されていません。", "[デバッグ] 代入先の変数$qは宣言されていません。",
        "[デバッグ] 変数$qは宣言されていません。", "[デバッグ] 変数%qは宣言されていません。", "ok"}},
      {"choice label of 300 bytes", "::START\n\n/" + std::string(long_text, 0, 450) + "/いいえ//\n::END\n", "", {}},
  };
  for (const Case& c : cases) {
    SetUp();
    // Rows that print %x rely on this declaration. The row on undeclared variables therefore has
    // to use another name, q.
    DeclareInt("x");
    // A choice line needs a current window to lay its labels out in; a text line without one
    // shows its box and goes on.
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
    // The text of what steers the test here and in the checks below, so renaming a row can drop
    // its window or its extra checks.
    if (std::string(c.what).rfind("choice", 0) == 0) {
      g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
      g_ppMsgWindow[0]->m_cCharsPerLine = 20;
      g_nCurMsgWindow = 0;
    }
    // Only the script part is converted; raw joins it afterwards and so reaches the file
    // unchanged.
    WriteRaw("START", plat::utf8_to_sjis(c.script) + c.raw);
    EXPECT_TRUE(Run("START", 3000000)) << c.what;
    EXPECT_EQ(Boxes(), c.boxes) << c.what;
    // The outermost entry has to survive every row, even a ^ret with no call to return from and
    // 10,000 calls unwinding.
    EXPECT_NE(SymFind(g_RootContext.m_pCallStack, "top"), nullptr) << c.what;
    if (std::string(c.what) == "choice label of 300 bytes") {
      // This script stops at its choice and stays there, with the selection still pending.
      EXPECT_EQ(g_nPendState, kPendSelect);
      ASSERT_EQ(g_ScriptHandOver.choiceLists.size(), 1u);
      // The label is cut from 450 UTF-8 bytes, which is 150 characters or 300 bytes in Shift-JIS.
      // The 254 bytes kept are 127 whole characters.
      EXPECT_EQ(g_ScriptHandOver.choiceLists[0][0].size(), 254u);
      EXPECT_EQ(g_ScriptHandOver.choiceLists[0][1], SJ("いいえ"));
    }
    if (std::string(c.what) == "70,000-byte line") {
      ASSERT_EQ(g_ScriptHandOver.textLines.size(), 1u);
      // 65534 bytes are 32767 whole two-byte characters, so the cut does not split one.
      EXPECT_EQ(g_ScriptHandOver.textLines[0].size(), 65534u);
    }
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
    TearDown();
  }
}

}  // namespace

// A script saved in another encoding or with other line ends says so in a box before the boxes of
// what follows from it; a Shift-JIS script with CR LF says nothing.
TEST_F(BadScriptTest, AScriptThatIsNotShiftJisWithCrLfSaysWhy) {
  const std::string sjis_body = plat::utf8_to_sjis("::START\n\n%dbg=1\ndebug(\"はい\")\n::END\n");
  auto crlf = [](const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  // The Japanese text stands on a # line and not in debug, so the expected box is plain "ok"
  // although the file is in the wrong encoding.
  const std::string utf8_body = "::START\n\n%dbg=1\n# はい\ndebug(\"ok\")\n::END\n";
  const std::string utf8_box = "[エラー] 「 START 」スクリプトファイルは UTF-8 で書かれています。Shift-JIS (CP932) で保存してください。";
  const std::string lf_line = "「 START 」スクリプトファイルの行末に CR LF がありません。行は CR LF で区切ってください。";
  // With bare LF the START label is not found, so this box follows the one that names the cause.
  const std::string no_label = "[エラー] 「 START 」ラベルは存在しません。\\n「 START 」ファイルを無効化します。";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> boxes;
  };
  // The byte position in the last row counts from 1 and includes the CRs: 9 bytes for ::START, 2
  // for the blank line, 8 for %dbg=1, 13 for the debug line and 1 for # put 0xFF at 34.
  const std::vector<Case> cases = {
      {"Shift-JIS with CR LF", crlf(sjis_body), {"はい"}},
      {"Shift-JIS with LF alone", sjis_body, {"[エラー] " + lf_line, no_label}},
      {"UTF-8 with CR LF", crlf(utf8_body), {utf8_box, "ok"}},
      {"UTF-8 with LF alone", utf8_body, {utf8_box + "\\n" + lf_line, no_label}},
      {"a byte no Shift-JIS text holds", crlf("::START\n\n%dbg=1\ndebug(\"ok\")\n#\xFF\n::END\n"),
       {"[エラー] 「 START 」スクリプトファイルの 34 バイト目は Shift-JIS (CP932) の文字ではありません。", "ok"}},
  };
  for (const Case& c : cases) {
    SetUp();
    // Written directly and in binary, because the line ends are what is tested: other tests pass
    // bare \n through WriteRaw and get no box about it.
    std::ofstream(m_dir / "txt" / "START.TXT", std::ios::binary) << c.bytes;
    // The file was created behind the path cache, so an earlier lookup must not answer for it.
    plat::invalidate_path_cache();
    EXPECT_TRUE(Run("START")) << c.what;
    EXPECT_EQ(Boxes(), c.boxes) << c.what;
    TearDown();
  }
}
