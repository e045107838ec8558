/*
 * Runs QorMain from start to end on headless runners and judges it by the log left behind. A
 * "limit" entry means the run lasted until its virtual time was up; without one the program ended
 * by itself. The runner has to be installed before QorMain is called.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app_fixture.h"
#include "platform/window.h"

using qor_test::Events;
using qor_test::GameDir;
using qor_test::LogOf;

namespace {

// A backend whose window cannot be made.
class NoWindowRunner : public plat::headless::Runner {
 public:
  using Runner::Runner;
  // Refusing here makes startup fail at the window alone, with the rest of the headless platform
  // working.
  bool CreateNative(HWND, const plat::NativeWindowState&) override { return false; }
};

plat::headless::Config quick(uint32_t ms) {
  plat::headless::Config c;
  c.limit_ms = ms;
  return c;
}

}  // namespace

TEST(Startup, RunsUntilTheLimitWithTheCaptionAndTheSaveFolder) {
  GameDir game;
  plat::headless::Runner r(quick(2000));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(game.path / "save"));
  EXPECT_EQ(LogOf(r, "limit"), std::vector<std::string>{"2000"});
  EXPECT_TRUE(LogOf(r, "box").empty());
  EXPECT_EQ(g_App.m_nAppState, APP_STARTING);  // shutdown left a clean slate
}

TEST(Startup, FailuresShowTheirBoxAndEndStartup) {
  {
    GameDir game;
    NoWindowRunner r(quick(1000));
    r.Install();
    EXPECT_EQ(QorMain(), 0);
    EXPECT_EQ(LogOf(r, "box"), std::vector<std::string>{"QOR\tウィンドウの作成に失敗しました。\tok"});
    EXPECT_TRUE(LogOf(r, "limit").empty());
  }
  {
    GameDir game;
    plat::headless::Config c = quick(1000);
    // Eight bits give 256 colours, fewer than the 65536 the box asks for.
    c.desktop_bpp = 8;
    plat::headless::Runner r(c);
    r.Install();
    EXPECT_EQ(QorMain(), 0);
    EXPECT_EQ(LogOf(r, "box"), std::vector<std::string>{"中止\t65536色以上のカラーモードでお楽しみ下さい。\tok"});
  }
}

TEST(Startup, ASaveFolderThatCannotBeMadeIsReportedAndStartupGoesOn) {
  GameDir game;
  // A plain file takes the folder's name, so the folder cannot be created.
  game.Write("save", "a file where the folder should be");
  plat::headless::Runner r(quick(500));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  auto boxes = LogOf(r, "box");
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("が作成できません。"), std::string::npos);
  // Without the folder every saved file fails to be written, each with its own box.
  for (size_t i = 1; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].rfind("確認\t", 0), 0u) << boxes[i];
  EXPECT_EQ(LogOf(r, "limit").size(), 1u);
}

TEST(Startup, QuittingGoesThroughTheConfirmation) {
  struct Case {
    std::vector<std::string> input;
    bool ends_early;
  } cases[] = {
      {{"100 menu 113"}, true},
      {{"100 answer cancel", "100 menu 113"}, false},
      {{"100 close"}, true},
      {{"100 answer cancel", "100 close"}, false},
  };
  // Without an "answer" line the box counts as accepted, so the program ends early; "cancel" must
  // keep it running to the limit.
  for (const auto& c : cases) {
    GameDir game;
    plat::headless::Runner r(quick(3000));
    r.Schedule(Events(c.input));
    r.Install();
    EXPECT_EQ(QorMain(), 0);
    auto boxes = LogOf(r, "box");
    ASSERT_EQ(boxes.size(), 1u) << c.input.back();
    // The answer is the last field of the entry and differs between the cases, so it is cut off at
    // the last tab.
    EXPECT_EQ(boxes[0].substr(0, boxes[0].rfind('\t')), "確認\t終了してもよろしいですか？");
    EXPECT_EQ(LogOf(r, "limit").empty(), c.ends_early) << c.input.back();
  }
}
