// The system commands: results in reg, waits and modes, switches, system functions, the font,
// the backlog clear and the return to the title.
#include "app/core/scene_contract.h"
#include "app/core/screen_contract.h"
#include "scene/compose.h"
#include "scene/random.h"
#include "scene/scene_runner.h"
#include "scene/typewriter.h"
#include "script/read_data.h"
#include "script/system_data.h"
#include "script/text_line.h"
#include "script_fixture.h"

#include <set>

namespace {

// Runs short scripts on the ScriptTest fixture and reads back what they leave in reg, in the
// engine's globals and in the runner's log. The message mode and the pending wait are globals that
// outlive a test, so they are put back here.
class SystemCommandsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The backtitle test expects its two data files under save.
    std::filesystem::create_directories(m_dir / "save");
    g_nMsgMode = MSG_NORMAL;
  }
  void TearDown() override {
    g_nMsgMode = MSG_NORMAL;
    g_nPendState = 0;
    ScriptTest::TearDown();
  }
  // Runs one line of script and returns "reg" as text.
  std::string Reg(const std::string& line) {
    // Each call overwrites script L, so one test can run many lines in turn. Variables survive
    // from one run to the next, so a command that stores nothing shows the reg of an earlier line.
    Write("L", "::START\n\n" + line + "\n");
    Run("L");
    const CSymbol* r = SymFind(g_RootContext.m_pVars, "reg");
    if (!r) return "?";
    // The type mark stays in front, so the integer 12 (%12) cannot be mistaken for a text.
    if (r->type == '%') return "%" + std::to_string(r->nValue);
    if (r->type == '$') return "$" + plat::sjis_to_utf8(r->text);
    return std::string(1, r->type);
  }
  // Returns what follows the kind in the log lines from m_logStart on. With kind "screen", a line
  // whose fields after the first are screen, stigma and 0 gives "stigma\t0".
  std::vector<std::string> LogSince(const std::string& kind) {
    std::vector<std::string> out;
    auto lines = s_runner->LogLines();
    for (size_t i = m_logStart; i < lines.size(); ++i) {
      // Drops the first field. A line without a tab is kept whole, because npos + 1 wraps to 0.
      const std::string rest = lines[i].substr(lines[i].find('\t') + 1);
      if (rest.rfind(kind + "\t", 0) == 0) out.push_back(rest.substr(kind.size() + 1));
    }
    return out;
  }
};

}  // namespace

// max and min store the zero-based position of the winning argument, not its value, and the first
// of equals wins: max(3,7,7,1) gives 1. In max(1.5,2) the bits of 1.5 read as the integer
// 1069547520, which beats 2, so the result is 0. num gives 0 for an argument that is not text, and
// str gives a full-width zero for one that is not a number.
TEST_F(SystemCommandsTest, ResultCommandsStoreTheirResultInReg) {
  struct Case {
    const char* line;
    const char* reg;
  } cases[] = {
      {"max(3,7,7,1)", "%1"},
      {"min(5,2,2)", "%1"},
      {"max()", "%0"},
      {"min(-1,-5,3)", "%1"},
      {"max(1.5,2)", "%0"},  // a float by its bit pattern
      {"num(\"１２\")", "%12"},
      {"num(\"0x1F\")", "%31"},
      {"num(\"0X1f\")", "%31"},
      {"num(\"~0\")", "%-1"},
      {"num(\"-7\")", "%-7"},
      {"num(\"12ab\")", "%12"},
      {"num(\"99999999999\")", "%2147483647"},
      {"num(5)", "%0"},
      {"str(12)", "$１２"},
      {"str(-3)", "$－３"},
      {"str(\"x\")", "$０"},
      {"rand(0)", "%0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Reg(c.line), c.reg) << c.line;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SystemCommandsTest, RandDrawsFromTheOneGeneratorWithoutReseeding) {
  // The same seed is set twice: the first pass records the draws, the second lets the script take
  // the same ones.
  EngineSrand(1234);
  std::vector<int32_t> expected;
  for (int i = 0; i < 6; ++i) expected.push_back(EngineRand());
  EngineSrand(1234);
  // Each rand takes one draw, so the four commands use expected[0] to expected[3]. dbg must be set
  // first or debug would show no boxes.
  Write("L", "::START\n\n%dbg=1\nrand(6)\ndebug(%reg)\nrand(6)\ndebug(%reg)\nrand(-3)\ndebug(%reg)\nrand(32768)\ndebug(%reg)\n");
  ASSERT_TRUE(Run("L"));
  // A negative bound acts like its absolute value, since the sign of a C++ remainder comes from
  // the dividend: rand(-3) is the third draw modulo 3. rand(32768) hands the draw on unchanged.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{IntBox("reg", expected[0] % 6), IntBox("reg", expected[1] % 6),
                                               IntBox("reg", expected[2] % 3), IntBox("reg", expected[3])}));
  // Calls within one tick do not repeat themselves.
  std::set<int32_t> seen;
  for (int i = 0; i < 20; ++i) seen.insert(EngineRand());
  // Twenty draws may collide now and then, so a few repeats are allowed.
  EXPECT_GT(seen.size(), 15u);
  // Moves the start of the log window past the four boxes above, so that the next check sees just
  // the box of the bad argument.
  m_logStart = s_runner->LogLines().size();
  EXPECT_EQ(Reg("rand(\"5\")"), "%" + std::to_string(expected[3])) << "reg is left as it was";
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[デバッグ] randコマンドの引数が不正です。"});
}

TEST_F(SystemCommandsTest, PauseWaitsOnlyOutsideTheSkipModesAndWaitAlways) {
  for (int32_t mode : {0, 1, 2, 4, 8}) {
    g_nMsgMode = mode;
    g_nPendState = 0;
    Write("L", "::START\n\npause\n");
    Run("L");
    // Modes 0 and 1 wait for a click; in 2, 4 and 8 pause leaves nothing pending.
    EXPECT_EQ(g_nPendState, mode <= 1 ? PND_CLICK : 0u) << mode;
    // Run leaves the wait pending, so it is cleared before the next script starts.
    g_nPendState = 0;
    Write("L", "::START\n\nwait(250)\n");
    Run("L");
    EXPECT_EQ(g_nPendState, PND_TIMER) << mode;
    EXPECT_EQ(g_dwWaitDuration, 250u);
  }
  g_nPendState = 0;
  Write("L", "::START\n\nwait(-5)\n");
  Run("L");
  EXPECT_EQ(g_dwWaitDuration, 0u) << "a negative length waits for nothing";
  EXPECT_EQ(s_qor->m_bRepeatStep, 0) << "wait ends the frame's run of lines";
}

TEST_F(SystemCommandsTest, SwitchesAndModes) {
  // The expected values are the state after the whole script. Under mode(1) both enable commands
  // leave their switches at 0, while mode itself does not touch the message mode.
  struct Case {
    const char* lines;
    int32_t save, load, msg, script_mode;
  } cases[] = {
      {"saveenable\nloadenable", 1, 1, 1, 0},
      {"saveenable\nloadenable\nsavedisable", 0, 1, 1, 0},
      {"mode(1)\nsaveenable\nloadenable", 0, 0, 1, 1},
      {"skipdisable", 0, 0, 0, 0},
      {"skipdisable\nskipenable", 0, 0, 1, 0},
      {"mode(2)", 0, 0, 1, 2},
  };
  for (const auto& c : cases) {
    // The commands change globals, so each case starts from the same state. The message mode
    // starts at 1 to make skipdisable visible as a 0.
    s_qor->m_bSaveEnabled = s_qor->m_bLoadEnabled = 0;
    g_nScriptMode = 0;
    g_nMsgMode = 1;
    Write("L", std::string("::START\n\n") + c.lines + "\n");
    ASSERT_TRUE(Run("L"));
    EXPECT_EQ(s_qor->m_bSaveEnabled, c.save) << c.lines;
    EXPECT_EQ(s_qor->m_bLoadEnabled, c.load) << c.lines;
    EXPECT_EQ(g_nMsgMode, c.msg) << c.lines;
    EXPECT_EQ(g_nScriptMode, c.script_mode) << c.lines;
  }
  for (int32_t f : {0, 5, -1}) {
    Write("L", "::START\n\nreadal(" + std::to_string(f) + ")\n");
    Run("L");
    // The argument is stored as a plain flag, so 5 and -1 both become 1.
    EXPECT_EQ(s_qor->m_bReadal, f != 0 ? 1 : 0);
  }
}

// The first argument picks the screen. For 10 the second one is passed on as 0 or 1, and other
// values such as 5 and -1 become 2.
TEST_F(SystemCommandsTest, FloatOpensTheScreensItNames) {
  struct Case {
    const char* args;
    std::vector<std::string> screens;
  } cases[] = {
      {"1", {"save"}},   {"2", {"load"}},     {"3", {"cg"}},         {"4", {"scene"}},     {"5", {"music"}},
      {"6", {"ending"}}, {"9", {"config"}},   {"10,0", {"stigma\t0"}}, {"10,1", {"stigma\t1"}},
      {"10,5", {"stigma\t2"}}, {"10,-1", {"stigma\t2"}}, {"11", {}}, {"99", {}}, {"7", {}}, {"8", {}},
  };
  for (const auto& c : cases) {
    m_logStart = s_runner->LogLines().size();
    // With both switches off, 7 and 8 do nothing, yet 1 and 2 still open the save and load
    // screens.
    s_qor->m_bSaveEnabled = s_qor->m_bLoadEnabled = 0;
    Write("L", std::string("::START\n\nfloat(") + c.args + ")\n");
    ASSERT_TRUE(Run("L"));
    EXPECT_EQ(LogSince("screen"), c.screens) << c.args;
  }
  // With saving and loading allowed, 7 is the shell's quick save and 8 the quick load, which
  // finds no quick-save slot here: neither is a screen.
  m_logStart = s_runner->LogLines().size();
  s_qor->m_bSaveEnabled = s_qor->m_bLoadEnabled = 1;
  // A lambda can become a plain function pointer only without captures, and a static local can be
  // used without capturing it.
  static int quick_saves;
  quick_saves = 0;
  // The hook is global, so the shell's own function is kept and put back after the run.
  const ScreenRunFn shell_quick_save = g_pfnQuickSave;
  g_pfnQuickSave = [] { return ++quick_saves; };
  Write("L", "::START\n\nfloat(7)\nfloat(8)\n");
  ASSERT_TRUE(Run("L"));
  g_pfnQuickSave = shell_quick_save;
  EXPECT_EQ(quick_saves, 1);
  EXPECT_TRUE(LogSince("screen").empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SystemCommandsTest, FloatOpensOnlyWebAddressesAndFilesOfTheGame) {
  std::ofstream(m_dir / "Readme.txt") << "x";
  // The file was just created directly on disk; the cached paths are dropped so that the lookup
  // can find it.
  plat::invalidate_path_cache();
  struct Case {
    const char* target;
    bool opened;
  } cases[] = {
      {"https://example.com/a", true}, {"http://example.com", true}, {"readme.TXT", true},
      {"../x", false},                 {"/etc/passwd", false},       {"C:\\x", false},
      {"..\\..\\x", false},            {"file:x", false},            {"javascript:x", false},
      {"ftp://example.com", false},    {"missing.txt", false},
  };
  for (const auto& c : cases) {
    m_logStart = s_runner->LogLines().size();
    Write("L", std::string("::START\n\nfloat(12,\"") + c.target + "\")\n");
    ASSERT_TRUE(Run("L"));
    const auto opens = LogSince("open");
    // Each target ends in exactly one of two ways: one open entry in the log and no box, or no
    // open entry and one box.
    EXPECT_EQ(opens.size(), c.opened ? 1u : 0u) << c.target;
    EXPECT_EQ(Boxes().size(), c.opened ? 0u : 1u) << c.target;
    if (!c.opened && !Boxes().empty()) {
      EXPECT_EQ(Boxes()[0].rfind("[デバッグ]", 0), 0u) << c.target;
    }
  }
  m_logStart = s_runner->LogLines().size();
  Write("L", "::START\n\nfloat(12,\"readme.txt\")\n");
  ASSERT_TRUE(Run("L"));
  // The name matches without regard to case, and the opener gets the full path with the spelling
  // on disk, Readme.txt rather than readme.txt.
  EXPECT_EQ(LogSince("open"), std::vector<std::string>{(m_dir / "Readme.txt").string()});
}

// A link in the game folder may point anywhere: the opener gets the real place, and only inside.
TEST_F(SystemCommandsTest, FloatOpensALinkedFileOnlyWhereItReallyLies) {
  // A sibling folder whose path begins with the same characters as the game folder's, so comparing
  // the paths as bare text prefixes would wrongly count it as inside.
  const std::filesystem::path outside = m_dir.string() + "_outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "page.html") << "x";
  std::ofstream(m_dir / "manual.html") << "x";
  std::filesystem::create_symlink(outside / "page.html", m_dir / "leak.html");
  std::filesystem::create_symlink(m_dir / "manual.html", m_dir / "help.html");
  plat::invalidate_path_cache();
  Write("L", "::START\n\nfloat(12,\"leak.html\")\nfloat(12,\"help.html\")\n");
  ASSERT_TRUE(Run("L"));
  EXPECT_EQ(LogSince("open"), std::vector<std::string>{std::filesystem::canonical(m_dir / "manual.html").string()});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[デバッグ] leak.html"});
  // This folder lies beside m_dir, not in it, so the test removes it itself.
  std::filesystem::remove_all(outside);
}

TEST_F(SystemCommandsTest, FntChangesTheFontOnlyWhenSomethingDiffers) {
  g_nFontSize = 20;
  g_crText = 0xFFFFFF;
  g_crOutline = 0;
  Write("L", "::START\n\nfnt(24,0xFF0000,2,0x123456)\n");
  ASSERT_TRUE(Run("L"));
  EXPECT_EQ(g_nFontSize, 24);
  EXPECT_EQ(g_nFontWidth, 24);
  EXPECT_EQ(g_crText, 0xFF0000u);
  // The outline width goes into the top byte above the colour: 2 and 0x123456 make 0x02123456.
  EXPECT_EQ(g_crOutline, 0x02123456u);
  Write("L", "::START\n\nfnt(28,0xFF0000,0,0x999999)\n");
  ASSERT_TRUE(Run("L"));
  EXPECT_EQ(g_nFontSize, 28);
  EXPECT_EQ(g_crOutline, 0x02123456u) << "width 0 keeps the outline";
}

TEST_F(SystemCommandsTest, ClrBacklogEmptiesTheBacklogAndThePage) {
  SymAppend("a", g_pLogList, '@');
  SymAppend("b", g_pLogList, '@');
  g_nLogLine = 3;
  g_nLogCount = 2;
  g_pszPageText = "page";
  Write("L", "::START\n\nclrbacklog\n");
  ASSERT_TRUE(Run("L"));
  EXPECT_TRUE(g_pLogList.Empty());
  EXPECT_EQ(g_nLogLine, 0);
  EXPECT_EQ(g_nLogCount, 0);
  EXPECT_TRUE(g_pszPageText.empty());
}

TEST_F(SystemCommandsTest, BackTitleLoadsTheTitleScriptAndWritesTheReadMarks) {
  Write("TITLE", "::START\n\n%dbg=1\ndebug(\"title\")\n");
  // backtitle runs inside a jsb call, so the single top record expected below shows that the call
  // stack was cut back as well.
  Write("START", "::START\n\n^jsb(SUB)\n:SUB\nbacktitle\n");
  SymAppend("entry", g_pLogList, '@');
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_nPendState, PND_MOVIE) << "the movie wait holds until the scene is reset";
  EXPECT_EQ(g_RootContext.m_szFile, "TITLE");
  EXPECT_EQ(g_szLabel, "START");
  EXPECT_TRUE(g_pLogList.Empty());
  EXPECT_EQ(g_pfnSceneStep, &SceneResetCallback);
  ASSERT_EQ(g_RootContext.m_pCallStack.Count(), 1u);
  EXPECT_EQ(g_RootContext.m_pCallStack.Head()->name, "top");
  // The read marks, then Mode01 mirrored into the globals.
  EXPECT_EQ(LogSince("file"), (std::vector<std::string>{"save/readal.dat\t" + std::to_string(BuildReadData().size()),
                                                        "save/global.dat\t20"}));
  // The reset callback lets the title script run.
  g_pfnSceneStep();
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(g_pfnSceneStep, &SceneFrameCallback);
  // The title script is loaded by backtitle but runs only in these steps, after the reset callback
  // has cleared the movie wait.
  ASSERT_TRUE(Steps());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"title"});
  // The scene hook is global and would otherwise stay set for the next test.
  g_pfnSceneStep = nullptr;
}
