// Effects, weather and sequence switches played by the whole program on the virtual clock: when
// the script goes on, what the skip key does, and that a scene with nothing moving presents
// nothing.
#include <gtest/gtest.h>

#include "../app/app_fixture.h"
#include "app/app_init.h"
#include "platform/cp932.h"
#include "tests/scene/sprite_fixture.h"

namespace {

struct Played {
  std::vector<uint32_t> titles;  // the times of the captions the script set
  int presents = 0;
};

// The demo's kind of scene: a background, a character, a frame set of nine frames in two
// sequences, then the lines.
Played Play(const std::string& lines, const std::vector<std::string>& input = {}, uint32_t limit = 6000) {
  qor_test::GameDir game;
  auto put = [&](const std::string& name, const Bytes& b) { game.Write("grp/" + name, std::string(b.begin(), b.end())); };
  put("bg01.abm", WriteAbm24(1280, 720, SceneTest::Solid(1280, 720, 90, 60, 30, 255), true));
  put("red.abm", WriteAbm32(100, 100, SceneTest::Solid(100, 100, 0, 0, 250, 255)));
  std::vector<AbmFrame> frames(10);
  for (size_t i = 0; i < frames.size(); ++i) frames[i].bgra = SceneTest::Solid(64, 32, uint8_t(i * 20), 0, 200, 255);
  // Sequence 0 shows frames 0 to 8; sequence 1 starts at 7; sequence 2 at 9, never shown by 0.
  put("anim.abm", WriteAbmFrames(1, 64, 32, 3, frames,
                                 {{0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {0, 0, {7, 8}}, {0, 0, {9}}}));
  game.Write("txt/START.TXT",
             plat::utf8_to_sjis("::START\r\n\r\nspr(4)\r\nbgon(\"bg01\",0,0)\r\nchon(1,\"red\",100,200,0,0)\r\nud(0)\r\n" +
                                lines + "::END\r\n"));
  plat::headless::Config c;
  c.limit_ms = limit;
  plat::headless::Runner r(c);
  r.Schedule(qor_test::Events(input));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  EXPECT_TRUE(qor_test::LogOf(r, "box").empty());
  return {qor_test::LogTimes(r, "caption"), r.PresentCount()};
}

std::string lf_to_crlf(std::string s) {
  std::string out;
  for (char ch : s) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return out;
}

TEST(EffectPlay, TheScriptGoesOnWhenEachEffectEndsAndAtOnceWhenNothingIsQueued) {
  const Played p = Play(lf_to_crlf("title(\"0\")\n"
                                   "ef(1,1,100,200,300,600)\ntitle(\"1\")\n"   // 600 ms
                                   "ef(1,11)\ntitle(\"2\")\n"                  // six refreshes, ended on the seventh
                                   "efex(1,11,600,200)\nefex(0,1,400)\ntitle(\"3\")\n"
                                   "ef(1,13)\ntitle(\"4\")\n"                  // queues nothing
                                   "ef(-1,20)\ntitle(\"5\")\n"));             // sixteen steps
  ASSERT_EQ(p.titles.size(), 6u);
  EXPECT_GE(p.titles[1] - p.titles[0], 600u);
  EXPECT_LT(p.titles[1] - p.titles[0], 640u);
  EXPECT_GE(p.titles[2] - p.titles[1], 6u * 33);
  EXPECT_LT(p.titles[2] - p.titles[1], 8u * 34);
  EXPECT_GE(p.titles[3] - p.titles[2], 400u);
  EXPECT_LT(p.titles[3] - p.titles[2], 440u);
  EXPECT_LT(p.titles[4] - p.titles[3], 5u);
  EXPECT_GE(p.titles[5] - p.titles[4], 16u * 33);
  EXPECT_LT(p.titles[5] - p.titles[4], 18u * 34);
}

TEST(EffectPlay, HoldingTheSkipKeyEndsEveryEffectWithinOneRefresh) {
  std::string lines;
  int n = 0;
  for (const char* e : {"ef(1,1,100,200,300,5000)", "ef(1,6,400,300,\"red\",5000,0,0)", "ef(1,8,400,300,\"red\",5000,40)",
                        "ef(-1,11)", "ef(1,17)", "ef(-1,18,20,10,5000)", "ef(1,19,20,10,5000)", "ef(-1,22)",
                        "ef(1,26)", "ef(0,28)", "ef(-1,29,30,30,5000)", "ef(1,30,150,250,0,5000)",
                        "efex(1,13,900,100)\nefex(0,3,5000)"})
    lines += std::string(e) + "\ntitle(\"" + std::to_string(n++) + "\")\n";
  const Played p = Play(lf_to_crlf(lines), {"50 key down LCTRL"});
  ASSERT_EQ(p.titles.size(), size_t(n));
  for (size_t i = 1; i < p.titles.size(); ++i) EXPECT_LT(p.titles[i] - p.titles[i - 1], 70u) << i;
}

TEST(EffectPlay, NothingIsPresentedOnceNothingMoves) {
  // The same still scene; snow falls for 0.3 s in one, 1.3 s in the other, then fades out.
  const int still = Play("").presents;
  const int brief = Play(lf_to_crlf("fall(1)\nwait(300)\nfall(0)\n")).presents;
  const int longer = Play(lf_to_crlf("fall(1)\nwait(1300)\nfall(0)\n")).presents;
  // Falling snow changes the picture on every refresh...
  EXPECT_GT(brief, still + 8);
  EXPECT_GT(longer, brief + 25);
  // ...and once it has faded (a dozen refreshes) the 4.5 s left present nothing more.
  EXPECT_LT(brief, still + 10 + 14);
}

TEST(EffectPlay, ASequenceSwitchWaitsForTheFrameThatStartsTheNewSequence) {
  const std::string scene = "chon(2,\"anim\",600,100,0,0)\nud(0)\nwait(100)\ntitle(\"a\")\n";
  // Sequence 1 starts at frame 7: the frame set steps there, one refresh every 64 ms.
  Played p = Play(lf_to_crlf(scene + "anmnum(2,1)\ntitle(\"b\")\nanmnum(2,1)\ntitle(\"c\")\n"));
  ASSERT_EQ(p.titles.size(), 3u);
  EXPECT_GE(p.titles[1] - p.titles[0], 64u);
  EXPECT_LT(p.titles[1] - p.titles[0], 10u * 66);
  EXPECT_LT(p.titles[2] - p.titles[1], 5u);  // already that sequence: nothing to wait for
  // A first frame the sequence never shows: the wait gives up after 150 refreshes.
  p = Play(lf_to_crlf(scene + "anmnum(2,2)\ntitle(\"b\")\n"), {}, 15000);
  ASSERT_EQ(p.titles.size(), 2u);
  EXPECT_GE(p.titles[1] - p.titles[0], 149u * 64);  // the first refresh may come at once
  EXPECT_LT(p.titles[1] - p.titles[0], 150u * 66);
  // The skip key switches at once.
  p = Play(lf_to_crlf(scene + "anmnum(2,2)\ntitle(\"b\")\n"), {"50 key down LCTRL"});
  ASSERT_EQ(p.titles.size(), 2u);
  EXPECT_LT(p.titles[1] - p.titles[0], 5u);
}

}  // namespace
