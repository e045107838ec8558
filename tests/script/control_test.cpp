/*
 * Tests how scripts branch, loop, call, jump, expand macros, select windows and offer choices.
 * Most tests declare variables, write START and perhaps a second file, run it and compare the
 * debug boxes, whose order shows the path taken. Many then check that the call stack is back to
 * its one outermost entry, which catches frames left behind. Where the state between lines
 * matters, the test steps the engine itself. Message windows are globals, so a test that adds them
 * has to remove them again.
 */
#include "tests/script/script_fixture.h"
#include "script/read_mark.h"
#include "scene/msg_window.h"

namespace {

using ControlTest = ScriptTest;

// The blank line is needed because a fresh start skips the line after the label; without it %dbg=1
// would be lost. The body must end in a line feed so that ::END starts a line of its own.
std::string Main(const std::string& body) { return "::START\n\n%dbg=1\n" + body + "::END\n"; }

// One current window for the choice lines, gone again when the test ends.
struct OneWindow {
  // Selects index 0, so the window list has to be empty when this is constructed.
  OneWindow() {
    g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
    g_ppMsgWindow[0]->m_cCharsPerLine = 20;
    g_nCurMsgWindow = 0;
  }
  // Being a destructor, this also runs when a failed ASSERT leaves the test early.
  ~OneWindow() {
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
};

// With i at 2 the first chain takes its first ^elif, where 2>5 fails and the inner ^else gives
// "c"; the second ^elif(%i==2) also holds but must not run. In the next chain the nested
// ^if(%i==2) sits in a branch not taken, so it has to be skipped together with its ^endi, or "f"
// would appear or the chain would end too early.
TEST_F(ControlTest, IfElifElseNesting) {
  DeclareInt("i", 2);
  Write("START", Main("^if(%i==1)\ndebug(\"a\")\n^elif(%i==2)\n^if(%i>5)\ndebug(\"b\")\n^else\ndebug(\"c\")\n^endi\n"
                      "^elif(%i==2)\ndebug(\"d\")\n^else\ndebug(\"e\")\n^endi\n"
                      "^if(%i==3)\n^if(%i==2)\ndebug(\"f\")\n^endi\n^elif(%i==9)\ndebug(\"h\")\n^else\ndebug(\"g\")\n^endi\n"
                      "^if(%i==2)\ndebug(\"i\")\n^endi\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"c", "g", "i"}));
  EXPECT_NE(SymFind(g_pReadList, "START,START,^if26"), nullptr);
  EXPECT_NE(SymFind(g_pReadList, "START,START,"), nullptr);
}

// The inner ^sw lies inside a matching ^case of the outer one: after "2" its ^df is skipped, and
// its ^ends closes only the inner switch, so "3" follows. A switch with neither a match nor a ^df
// shows nothing and goes on to "7".
TEST_F(ControlTest, SwitchOnTextsAndIntegers) {
  DeclareInt("i", 2);
  DeclareText("s", "bb");
  DeclareText("z", "zz");
  Write("START", Main("^sw($s)\n^case(\"aa\")\ndebug(\"1\")\n^case(\"bb\")\n"
                      "^sw(%i)\n^case(1)\ndebug(\"x\")\n^case(2)\ndebug(\"2\")\n^df\ndebug(\"y\")\n^ends\n"
                      "debug(\"3\")\n^case(\"cc\")\ndebug(\"4\")\n^df\ndebug(\"5\")\n^ends\n"
                      "^sw(%i)\n^case(7)\ndebug(\"6\")\n^ends\ndebug(\"7\")\n"
                      "^sw($z)\n^case(\"aa\")\ndebug(\"8\")\n^df\ndebug(\"9\")\n^ends\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"2", "3", "7", "9"}));
}

// In the first loop ^cont skips the sum at 3 and ^brk leaves at 6 before adding, so n is
// 1+2+4+5=12 and i is 6. The nested loops count 2*3=6. The last loop has ^cont directly before
// ^endw and must still stop at 5.
TEST_F(ControlTest, WhileWithContinueAndBreak) {
  DeclareInt("i");
  DeclareInt("j");
  DeclareInt("n");
  Write("START", Main("^wh(%i<10)\n%i+=1\n^if(%i==3)\n^cont\n^endi\n^if(%i==6)\n^brk\n^endi\n%n+=%i\n^endw\n"
                      "debug(%i)\ndebug(%n)\n"
                      "^wh(%i<0)\ndebug(\"no\")\n^endw\ndebug(\"after\")\n^wh(%i<0)\n^endw\n"
                      "%i=0\n%n=0\n^wh(%i<2)\n%i+=1\n%j=0\n^wh(%j<3)\n%j+=1\n%n+=1\n^endw\n^endw\ndebug(%n)\n"
                      "%i=0\n^wh(%i<5)\n%i+=1\n^cont\n^endw\ndebug(%i)\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{IntBox("i", 6), IntBox("n", 12), "after", IntBox("n", 6), IntBox("i", 5)}));
  EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
}

// Steps by hand because the stack is back to one entry by the end. A peak of 2 is the outermost
// entry plus one loop frame, so further passes do not pile up frames.
TEST_F(ControlTest, LoopFrameDuringTheBody) {
  DeclareInt("i");
  Write("START", Main("^wh(%i<3)\n%i+=1\n^endw\n"));
  StartScript("START");
  size_t most = 0;
  while (!g_RootContext.m_bEnded) {
    StepInnermostContext();
    most = std::max(most, g_RootContext.m_pCallStack.Count());
  }
  EXPECT_EQ(most, 2u);
  EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
  EXPECT_EQ(SymFind(g_RootContext.m_pVars, "i")->nValue, 3);
}

// ^jp leaves an endless loop here, and the final count of 1 shows that the loop's frame went with
// it.
TEST_F(ControlTest, LocalCallsAndJumps) {
  DeclareInt("n");
  Write("START", Main("^jsb(sub)\ndebug(%n)\n^jsb(sub)\ndebug(%n)\n^wh(1==1)\n^jp(done)\n^endw\n"
                      ":sub\n%n+=1\n^ret\n:done\ndebug(\"done\")\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{IntBox("n", 1), IntBox("n", 2), "done"}));
  EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
}

// Without a label ^gsb enters at START of the other file, and there the line right after the label
// does run, unlike on a fresh start. The return has to restore the file, the label and the local
// label "here" as well as the line.
TEST_F(ControlTest, GosubIntoAnotherFileAndBack) {
  Write("START", Main(":here\n^gsb(SUB.ENTRY)\ndebug(\"back\")\n^gsb(SUB)\ndebug(\"back2\")\n"));
  Write("SUB", "::START\ndebug(\"substart\")\n^ret\n::ENTRY\ndebug(\"entry\")\n^ret\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"entry", "back", "substart", "back2"}));
  EXPECT_EQ(g_RootContext.m_szFile, "START");
  EXPECT_EQ(g_szLabel, "START");
  EXPECT_EQ(g_szLocalLabel, "here");
  EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
}

// The frame pushed by ^jsb(x) is never returned from; the single entry at the end shows that ^go
// dropped it. A target can come from a text variable, and a leading dot means a label in the
// current file.
TEST_F(ControlTest, GotoAnotherFileAndALabelHere) {
  DeclareText("t", "START.FIN");
  Write("START", Main("^jsb(x)\n:x\n^go(OTHER.L2)\ndebug(\"never\")\n::FIN\ndebug(\"fin\")\n^go(.LAST)\ndebug(\"never\")\n"
                      "::LAST\ndebug(\"last\")\n"));
  Write("OTHER", "::L1\ndebug(\"l1\")\n::L2\ndebug(\"l2\")\n^go($t)\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"l2", "fin", "last"}));
  EXPECT_EQ(g_szLabel, "LAST");
  EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
}

// Neither a nor b exists in the START block, so both lookups would fail if the jump kept the old
// block's local labels.
TEST_F(ControlTest, AJumpToABlockHereTakesThatBlocksLocalLabels) {
  Write("START", Main("^gsb(.SUB)\ndebug(\"back\")\n^go(.GO)\ndebug(\"never\")\n"
                      "::SUB\n^jsb(a)\n^ret\n:a\ndebug(\"a\")\n^ret\n"
                      "::GO\n^jp(b)\ndebug(\"never\")\n:b\ndebug(\"b\")\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"a", "back", "b"}));
  EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
}

// Each call to sub adds 1 and returns out of an endless loop. The caller breaks on its second
// pass, so i and n are both 2, and ::SUB then adds 10 to make 12.
TEST_F(ControlTest, AReturnFromInsideALoopTakesTheLoopsFrameWithIt) {
  DeclareInt("i");
  DeclareInt("n");
  // The caller's ^endw and ^brk must act on the caller's own loop, not on the one it returned from.
  Write("START", Main("^wh(%i<3)\n%i+=1\n^jsb(sub)\n^if(%i==2)\n^brk\n^endi\n^endw\ndebug(%i)\ndebug(%n)\n"
                      "^gsb(.SUB)\ndebug(%n)\n^jp(fin)\n"
                      ":sub\n^wh(1==1)\n%n+=1\n^ret\n^endw\n:fin\n^go(.FIN)\n"
                      "::SUB\n^wh(1==1)\n%n+=10\n^ret\n^endw\n::FIN\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{IntBox("i", 2), IntBox("n", 2), IntBox("n", 12)}));
  EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
}

TEST_F(ControlTest, MacroCalledTwice) {
  DeclareInt("n");
  Write("START", Main("^macro(\"inc\")\n%n+=1\n^if(%n==2)\ndebug(\"two\")\n^endi\ndebug(%n)\n^endm\ninc\ninc\ndebug(\"done\")\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{IntBox("n", 1), "two", IntBox("n", 2), "done"}));
  EXPECT_EQ(g_RootContext.m_pNext, nullptr);
}

// The ^jsb abandons the rest of the macro, so its ^ret comes back to the line after the macro call
// and "never" is not shown.
TEST_F(ControlTest, JumpsInsideAMacroEndTheMacro) {
  Write("START", Main("^macro(\"enter\")\ndebug(\"in\")\n^jsb(sub)\ndebug(\"never\")\n^endm\nenter\ndebug(\"after\")\n"
                      "^jp(done)\n:sub\ndebug(\"sub\")\n^ret\n:done\n"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"in", "sub", "after"}));
}

// "m" must appear once and after "sub": the macro's lines do not run where they are defined, and
// the definition outlasts the trip through the other file.
TEST_F(ControlTest, ReloadByReturnKeepsMacroLinesOut) {
  Write("START", Main("^macro(\"m\")\ndebug(\"m\")\n^endm\n^gsb(SUB)\nm\ndebug(\"after\")\n"));
  Write("SUB", "::START\ndebug(\"sub\")\n^ret\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"sub", "m", "after"}));
}

TEST_F(ControlTest, FreshStartSkipsTheLineAfterTheLabel) {
  Write("START", "::START\ndebug(\"skipped\")\n%dbg=1\ndebug(\"x\")\n::END\n");
  // Debug output is switched on before the run, so the first debug line would show its box if it
  // were not skipped.
  SymFind(g_RootContext.m_pVars, "dbg")->nValue = 1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"x"}));
}

TEST_F(ControlTest, RepeatRule) {
  OneWindow window;
  Write("START", "::START\n\n%dbg=0\nあ\nwait(10)\nnop\n/はい/いいえ//\n::END\n");
  StartScript("START");
  std::vector<int32_t> repeat;
  for (int i = 0; i < 5; ++i) {
    StepInnermostContext();
    repeat.push_back(s_qor->m_bRepeatStep);
  }
  // The flag is 1 after the assignment and after nop, and 0 after the text, the wait and the
  // choice.
  EXPECT_EQ(repeat, (std::vector<int32_t>{1, 0, 0, 1, 0}));
  EXPECT_EQ(g_nPendState, kPendSelect);
  ASSERT_EQ(g_ScriptHandOver.textLines.size(), 1u);
  EXPECT_EQ(g_ScriptHandOver.choiceLists.back(), (std::vector<std::string>{SJ("はい"), SJ("いいえ")}));
  // Clearing the pending state by hand takes the place of an answer, so the next steps can reach
  // ::END.
  g_nPendState = 0;
  StepInnermostContext();
  StepInnermostContext();
  EXPECT_TRUE(g_RootContext.m_bEnded);
  EXPECT_EQ(s_qor->m_bRepeatStep, 0);
}

// The newly selected window takes the state of the one that was current, while the old one keeps
// its own: >1 from a hidden window 2 hides window 1. An index outside 0 to 2 changes nothing.
TEST_F(ControlTest, WindowSelectTakesOverTheCurrentWindowsState) {
  struct Case {
    const char* line;
    int32_t current;               // -1: no current window
    int32_t states[3];             // of the three windows before the line
    int32_t current_after;
    int32_t states_after[3];
  } cases[] = {
      {">2", 0, {kWndShown, kWndDefined, kWndDefined}, 2, {kWndShown, kWndDefined, kWndShown}},
      {">1", 2, {kWndShown, kWndShown, kWndHidden}, 1, {kWndShown, kWndHidden, kWndHidden}},
      {">0", 0, {kWndHidden, kWndShown, kWndShown}, 0, {kWndHidden, kWndShown, kWndShown}},
      // With no current window the selected one keeps its own state.
      {">1", -1, {kWndShown, kWndDefined, kWndShown}, 1, {kWndShown, kWndDefined, kWndShown}},
      {">3", 1, {kWndDefined, kWndShown, kWndDefined}, 1, {kWndDefined, kWndShown, kWndDefined}},
      {">-1", 1, {kWndDefined, kWndShown, kWndDefined}, 1, {kWndDefined, kWndShown, kWndDefined}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " from " << c.current);
    g_ppMsgWindow.clear();
    for (int32_t st : c.states) {
      g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
      g_ppMsgWindow.back()->m_cState = st;
    }
    g_nCurMsgWindow = c.current;
    Write("START", Main(std::string(c.line) + "\n"));
    ASSERT_TRUE(Run());
    EXPECT_EQ(g_nCurMsgWindow, c.current_after);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_ppMsgWindow[size_t(i)]->m_cState, c.states_after[i]) << i;
  }
  g_ppMsgWindow.clear();
  g_nCurMsgWindow = -1;
  // The rows share one log, so this single check covers them all, including the selections out of
  // range.
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// The sixteenth choice is dropped, and unlike a shorter list this one leaves no selection pending,
// so the script runs on to its end.
TEST_F(ControlTest, SixteenChoicesShowFifteenWithoutTheWait) {
  OneWindow window;
  std::string list = "/";
  for (int i = 0; i < 16; ++i) list += "あ/";
  list += "/";
  Write("START", "::START\n\n" + list + "\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_nPendState, 0u);
  ASSERT_EQ(g_ScriptHandOver.choiceLists.size(), 1u);
  EXPECT_EQ(g_ScriptHandOver.choiceLists[0].size(), 15u);
}

TEST_F(ControlTest, ReadMarksKeepTheHighestLine) {
  Write("START", "::START\n\n:a\n\n\n^jp(a)\n::END\n");
  StartScript("START");
  for (int i = 0; i < 6; ++i) StepInnermostContext();
  CSymbol* mark = SymFind(g_pReadList, "START,START,a");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->nValue, 6);
  EXPECT_EQ(g_RootContext.m_nLine, 5);
  EXPECT_EQ(*MarkRead(), 6);
}

}  // namespace

// A call that recurses without end stops at 10,000 frames: a box, the call is dropped and the
// script goes on with the next line.
TEST_F(ControlTest, CallsNestAtMostTenThousandDeep) {
  struct Case {
    const char* body;
    const char* box;
  } cases[] = {
      {":l\n^jsb(l)\ndebug(\"after\")\n", "[スクリプトエラー] ^jsb の呼び出しが深すぎます。"},
      {"::L\n^gsb(.L)\ndebug(\"after\")\n", "[スクリプトエラー] ^gsb の呼び出しが深すぎます。"},
      // Into a label of its own file by name: every call loads the script again.
      {"::L\n^gsb(START.L)\ndebug(\"after\")\n", "[スクリプトエラー] ^gsb の呼び出しが深すぎます。"},
  };
  for (const auto& c : cases) {
    InitScriptEngine();
    // The fixture is not set up again for each row, so the log start is moved to keep earlier
    // boxes out of Boxes().
    m_logStart = s_runner->LogLines().size();
    Write("START", Main(c.body));
    ASSERT_TRUE(Run()) << c.body;
    EXPECT_EQ(Boxes(), (std::vector<std::string>{c.box, "after"})) << c.body;
    // No body contains a ^ret, so every accepted call is still on the stack above the outermost
    // entry; for the same reason "after" appears just once.
    EXPECT_EQ(g_RootContext.m_pCallStack.Count(), 1u + kMaxCallDepth) << c.body;
  }
}

// 表 and ソ end in the byte 0x5C: the script's name is one name, on disk in CP932 or UTF-8.
TEST_F(ControlTest, ScriptsNamedWithABackslashByteAreFound) {
  Write("START", Main("^gsb(ソラ)\n^gsb(表示.IN)\ndebug(\"back\")\n"));
  // This name goes to disk as CP932 bytes and the next one as UTF-8. 0x5C is also the backslash,
  // so a search byte by byte could mistake it for a folder separator.
  WriteRaw(plat::utf8_to_sjis("ソラ"), plat::utf8_to_sjis("::START\ndebug(\"sora\")\n^ret\n::END\n"));
  Write("表示", "::START\n::IN\ndebug(\"in\")\n^ret\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"sora", "in", "back"}));
}
