// The variable commands: declarations, constants, containers and globals.
#include "script/global_data.h"
#include "script_fixture.h"

namespace {

// Runs declaration scripts and looks at the records they leave in the root context's variable
// list. The save folder is needed because global writes its values to a file.
class VariableCommandsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    std::filesystem::create_directories(m_dir / "save");
  }
  // Gives the first record of the name, or null; a later duplicate stays hidden behind it, which
  // is why Count walks the whole list.
  static const CSymbol* Var(const std::string& name) { return SymFind(g_RootContext.m_pVars, name); }
  static int Count(const std::string& name) {
    int n = 0;
    for (const CSymbol* r = g_RootContext.m_pVars.Head(); r; r = r->next) n += r->name == name;
    return n;
  }
  // Writes each element as name, type mark and value, such as "que:%1" or "que:$x", in list order
  // from head to tail.
  static std::vector<std::string> Elements(const std::string& name) {
    std::vector<std::string> out;
    const CSymbol* c = Var(name);
    // A missing variable and an empty container both give an empty result, so a test that cares
    // has to check Var as well.
    if (!c || !c->list) return out;
    for (const CSymbol* e = c->list->Head(); e; e = e->next)
      out.push_back(e->name + ":" + e->type +
                    (e->type == '%' ? std::to_string(e->nValue) : e->type == '$' ? e->text : std::to_string(e->fValue)));
    return out;
  }
  // Returns the text after the file field of each log line since m_logStart; the 6 is the length
  // of that field with its two tabs.
  std::vector<std::string> FileLines() {
    std::vector<std::string> out;
    auto lines = s_runner->LogLines();
    for (size_t i = m_logStart; i < lines.size(); ++i)
      if (lines[i].find("\tfile\t") != std::string::npos) out.push_back(lines[i].substr(lines[i].find("\tfile\t") + 6));
    return out;
  }
};

}  // namespace

TEST_F(VariableCommandsTest, VarAndDefDeclare) {
  Write("START",
        "::START\n\n"
        "var %a,$b,!c,%a,&d\n"
        "def(N,5)\n"
        "def(T,\"文\")\n"
        "def(R,1.5)\n"
        "def(N,6)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[デバッグ] 変数 a が再宣言されました。",
                                               "[デバッグ] 変数dの宣言に不正な識別子が使用されています。",
                                               "[デバッグ] 定数 N が再宣言されているか、同じ名前の変数が存在します。"}));
  // A second var of the same name shows a box but still adds a record, whereas a second def is
  // refused and N keeps 5.
  EXPECT_EQ(Count("a"), 2);
  EXPECT_EQ(Var("b")->type, '$');
  EXPECT_EQ(Var("c")->type, '!');
  EXPECT_EQ(Var("d"), nullptr);
  EXPECT_EQ(Var("N")->type, '%');
  EXPECT_EQ(Var("N")->nValue, 5);
  EXPECT_EQ(Var("T")->text, plat::utf8_to_sjis("文"));
  EXPECT_EQ(Var("R")->fValue, 1.5f);
  EXPECT_EQ(SymFind(g_pConstList, "N"), nullptr) << "def declares variables";
}

TEST_F(VariableCommandsTest, ContainersKeepTheirElementsInOrder) {
  Write("START",
        "::START\n\n"
        "var $s,%i\n"
        "$s=\"x\"\n"
        "%i=9\n"
        "que(q,1)\n"
        "enque(q,2,$s,%i,1.5,NON)\n"
        "que(q,7)\n"
        "que(\"r\",%nope)\n"
        "que(z)\n"
        "enque(none,1)\n"
        "stack(st,%i)\n"
        "push(st,3,%nope,4)\n"
        "pool(pl,\"p\")\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "[デバッグ] キュー変数 q が再宣言されました。",
                         "[デバッグ] キュー変数 r の初期値を示す変数 nope は未定義です。",
                         "[デバッグ] キュー変数 none が宣言されていません。",
                         "[デバッグ] 変数 nope が宣言されていません。",
                     }));
  // The refused que(q,7) left no element behind. Variables were stored by value and type when
  // enque ran, and NON was stored as the integer 65523.
  EXPECT_EQ(Elements("q"), (std::vector<std::string>{"que:%1", "que:%2", "que:$x", "que:%9", "que:!1.500000",
                                                     "que:%65523"}));
  // An undefined initial value shows a box and makes no container; que(z) makes none either, but
  // without a box.
  EXPECT_EQ(Var("r"), nullptr);
  EXPECT_EQ(Var("z"), nullptr) << "no initial value, no container";
  // push takes its arguments from left to right and stops at the undefined one: 3 is already in, 4
  // is not added.
  EXPECT_EQ(Elements("st"), (std::vector<std::string>{"stack:%9", "stack:%3"}));
  EXPECT_EQ(Elements("pl"), (std::vector<std::string>{"pool:$p"}));
  EXPECT_EQ(Var("q")->type, '*');
}

TEST_F(VariableCommandsTest, DequeAndPopTakeTheEndsIntoReg) {
  Write("START",
        "::START\n\n"
        "que(q,1)\n"
        "enque(q,\"two\")\n"
        "deque(q)\n"
        "%dbg=1\n"
        "debug(%reg)\n"
        "deque(q)\n"
        "debug($reg)\n"
        "deque(q)\n"
        "debug($reg)\n"
        "stack(s,1)\n"
        "push(s,2,3)\n"
        "pop(s)\n"
        "debug(%reg)\n"
        "deque(nothing)\n");
  ASSERT_TRUE(Run());
  // deque takes from the head and pop from the tail. The third deque finds q empty and leaves reg
  // alone, so "two" shows twice.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{IntBox("reg", 1), "文字列変数 reg の値は two です。",
                                               "文字列変数 reg の値は two です。", IntBox("reg", 3),
                                               "[デバッグ] キュー変数 nothing が宣言されていません。"}));
  EXPECT_TRUE(Elements("q").empty()) << "the container stays, empty";
  EXPECT_NE(Var("q"), nullptr);
  EXPECT_EQ(Elements("s"), (std::vector<std::string>{"stack:%1", "stack:%2"}));
}

// A write puts the old value in reg, and the integer -1 as second argument asks for a read that
// writes no file. The steps build on each other: 3 is stored, writing 4 returns 3, and leaving the
// value out returns 4 and stores 0. The next read, through %minus, therefore gives 0.
TEST_F(VariableCommandsTest, GlobalReadsWritesAndCreates) {
  struct Step {
    const char* line;
    int32_t reg;
    bool written;
  } steps[] = {
      {"global(%flag,-1)", -1, false},
      {"global(%flag,3)", -1, true},
      {"global(%flag,4)", 3, true},
      {"global(%flag,-1)", 4, false},
      {"global(%flag)", 4, true},
      {"global(%flag,%minus)", 0, false},
      {"global(%flag,%nope)", 0, true},
  };
  // minus stays in the root context's variables, so the later G scripts can use it.
  Write("START", "::START\n\nvar %minus\n%minus=-1\n");
  ASSERT_TRUE(Run());
  for (const auto& s : steps) {
    // Restarted for each step, so the file lines belong to that step alone, and the box check
    // after the loop sees just the box of the last one.
    m_logStart = s_runner->LogLines().size();
    Write("G", std::string("::START\n\n") + s.line + "\n");
    ASSERT_TRUE(Run("G")) << s.line;
    const CSymbol* reg = Var("reg");
    ASSERT_EQ(reg->type, '%') << s.line;
    EXPECT_EQ(reg->nValue, s.reg) << s.line;
    EXPECT_EQ(!FileLines().empty(), s.written) << s.line;
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[デバッグ] globalコマンドの引数変数が存在しません。"});
  EXPECT_EQ(SymFind(g_pGlobalVarList, "flag")->nValue, 0);
}

TEST_F(VariableCommandsTest, GlobalTextsAndRealsAreStoredInGlobalDat) {
  Write("START",
        "::START\n\n"
        "global($who,\"名\")\n"
        "global(!rate,1.5)\n"
        "global(!rate,-1)\n"
        "global($who,\"次\")\n"
        "global(&bad,1)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[デバッグ] グローバル変数badの宣言に型識別子がありません。"});
  // The float literal -1 is a value to write, never the read form.
  EXPECT_EQ(SymFind(g_pGlobalVarList, "rate")->fValue, -1.0f);
  const CSymbol* reg = Var("reg");
  EXPECT_EQ(reg->type, '$');
  // reg holds the text that the second write replaced; the refused global(&bad,1) did not change
  // it.
  EXPECT_EQ(reg->text, plat::utf8_to_sjis("名"));
  // The list is built to bytes, emptied, loaded from the file and built again. Equal bytes show
  // that the file written by the commands holds texts and reals without loss.
  const auto bytes = BuildGlobalData();
  g_pGlobalVarList.Clear();
  LoadGlobalData();
  EXPECT_EQ(SymFind(g_pGlobalVarList, "who")->text, plat::utf8_to_sjis("次"));
  EXPECT_EQ(BuildGlobalData(), bytes);
}

TEST_F(VariableCommandsTest, DebugShowsNothingWhileDbgIsZero) {
  Write("START", "::START\n\ndebug(\"a\")\n%dbg=1\ndebug(\"b\")\ndebug(12)\ndebug(%none)\n");
  ASSERT_TRUE(Run());
  // The first debug ran before dbg was set and shows nothing. An undeclared variable gets a box of
  // its own.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"b", "12", "変数 none は宣言されていません。"}));
}

// A line that would take a container or the variable list past its limit shows a box and does
// nothing at all.
TEST_F(VariableCommandsTest, ContainersAndTheVariableListStopAtTheirLimits) {
  CSymbol* c = SymAppend("q", g_RootContext.m_pVars, '*');
  // Stops two short of the limit. enque(q,1,2,3) then needs one place too many and adds none of
  // its values, 4 and 5 fill the container exactly, and both 6 and 7 are refused.
  for (size_t i = 0; i + 2 < kMaxContainerElements; ++i) SymAppendInt("que", c->Nested(), 1);
  Write("START", "::START\n\nenque(q,1,2,3)\nenque(q,4,5)\nenque(q,6)\npush(q,7)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(c->Nested().Count(), kMaxContainerElements);
  EXPECT_EQ(c->Nested().Tail()->nValue, 5);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[スクリプトエラー] キュー変数 q の要素が多すぎます。",
                                               "[スクリプトエラー] キュー変数 q の要素が多すぎます。",
                                               "[スクリプトエラー] スタック変数 q の要素が多すぎます。"}));

  InitScriptEngine();
  m_logStart = s_runner->LogLines().size();
  while (g_RootContext.m_pVars.Count() + 1 < kMaxVarRecords) SymAppendInt("filler", g_RootContext.m_pVars, 0);
  // One place is left in the variable list. var %a,%b needs two and declares neither, def(N,1)
  // takes the last place, and the three lines after it fail, which makes four boxes.
  Write("START", "::START\n\nvar %a,%b\ndef(N,1)\nque(w,1)\nvar %b\ndef(M,2)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_RootContext.m_pVars.Count(), kMaxVarRecords);
  EXPECT_NE(Var("N"), nullptr);
  for (const char* absent : {"a", "b", "w", "M"}) EXPECT_EQ(Var(absent), nullptr) << absent;
  EXPECT_EQ(Boxes(), std::vector<std::string>(4, "[スクリプトエラー] 変数の数が多すぎます。"));
}
