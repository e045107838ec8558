/*
 * Runs the whole program once per answer to the confirmation box and reads from the log whether
 * the title script ran.
 */
#include <gtest/gtest.h>

#include "app/app_init.h"
#include "app_fixture.h"
#include "platform/cp932.h"

using qor_test::Events;
using qor_test::LogOf;

TEST(ReturnToTitle, MenuCommandAsksFirstAndThenRunsTheTitleScript) {
  struct Case {
    const char* answer;
    bool titled;
  } cases[] = {{"cancel", false}, {"ok", true}};
  for (const auto& c : cases) {
    qor_test::GameDir game;
    // This wait outlasts the 2000 ms run, so the title caption can come only from the menu
    // command.
    game.Write("txt/START.TXT", "::START\r\n\r\nwait(100000)\r\n");
    game.Write("txt/TITLE.TXT", plat::utf8_to_sjis("::START\r\n\r\ntitle(\"タイトル\")\r\nwait(100000)\r\n"));
    plat::headless::Config cfg;
    cfg.limit_ms = 2000;
    plat::headless::Runner r(cfg);
    // The answer is listed before the command of the same millisecond, so it is ready when the box
    // opens.
    r.Schedule(Events({std::string("100 answer ") + c.answer, "100 menu 112"}));
    r.Install();
    EXPECT_EQ(QorMain(), 0);
    auto boxes = LogOf(r, "box");
    ASSERT_EQ(boxes.size(), 1u) << c.answer;
    EXPECT_EQ(boxes[0], std::string("確認\tタイトルに戻ります。よろしいですか？\t") + c.answer);
    auto captions = LogOf(r, "caption");
    bool titled = false;
    for (auto& cap : captions) titled |= cap == "タイトル";
    EXPECT_EQ(titled, c.titled) << c.answer;
  }
}
