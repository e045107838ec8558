// Scripts that loop without a waiting line, run by qor-headless as a separate process under a
// limit on its memory and its time: each must end within both, with the boxes and files it may
// make bounded by the frames it ran.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/script/limited_run.h"
#include "platform/cp932.h"

namespace fs = std::filesystem;

namespace {

const std::string kHeadless = std::string(QOR_BIN_DIR) + "/qor-headless";
// The sanitized build keeps freed blocks for a while and maps its shadow: well under this when
// bounded, far past it within a virtual second when not.
constexpr uint64_t kMemoryLimitMb = 1024;
constexpr uint32_t kTimeLimitMs = 60000;

struct Runaway {
  const char* name;
  uint32_t ms;            // virtual time of the run
  std::string body;       // the lines after "::START" and its empty line (UTF-8, '\n')
  const char* box;        // a box the run must show, or empty
  int max_global_writes;  // -1: not counted
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int CountLines(const std::string& log, const std::string& kind) {
  int n = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t t = line.find('\t');
    if (t != std::string::npos && line.compare(t + 1, kind.size(), kind) == 0) ++n;
  }
  return n;
}

void PrintTo(const Runaway& r, std::ostream* os) { *os << r.name; }

class RunawayTest : public ::testing::TestWithParam<Runaway> {};

TEST_P(RunawayTest, EndsWithinItsLimits) {
  const Runaway& c = GetParam();
  char tmpl[] = "/tmp/qor-runaway-XXXXXX";
  const fs::path game = mkdtemp(tmpl);
  fs::create_directories(game / "txt");
  std::string script;
  for (char ch : plat::utf8_to_sjis(std::string("::START\n\n") + c.body + "::END\n")) script += ch == '\n' ? "\r\n" : std::string(1, ch);
  std::ofstream(game / "txt" / "START.TXT", std::ios::binary) << script;
  const fs::path log = game / "run.log";
  const auto r = qor_fuzz::run_limited({kHeadless, "--ms", std::to_string(c.ms), "--log", log.string(), game.string()},
                                       kMemoryLimitMb, kTimeLimitMs, (game / "stderr.txt").string());
  EXPECT_TRUE(r.Clean()) << r.Describe();
  EXPECT_FALSE(qor_fuzz::has_sanitizer_report(r.stderr_text)) << r.stderr_text;
  const std::string text = Slurp(log);
    // A box ends the frame's run of steps, and a frame takes at least a virtual millisecond.
  EXPECT_LE(CountLines(text, "box"), int(c.ms) + 5);
  if (*c.box) {
    EXPECT_NE(text.find(c.box), std::string::npos) << text.substr(0, 2000);
  }
  if (c.max_global_writes >= 0) {
    EXPECT_LE(CountLines(text, "file\tsave/global.dat"), c.max_global_writes);
    // The loop ran at full speed all along, and its last value reached the file at the end.
    const std::string dat = Slurp(game / "save" / "global.dat");
    ASSERT_GE(dat.size(), 12u);
    uint32_t last = 0;
    std::memcpy(&last, dat.data() + dat.size() - 8, 4);
    EXPECT_GT(last, 30000u);
  }
  fs::remove_all(game);
}

std::string Repeat(const std::string& line, int n) {
  std::string s;
  while (n-- > 0) s += line;
  return s;
}

const Runaway kRunaways[] = {
    {"jsb", 300, ":l\n^jsb(l)\n", "^jsb の呼び出しが深すぎます。", -1},
    {"gsb_here", 300, "::L\n^gsb(.L)\n", "^gsb の呼び出しが深すぎます。", -1},
    {"gsb_reloading", 300, "::L\n^gsb(START.L)\n", "^gsb の呼び出しが深すぎます。", -1},
    // Every call and every return loads the whole script again.
    {"gsb_ret_reloading", 100, ":l\n^gsb(START.R)\n^jp(l)\n::R\n^ret\n" + Repeat("%v=1+2+3\n", 400), "", -1},
    {"enque", 300, "que(q,1)\n:l\nenque(q,1,2,3,4,5,6,7,8)\n^jp(l)\n", "キュー変数 q の要素が多すぎます。", -1},
    {"var", 300, ":l\nvar %a\n^jp(l)\n", "変数 a が再宣言されました。", -1},
    {"box", 300, "%dbg=1\n:l\ndebug(\"x\")\n^jp(l)\n", "x", -1},
    {"text_doubled", 100, "var $a\n$a=\"abcdefgh\"\n:l\n$a=$a+$a\n^jp(l)\n", "", -1},
    // One write a pump pass at most, one at start-up and one at teardown besides.
    {"global", 100, "var %n\n:l\n%n+=1\nglobal(%g,%n)\n^jp(l)\n", "", 100 + 4},
};

INSTANTIATE_TEST_SUITE_P(Scripts, RunawayTest, ::testing::ValuesIn(kRunaways),
                         [](const ::testing::TestParamInfo<Runaway>& i) { return std::string(i.param.name); });

}  // namespace
