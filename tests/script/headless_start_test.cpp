// qor-headless as a user runs it on a game folder that holds only txt/START.TXT.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../app/app_fixture.h"
#include "platform/cp932.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the same environment.
extern char** environ;

TEST(HeadlessStart, AGameOfOnlyStartRunsItAndEndsThroughTheClosePath) {
  qor_test::GameDir game;
  std::string script;
  // The conversion comes first and works byte by byte afterwards; a line feed cannot be the second
  // byte of a Shift-JIS character, so no character is split.
  for (char c : plat::utf8_to_sjis("::START\n\ntitle(\"体験\")\nwait(500)\nglobal(%cg01,1)\nexit\n")) {
    if (c == '\n') script += "\r\n";
    else script += c;
  }
  game.Write("txt/START.TXT", script);
  const std::string headless = std::string(QOR_BIN_DIR) + "/qor-headless";
  const std::string log = (game.path / "run.log").string();
  std::vector<std::string> args = {headless, "--ms", "10000", "--log", log, game.path.string()};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn. The
  // list has to end in a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::stringstream ss;
  ss << std::ifstream(log).rdbuf();
  const std::string text = ss.str();
  EXPECT_NE(text.find("\tcaption\t体験\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tfile\tsave/global.dat\t36\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tbox\t確認\t終了してもよろしいですか？\tok\n"), std::string::npos) << text;
  // The run must end through the script's exit and the confirmed box, not by reaching the 10,000
  // ms given above.
  EXPECT_EQ(text.find("\tlimit\t"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::is_directory(game.path / "save"));
}
