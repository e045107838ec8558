// The game program as a Linux user runs it, on SDL's dummy video driver: signals end it as a
// confirmed quit does, one copy runs per user and a second says why it ends, and without a display
// it says so instead of running unseen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "tests/tools/process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A game that waits for a click that never comes.
struct Game : qor_test::ScratchGame {
  Game() : ScratchGame("::START\r\nwait(100000000)\r\n") {}
};

// Started once its saved files are there: the settings are read (and made) before the loop runs.
bool started(const Game& g) {
  return qor_test::eventually([&] { return fs::exists(g.Save("system.dat")) && fs::exists(g.Save("readal.dat")); }, 30s);
}

}  // namespace

TEST(QorProcess, SignalsEndItAsAConfirmedQuitWithoutAsking) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Game g;
    qor_test::Process qor("qor", {g.GameDir()}, g.Env(), g.path);
    ASSERT_TRUE(qor.Started());
    ASSERT_TRUE(started(g)) << qor.Err();
    // Written again on the way out, as after a confirmed quit.
    fs::remove(g.Save("system.dat"));
    fs::remove(g.Save("readal.dat"));
    auto t0 = std::chrono::steady_clock::now();
    qor.Signal(sig);
    auto status = qor.Wait(5s);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_TRUE(status.has_value()) << "signal " << sig << ": still running";
    EXPECT_EQ(*status, 0) << "signal " << sig << ": " << qor.Err();
    EXPECT_LT(took.count(), 2000) << "signal " << sig;
    EXPECT_TRUE(fs::exists(g.Save("system.dat"))) << "signal " << sig;
    EXPECT_TRUE(fs::exists(g.Save("readal.dat"))) << "signal " << sig;
    // No question was put to anyone, and the lock went with the program.
    EXPECT_EQ(qor.Err().find("終了してもよろしいですか"), std::string::npos) << qor.Err();
    EXPECT_TRUE(fs::is_empty(g.path / "run"));
  }
}

TEST(QorProcess, ASecondCopyOfTheSameUserSaysWhyItEnds) {
  Game g;
  fs::create_directories(g.path / "other");
  qor_test::Process first("qor", {g.GameDir()}, g.Env(), g.path);
  ASSERT_TRUE(started(g)) << first.Err();

  fs::create_directories(g.path / "second");
  qor_test::Process second("qor", {g.GameDir()}, g.Env(), g.path / "second");
  auto status = second.Wait(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  const std::string err = second.Err();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("another copy is already running"), std::string::npos) << err;

  // Another user's copy (another runtime folder) runs beside it.
  fs::create_directories(g.path / "third");
  qor_test::Process other("qor", {g.GameDir()}, g.Env(g.path / "other"), g.path / "third");
  EXPECT_FALSE(other.Wait(1500ms).has_value()) << "it ended: " << other.Err();
  EXPECT_FALSE(fs::is_empty(g.path / "other"));

  first.Signal(SIGTERM);
  other.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(5s), 0);
  EXPECT_EQ(other.Wait(5s), 0);
}

TEST(QorProcess, WithoutADisplayItSaysSoAndEnds) {
  // A console with a screen of its own is a display: nothing to check there.
  if (fs::exists("/dev/dri/card0")) GTEST_SKIP() << "this machine has a DRM device";
  Game g;
  qor_test::Process qor("qor", {g.GameDir()},
                        {{"XDG_RUNTIME_DIR", (g.path / "run").string()},
                         {"SDL_VIDEODRIVER", ""},
                         {"DISPLAY", ""},
                         {"WAYLAND_DISPLAY", ""},
                         {"SDL_AUDIODRIVER", "dummy"}},
                        g.path);
  auto status = qor.Wait(10s);
  ASSERT_TRUE(status.has_value()) << "it runs on with nothing to show";
  EXPECT_NE(*status, 0);
  EXPECT_EQ(qor.Err().rfind("qor: cannot open a window: ", 0), 0u) << qor.Err();
  EXPECT_FALSE(fs::exists(g.path / "game" / "save"));
}
