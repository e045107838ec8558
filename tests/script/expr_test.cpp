/*
 * Tests how the script engine evaluates expressions, assignments and conditions, and how it reads
 * arguments and command words. The first four tests run whole scripts and judge the results by
 * their debug boxes, with an error's box coming before the value it led to. The last two call
 * ParseArgs and LookupCommand directly and check what these leave in the argument slots and the
 * engine's flags.
 */
#include "tests/script/script_fixture.h"
#include "script/tokens.h"

namespace {

using ExprTest = ScriptTest;

// Each expression is stored into %x and reported through debug.
TEST_F(ExprTest, IntegerExpressions) {
  struct Case {
    const char* expr;
    int32_t value;
    std::vector<std::string> boxes;
  };
  const std::string zero = "[ゼロ除算エラー] 式の記述に誤りがあります。正しい値は返りません。";
  // Errors still yield a value: x/0 counts as 1, so 7/0+1 is 2, while 5%0 is 0, an undeclared
  // variable is 0 and a missing parenthesis is taken as closed. Reals lose their fraction before
  // they are used, so 1.9+1 is 2 and !r*2 with r at 3.5 is 6. The operator ` is power and stops at
  // 2147483647, whereas * wraps round to -2.
  const std::vector<Case> cases = {
      {"1+2&3", 3, {}},          {"2+3*4", 14, {}},        {"10-2-3", 5, {}},        {"7/2", 3, {}},
      {"-7/2", -3, {}},          {"-7%2", -1, {}},         {"2`10", 1024, {}},       {"2`-1", 0, {}},
      {"(2+3)*4", 20, {}},       {"0x10|1", 17, {}},       {"6^3", 5, {}},           {"1.9+1", 2, {}},
      {"7/0+1", 2, {zero}},      {"5%0", 0, {zero}},       {"5/0", 1, {zero}},
      {"0-2147483647-1", INT32_MIN, {}}, {"2147483647*2", -2, {}}, {"2`40", 2147483647, {}},
      {"(1+2", 3, {"[文法エラー] 閉じカッコが見つかりません。"}},
      {"%dbg+%dbg", 2, {}},      {"!r*2", 6, {}},
      {"%nope+1", 1, {"[デバッグ] 変数%nopeは宣言されていません。"}},
  };
  for (const Case& c : cases) {
    SetUp();
    DeclareInt("x");
    DeclareReal("r", 3.5f);
    Write("START", std::string("::START\n\n%dbg=1\n%x=") + c.expr + "\ndebug(%x)\n::END\n");
    ASSERT_TRUE(Run());
    std::vector<std::string> want = c.boxes;
    want.push_back(IntBox("x", c.value));
    EXPECT_EQ(Boxes(), want) << c.expr;
    TearDown();
  }
}

// INT32_MIN divided by -1 does not fit in 32 bits and is undefined in C++, as is the remainder;
// here they must give INT32_MIN and 0. ~= stores the complement of its right side, so 0 gives -1
// whatever x held. From 12, the next steps give 12&10=8, 8|1=9, 9^3=10 and 10-1=9. A remainder by
// zero stores 0, but the unknown operator == leaves x at 5, and %x+1 changes nothing and shows no
// box.
TEST_F(ExprTest, AssignmentOperatorsWrapWithoutOverflow) {
  DeclareInt("x");
  DeclareInt("m");
  Write("START",
        "::START\n\n%dbg=1\n"
        "%x=2147483647\n%x+=1\ndebug(%x)\n"
        "%m=0-2147483647\n%m-=1\n%m/=-1\ndebug(%m)\n%m%=-1\ndebug(%m)\n"
        "%x=7\n%x/=2\ndebug(%x)\n%x*=-5\ndebug(%x)\n%x`=2\ndebug(%x)\n%x~=0\ndebug(%x)\n"
        "%x=12\n%x&=10\ndebug(%x)\n%x|=1\ndebug(%x)\n%x^=3\ndebug(%x)\n%x-=1\ndebug(%x)\n"
        "%x%=0\ndebug(%x)\n%x=5\n%x==1\ndebug(%x)\n%x+1\ndebug(%x)\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         IntBox("x", INT32_MIN), IntBox("m", INT32_MIN), IntBox("m", 0), IntBox("x", 3),
                         IntBox("x", -15), IntBox("x", 225), IntBox("x", -1), IntBox("x", 8), IntBox("x", 9),
                         IntBox("x", 10), IntBox("x", 9),
                         "[ゼロ除算エラー] 式の記述に誤りがあります。正しい値は返りません。", IntBox("x", 0),
                         "[QOR] 不正なオペレータ【==】が指定されています。", IntBox("x", 5), IntBox("x", 5)}));
}

// $s+=$s reads and writes the same variable and must double the old text. SIZE counts as 1 and
// joins the text as "n1". An assignment whose sign does not match the declared type is refused, so
// i stays 3.
TEST_F(ExprTest, TextAssignments) {
  DeclareText("s", "");
  DeclareInt("i", 3);
  Write("START",
        "::START\n\n%dbg=1\n$s=\"ab\"+\"cd\"\ndebug($s)\n$s+=$s\ndebug($s)\n$s=\"n\"+SIZE\ndebug($s)\n"
        "$i=\"x\"\n%s=1\n$zz=\"x\"\ndebug(%i)\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"文字列変数 s の値は abcd です。", "文字列変数 s の値は abcdabcd です。",
                                               "文字列変数 s の値は n1 です。", "[デバッグ] 代入先の変数$iの型が不正です。",
                                               "[デバッグ] 代入先の変数%sの型が不正です。",
                                               "[デバッグ] 代入先の変数$zzは宣言されていません。", IntBox("i", 3)}));
}

// Every relation on integers, reals and texts, reported as T or F.
TEST_F(ExprTest, Conditions) {
  struct Case {
    const char* cond;
    bool holds;
  };
  // The last row compares the Shift-JIS bytes 82 A0 with "a". They have to count as unsigned,
  // since 0x82 as a signed char is negative and would sort first.
  const std::vector<Case> cases = {
      {"%i==1", true},   {"%i!=1", false},  {"%i<=1", true},   {"%i>=2", false}, {"%i<2", true},
      {"%i>0", true},    {"%i==1.0", true}, {"!r>1.25", true}, {"!r<=1.0", false}, {"!r==1.5", true},
      {"1.5!=!r", false}, {"-1<%i", true},  {"\"abc\"<\"abd\"", true}, {"\"b\">\"a\"", true},
      {"$s==\"abc\"", true}, {"$s!=$t", true}, {"$t>$s", true}, {"\"ab\"<\"abc\"", true},
      {"\"\x82\xa0\">\"a\"", true},
  };
  DeclareInt("i", 1);
  DeclareReal("r", 1.5f);
  DeclareText("s", "abc");
  DeclareText("t", "abd");
  std::string body;
  std::vector<std::string> want;
  for (const Case& c : cases) {
    body += std::string("^if(") + c.cond + ")\ndebug(\"T\")\n^else\ndebug(\"F\")\n^endi\n";
    want.push_back(c.holds ? "T" : "F");
  }
  // These operators are not accepted in a condition: each shows a box and the condition fails, so
  // no "T" is expected.
  body += "^if(\"abc\"<=\"abd\")\ndebug(\"T\")\n^endi\n^if(%i=1)\ndebug(\"T\")\n^endi\n";
  want.push_back("[デバッグ] 文字列の関係演算に使えない演算子が使用されています。");
  want.push_back("[デバッグ] 数値の関係演算に使えない演算子が使用されています。");
  // One condition already holds Shift-JIS bytes, which are not valid UTF-8, so the script is
  // written as it stands.
  WriteRaw("START", "::START\n\n%dbg=1\n" + body + "::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), want);
}

TEST_F(ExprTest, ArgumentSlots) {
  InitScriptEngine();
  DeclareText("s", "txt");
  DeclareInt("n", 9);
  struct Case {
    std::string args;
    std::vector<int32_t> types;
    size_t boxes;
  };
  // There are ten slots: with twelve arguments the first ten are kept and one box is shown. An
  // empty argument takes no slot. An unknown word ends the reading, so the 2 after UNKNOWN is
  // lost, while an undeclared variable still fills its slot and the reading goes on.
  const std::vector<Case> cases = {
      {"(1,2,3,4,5,6,7,8,9,10)", {'%', '%', '%', '%', '%', '%', '%', '%', '%', '%'}, 0},
      {"(1,2,3,4,5,6,7,8,9,10,11,12)", {'%', '%', '%', '%', '%', '%', '%', '%', '%', '%'}, 1},
      {"(1,,2)", {'%', '%'}, 0},
      {"($s,%n,1.5,\"q\",SIZE,-3)", {'$', '%', '!', '$', '%', '%'}, 0},
      {"('r\",1)", {'$', '%'}, 0},
      {"(1,UNKNOWN,2)", {'%'}, 1},
      {"(%missing,2)", {'%', '%'}, 1},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    // The rows share one log, so each is judged by the number of boxes it adds.
    size_t before = Boxes().size();
    const char* p = c.args.c_str();
    ParseArgs(p);
    std::vector<int32_t> types;
    // A type of 0 ends the list. The two-argument row after the full ones therefore also shows
    // that ParseArgs clears the slots left from the call before.
    for (int i = 0; i < kArgSlots && g_anArgType[i]; ++i) types.push_back(g_anArgType[i]);
    EXPECT_EQ(types, c.types) << c.args;
    EXPECT_EQ(Boxes().size() - before, c.boxes) << c.args;
  }
  std::string a = "($s,%n,1.5,\"a\\\"b\",SIZE,-3)";
  const char* p = a.c_str();
  ParseArgs(p);
  EXPECT_STREQ(ArgText(0), "txt");
  EXPECT_EQ(ArgInt(1), 9);
  EXPECT_FLOAT_EQ(ArgFloat(2), 1.5f);
  EXPECT_STREQ(ArgText(3), "a\"b");
  EXPECT_EQ(ArgInt(4), 1);
  EXPECT_EQ(ArgInt(5), -3);
  // A slot that no argument filled reads as 0.
  EXPECT_EQ(ArgInt(6), 0);
}

TEST_F(ExprTest, CommandWordsAndTheirSideFlags) {
  struct Case {
    std::string word;
    int index;
    int no_repeat;
    int fill;
  } cases[] = {{"debug", 1, 0, 0}, {"dummy", 17, 0, 0}, {"bgon", 228, 0, 1}, {"ef", 200, 1, 0},
               {"wait", 138, 1, 0}, {"wndoff", 225, 1, 0}, {"cgoff", 231, 0, 1}, {"nosuch", -1, 0, 0},
               {"readal", 209, 0, 0}, {std::string(32, 'a'), -1, 0, 0}};
  for (const Case& c : cases) {
    // The flag starts at 1 for ef alone, to show that its lookup clears it; the other words start
    // from 0, and bgon and cgoff must raise it.
    s_qor->m_bFillPending = c.word == "ef" ? 1 : 0;
    std::string w;
    // Starts at a value that is not expected in any row, so LookupCommand has to set it even for
    // an unknown word.
    int nr = -1;
    const char* p = c.word.c_str();
    EXPECT_EQ(LookupCommand(p, w, nr), c.index) << c.word;
    EXPECT_EQ(nr, c.no_repeat) << c.word;
    EXPECT_EQ(s_qor->m_bFillPending, c.fill) << c.word;
    // The word of 32 letters must be cut to 31.
    EXPECT_LE(w.size(), 31u);
  }
}

}  // namespace
