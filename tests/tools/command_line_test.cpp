// The command lines of the five programs: the usage on request, and a wrong argument, a file for
// a game folder, a log or dump folder that cannot be written refused before anything runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/tools/process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Work = qor_test::ScratchGame;

// Holds what one finished run left behind; the streams are kept apart because the tests check
// which of the two a message went to.
struct Outcome {
  // No real end gives -1: Wait returns an exit status of 0 or more, or 128 plus the signal.
  int status = -1;
  std::string out, err;
};

// Runs the program to its end and reads both streams before returning. Every run in the same
// scratch folder truncates the same stdout.txt and stderr.txt, so the texts are copied into the
// Outcome. A program still running after 60 seconds fails the test, keeps status -1 and is killed
// when p is destroyed.
Outcome run(const Work& w, const std::string& prog, const std::vector<std::string>& args) {
  qor_test::Process p(prog, args, w.Env(), w.path);
  Outcome r;
  EXPECT_TRUE(p.Started()) << prog;
  auto s = p.Wait(60s);
  EXPECT_TRUE(s.has_value()) << prog << " did not end";
  r.status = s.value_or(-1);
  r.out = p.Out();
  r.err = p.Err();
  return r;
}

// Each name serves twice: as the executable's file name and as the word expected after "usage: ".
const char* const kPrograms[] = {"qor", "qor-headless", "vkp", "qor-img", "mkdemo"};

}  // namespace

TEST(CommandLine, HelpPrintsTheUsageAndEndsWithZero) {
  Work w;
  for (const char* prog : kPrograms) {
    for (const char* flag : {"--help", "-h"}) {
      Outcome r = run(w, prog, {flag});
      EXPECT_EQ(r.status, 0) << prog << " " << flag;
      EXPECT_EQ(r.out.rfind("usage: " + std::string(prog), 0), 0u) << prog << " " << flag << ": " << r.out;
      EXPECT_TRUE(r.err.empty()) << prog << " " << flag << ": " << r.err;
    }
  }
}

TEST(CommandLine, AWrongArgumentPrintsTheUsageOnStderrAndEndsWithTwo) {
  Work w;
  // A valid game folder, so that in the cases using it only the extra or unknown argument can be
  // the reason for refusal.
  const std::string game = w.GameDir();
  struct Case {
    const char* prog;
    std::vector<std::string> args;
  } cases[] = {
      {"qor", {"--frobnicate"}},
      {"qor", {game, game}},
      {"qor-headless", {"--frobnicate", game}},
      {"qor-headless", {"--ms"}},
      {"qor-headless", {}},
      {"vkp", {"--frobnicate"}},
      {"vkp", {}},
      {"vkp", {"list"}},
      {"qor-img", {"--frobnicate", "a.abm"}},
      {"qor-img", {}},
      {"mkdemo", {"--frobnicate"}},
      {"mkdemo", {game}},
  };
  for (const auto& c : cases) {
    Outcome r = run(w, c.prog, c.args);
    EXPECT_EQ(r.status, 2) << c.prog << " " << (c.args.empty() ? "" : c.args[0]);
    EXPECT_NE(r.err.find("usage: " + std::string(c.prog)), std::string::npos) << c.prog << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.prog << ": " << r.out;
  }
}

TEST(CommandLine, AFileForAGameFolderIsRefusedBeforeAnythingStarts) {
  Work w;
  // The scratch game's own script: it exists but is a regular file, unlike the second path, which
  // does not exist at all.
  const std::string file = (fs::path(w.GameDir()) / "txt" / "START.TXT").string();
  const std::string missing = (w.path / "nothing").string();
  struct Case {
    const char* prog;
    std::string dir;
    int status;
    const char* says;
  } cases[] = {
      {"qor", file, 1, "not a folder"},
      {"qor", missing, 1, "no such folder"},
      {"qor-headless", file, 2, "not a folder"},
      {"qor-headless", missing, 2, "no such folder"},
  };
  for (const auto& c : cases) {
    Outcome r = run(w, c.prog, {c.dir});
    EXPECT_EQ(r.status, c.status) << c.prog << " " << c.dir;
    EXPECT_NE(r.err.find(c.dir + ": " + c.says), std::string::npos) << c.prog << ": " << r.err;
    // No box was shown: nothing of the engine ran.
    EXPECT_EQ(r.err.find("QOR"), std::string::npos) << r.err;
    // The scratch game is made with only a txt folder, so a save folder could come only from a
    // program that went on to run.
    EXPECT_FALSE(fs::exists(w.path / "game" / "save")) << c.prog;
  }
}

TEST(CommandLine, HeadlessRefusesALogItCannotWriteAndMakesItsDumpFolder) {
  Work w;
  const std::string game = w.GameDir();
  const fs::path input = w.path / "dump.input";
  // The temporary stream is closed at the end of the statement, so the line is on disk before a
  // program reads it. Its word "first" names the picture expected in the last run.
  std::ofstream(input) << "100 dump first display\n";
  // A regular file where a parent folder is needed: no folder can be made beneath it, whatever the
  // user's permissions.
  std::ofstream(w.path / "plain") << "x";

  Outcome bad_log = run(w, "qor-headless", {"--ms", "500", "--log", (w.path / "no" / "such" / "x.log").string(), game});
  EXPECT_EQ(bad_log.status, 1);
  EXPECT_NE(bad_log.err.find("cannot write the log"), std::string::npos) << bad_log.err;
  // All three runs share one game folder, so the refused ones come first: a save folder left by a
  // completed run would spoil this check.
  EXPECT_FALSE(fs::exists(w.path / "game" / "save")) << "the run started all the same";

  Outcome bad_dir = run(w, "qor-headless", {"--ms", "500", "--input", input.string(), "--dump-dir",
                                        (w.path / "plain" / "dumps").string(), game});
  EXPECT_EQ(bad_dir.status, 1);
  EXPECT_NE(bad_dir.err.find("plain"), std::string::npos) << bad_dir.err;
  EXPECT_FALSE(fs::exists(w.path / "game" / "save")) << "the run started all the same";

  // Neither level exists yet, so the program has to make both new and dumps.
  const fs::path dumps = w.path / "new" / "dumps";
  Outcome made = run(w, "qor-headless", {"--ms", "500", "--input", input.string(), "--dump-dir", dumps.string(), game});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::exists(dumps / "first.png"));
}
