// The demo played as a player would, through qor-headless: after the brand logo the title's
// "はじめから" starts the story, clicks read it, a right click hides the window and the next click
// only brings it back, the third choice takes its branch, the wheel opens and pages the backlog
// while "back to title" is grey, the story's last line returns to the title, and the run ends
// cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/archive/run_tool.h"
#include "tests/play/demo_folder.h"
#include "tests/play/dump_reader.h"
#include "tests/play/play_log.h"

namespace {

namespace fs = std::filesystem;

// The title's "はじめから" is clicked at this time, when the logo is over and the title shows; the
// tests' own times count from it (the story began at 0 before the game had a title).
constexpr int kStory = 6000;

// The input lines moved by `ms`.
std::string Shift(const std::string& input, int ms) {
  std::istringstream in(input);
  std::string line, out;
  while (std::getline(in, line)) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      const size_t sp = line.find(' ');
      line = std::to_string(std::stoi(line.substr(0, sp)) + ms) + line.substr(sp);
    }
    out += line + "\n";
  }
  return out;
}
// The title's first button, then the input from the story's start on.
std::string FromTheTitle(const std::string& input) {
  return std::to_string(kStory - 200) + " mouse 640 248\n" + Click(kStory - 100) + Shift(input, kStory);
}

class DemoPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeDemoFolder("qor_play");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { if (!HasFailure()) fs::remove_all(dir); }

  // The input's times and the run's length count from the story's start.
  ToolRun Play(const std::string& input, int ms) {
    std::ofstream(dir / "input.txt") << FromTheTitle(input);
    return run_tool("qor-headless",
                    {"--input", (dir / "input.txt").string(), "--ms", std::to_string(ms + kStory), "--log",
                     (dir / "log.txt").string(), (dir / "demo").string()},
                    dir);
  }
  // The log with its times counted from the story's start.
  std::vector<LogLine> Log() {
    std::vector<LogLine> log = ReadLog(dir / "log.txt");
    for (LogLine& l : log) l.ms -= kStory;
    return log;
  }
  // Time of the first log line of this kind whose text starts with `prefix`, -1 when none.
  int First(const std::vector<LogLine>& log, const std::string& kind, const std::string& prefix) {
    for (const LogLine& l : log)
      if (l.kind == kind && l.rest.rfind(prefix, 0) == 0) return l.ms;
    return -1;
  }

  fs::path dir;
};

// Reads the whole story: see the test below for what each part does.
std::string ReadingInput() {
  std::string in = "0 mouse 640 300\n";
  // Left clicks every 1.5 s read the story; at the second text's line wait a right click hides
  // the window, and the click after it only shows it again.
  for (int k = 0; k < 12; ++k) in += Click(20000 + 1500 * k);
  in += Click(21800, "right");
  // The question came at 35000 and its line wait ended at 36500: the choices are up. The
  // third one, then the wheel and the menu while its branch waits at its page end.
  in += "37000 mouse 700 660\n" + Click(37100);
  in += "38000 wheel 1\n38500 menu 112\n39000 wheel 1\n39500 wheel -1\n40000 wheel -1\n";
  // Once it closed, back to title asks through the yes/no box: No.
  in += "40500 menu 112\n40700 dump asking\n40700 mouse 748 410\n" + Click(40750);
  in += "41000 mouse 640 300\n" + Click(41500) + Click(43000);
  return in;
}

TEST_F(DemoPlay, ClicksReadTheStoryAndTheThirdChoiceTakesItsBranch) {
  const ToolRun r = Play(ReadingInput(), 49000);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR: AddressSanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  const std::vector<LogLine> log = Log();

  std::vector<std::string> texts;
  for (const LogLine& l : log)
    if (l.kind == "text") texts.push_back(l.rest);
  const std::vector<std::string> want = {
      "夕暮れの駅前に、小さな風が吹いていた。\\f",
      "[花子]「ごめん、待った？」\\f",
      "[太郎]「ううん、今来たところ。」\\f",
      "改札の向こうで、時計が六時を打った。\\n人の波が、ゆっくりと流れていく。\\f",
      "[花子]「本当は、三十分前からいたでしょう。」\\f",
      "[太郎]「……どうして分かったの？」\\f",
      "花子は笑って、太郎の肩の木の葉を払った。\\f",
      "[花子]「\\c0003ほら、ここに証拠があるもの。」\\f",
      "二人は並んで、夜の町へ歩き出した。\\f",
      "[太郎]「さて、どこへ行こうか。」",
      "二人はしばらく、その場で風の音を聞いていた。\\f",
      "夜の町に、灯りがひとつずつともり始めた。\\f",
  };
  EXPECT_EQ(texts, want);

  // The click at 23000 only brought the hidden window back; the one at 24500 went on.
  EXPECT_GE(First(log, "text", "[太郎]「ううん"), 24500);
  // The third choice stored 2 and its branch ran at once.
  const int chose = First(log, "choice", "");
  EXPECT_GE(chose, 37100);
  EXPECT_EQ(First(log, "choice", "2"), chose);
  EXPECT_GE(First(log, "text", "二人はしばらく"), chose);
  // Back to title is grey while the backlog is open (no question), and asks once it closed: the
  // title box's picture (sheet 6, its box cell) over the game, answered No.
  for (const LogLine& l : log) EXPECT_NE(l.kind, "box") << l.rest;
  const DumpImage asking = ReadDump(slurp(dir / "asking.png"));
  ASSERT_TRUE(asking.ok);
  EXPECT_NEAR(asking.at(640, 200)[0], 250 - 16 * 6, 2);
  EXPECT_NEAR(asking.at(640, 200)[1], 250, 2);
  EXPECT_GE(First(log, "text", "夜の町に"), 41500);
  // The last page's click ends the story: the chime is waited for, the wind fades for a second
  // and the music for two, and the title comes back.
  int chimed = -1, titled = -1;
  for (const LogLine& l : log) {
    if (l.kind == "sound" && l.rest == "3\tend\tchime.ogg" && l.ms > First(log, "text", "夜の町に")) chimed = l.ms;
    if (l.kind == "caption" && l.ms > First(log, "text", "夜の町に")) titled = l.ms;
  }
  ASSERT_GE(chimed, 43000);
  EXPECT_GE(titled, chimed + 1000 + 2000);
  EXPECT_LE(titled, chimed + 1000 + 2000 + 200);
  EXPECT_EQ(log.back().kind, "exit");
}

// The title after the logo: each button opens its screen; the load screen, the galleries, the
// music room and the settings open and are left, the ending list shows over the title and gives
// it back; "終了" asks through the yes/no box.
TEST_F(DemoPlay, TheTitleOpensTheScreensThatAreBuilt) {
  // The load screen opens over the title; its cancel button closes it.
  std::string in = "5000 mouse 640 308\n" + Click(5050) + "5200 dump load\n" + Click(5300, "right");
  // The CG gallery, left with the cancel key; the scene gallery the same, and the title again.
  in += "5500 mouse 640 368\n" + Click(5550) + Click(6500, "right");
  in += "7000 mouse 640 428\n" + Click(7050) + Click(7800, "right");
  // The music room: its first track played, then left with the cancel button.
  in += "9000 mouse 640 488\n" + Click(9050) + "9400 mouse 602 91\n" + Click(9450) + "9700 dump music\n";
  in += Click(9800, "right");
  in += "10500 mouse 640 548\n10520 dump title\n" + Click(10550) + "11200 dump endings\n" + Click(11300, "right");
  in += "11900 dump back\n12000 mouse 640 608\n" + Click(12050) + "12400 dump settings\n" + Click(12500, "right");
  in += "13000 mouse 640 668\n" + Click(13050) + "13400 mouse 576 410\n" + Click(13450);
  // The title shows once the logo (its sound and a second longer) is over.
  std::ofstream(dir / "input.txt") << Shift(in, 1000);
  const ToolRun r = run_tool("qor-headless",
                             {"--input", (dir / "input.txt").string(), "--ms", "19000", "--log", (dir / "log.txt").string(),
                              "--dump-dir", dir.string(), (dir / "demo").string()},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<LogLine> log = ReadLog(dir / "log.txt");
  std::vector<std::string> refused, played;
  for (const LogLine& l : log) {
    if (l.kind == "screen") refused.push_back(l.rest);
    if (l.kind == "sound" && l.rest.find("\tplay\t") != std::string::npos) played.push_back(l.rest);
    EXPECT_NE(l.kind, "box") << l.rest;
    EXPECT_NE(l.kind, "text") << l.rest;
  }
  EXPECT_TRUE(refused.empty()) << refused.front();
  // The load screen's background (sheet 12) beside its empty rows.
  const DumpImage load = ReadDump(slurp(dir / "load.png"));
  ASSERT_TRUE(load.ok);
  EXPECT_NEAR(load.at(300, 300)[0], 250 - 16 * 12, 2);
  // The demo's own screen sounds: the logo's, the music room's first track (the title has no
  // music to bring back), and quitting's Yes.
  EXPECT_EQ(played, (std::vector<std::string>{"3\tplay\taa_sys00.ogg", "0\tplay\tbgm01.ogg", "3\tplay\taa_sys03.wav"}));
  // Quitting with Yes ends the run once its sound has been heard, well before the limit.
  EXPECT_EQ(log.back().kind, "exit");
  EXPECT_LT(log.back().ms, 18000);
  // The music room's background (sheet 9) and its first track as the current one (sheet 11,
  // cell 0, the third look).
  const DumpImage music = ReadDump(slurp(dir / "music.png"));
  ASSERT_TRUE(music.ok);
  EXPECT_NEAR(music.at(300, 150)[0], 250 - 16 * 9, 2);
  EXPECT_NEAR(music.at(381, 77)[0], 250 - 16 * 11, 2);
  EXPECT_NEAR(music.at(381, 77)[2], 40 + 48 * 2, 2);
  const DumpImage title = ReadDump(slurp(dir / "title.png")), endings = ReadDump(slurp(dir / "endings.png")),
                  back = ReadDump(slurp(dir / "back.png")), settings = ReadDump(slurp(dir / "settings.png"));
  ASSERT_TRUE(title.ok && endings.ok && back.ok && settings.ok);
  // The settings' first page (sheet 9) with its controls, left with the cancel key.
  EXPECT_NEAR(settings.at(640, 100)[0], 250 - 16 * 9, 2);
  // The list's background (sheet 3) with its black lines, then the title as it was.
  EXPECT_NEAR(endings.at(900, 600)[0], 250 - 16 * 3, 2);
  EXPECT_EQ(endings.at(64, 110)[0], 0);
  // Everything but the button clicked, whose look the click changed.
  int changed = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      if (!(x >= 520 && x < 760 && y >= 520 && y < 576)) changed += std::memcmp(title.at(x, y), back.at(x, y), 3) != 0;
  EXPECT_EQ(changed, 0);
}

// The title's "ムービー" plays the demo's movie in the middle of the picture, its first colour
// first, and the title comes back when it ends (five colours of 0.6 s).
TEST_F(DemoPlay, TheTitlesMovieButtonPlaysTheDemosMovie) {
  std::string in = "5900 dump before window\n6000 mouse 920 668\n" + Click(6050);
  in += "6400 dump first window\n8400 dump fourth window\n9600 dump after window\n";
  std::ofstream(dir / "input.txt") << in;
  const ToolRun r = run_tool("qor-headless",
                             {"--input", (dir / "input.txt").string(), "--ms", "10000", "--log", (dir / "log.txt").string(),
                              "--dump-dir", dir.string(), (dir / "demo").string()},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const LogLine& l : ReadLog(dir / "log.txt")) {
    EXPECT_NE(l.kind, "box") << l.rest;
    EXPECT_NE(l.kind, "screen") << l.rest;
  }
  const DumpImage before = ReadDump(slurp(dir / "before.png")), first = ReadDump(slurp(dir / "first.png")),
                  fourth = ReadDump(slurp(dir / "fourth.png")), after = ReadDump(slurp(dir / "after.png"));
  ASSERT_TRUE(before.ok && first.ok && fourth.ok && after.ok);
  // R, G, B within the encoder's rounding: C03030, then C0C030 at 1.8 to 2.4 s.
  auto near = [](const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
  };
  EXPECT_TRUE(near(first.at(640, 360), 0xC0, 0x30, 0x30));
  EXPECT_TRUE(near(fourth.at(640, 360), 0xC0, 0xC0, 0x30));
  // Around the movie the title stays, and once it ended the title is whole again.
  EXPECT_EQ(std::memcmp(first.at(400, 360), before.at(400, 360), 3), 0);
  EXPECT_EQ(std::memcmp(after.at(640, 360), before.at(640, 360), 3), 0);
}

// The galleries from the title: the CG gallery's first page (the group of three with two seen,
// a locked group), its viewer on the first group, and a scene chosen in the scene gallery, whose
// replay starts the story's opening.
TEST_F(DemoPlay, TheGalleriesShowWhatWasSeenAndAChosenSceneIsReplayed) {
  std::string in = "6500 mouse 640 368\n" + Click(6550) + "7500 dump gallery\n";
  in += "7600 mouse 368 204\n" + Click(7650) + "8600 dump viewer\n" + Click(8700, "right") + Click(9800, "right");
  in += "10500 mouse 640 428\n" + Click(10550) + "11200 dump scenes\n11300 mouse 368 204\n" + Click(11350);
  std::ofstream(dir / "input.txt") << in;
  const ToolRun r = run_tool("qor-headless",
                             {"--input", (dir / "input.txt").string(), "--ms", "13000", "--log", (dir / "log.txt").string(),
                              "--dump-dir", dir.string(), (dir / "demo").string()},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<LogLine> log = ReadLog(dir / "log.txt");
  for (const LogLine& l : log) {
    EXPECT_NE(l.kind, "box") << l.rest;
    EXPECT_NE(l.kind, "screen") << l.rest;
  }
  const DumpImage gallery = ReadDump(slurp(dir / "gallery.png")), viewer = ReadDump(slurp(dir / "viewer.png")),
                  scenes = ReadDump(slurp(dir / "scenes.png"));
  ASSERT_TRUE(gallery.ok && viewer.ok && scenes.ok);
  auto rgb = [](const DumpImage& img, int x, int y) { return std::vector<int>(img.at(x, y), img.at(x, y) + 3); };
  auto near = [](std::vector<int> got, std::vector<int> want) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[i]) > 2) return false;
    return true;
  };
  // The first tab chosen (sheet 12, cell 0, look 2); slot 0 the thumbnail sheet's cell 0 (sheet
  // 13) at half strength with its count in white; slot 1 the lock picture (sheet 14) likewise.
  EXPECT_TRUE(near(rgb(gallery, 116, 168), {250 - 16 * 12, 250, 40 + 48 * 2}));
  EXPECT_TRUE(near(rgb(gallery, 368, 220), {(250 - 16 * 13) / 2, 125, 20}));
  EXPECT_TRUE(near(rgb(gallery, 658, 220), {(250 - 16 * 14) / 2, 125, 20}));
  int white = 0;
  for (int y = 132; y < 152; ++y)
    for (int x = 440; x < 496; ++x) white += gallery.at(x, y)[0] > 220 && gallery.at(x, y)[1] > 220 && gallery.at(x, y)[2] > 220;
  EXPECT_GT(white, 10);
  // The viewer shows cg01a, the demo's gradient: dark at the top left, red toward the right.
  EXPECT_LT(viewer.at(5, 5)[0], 20);
  EXPECT_GT(viewer.at(1275, 5)[0], 230);
  EXPECT_TRUE(near(rgb(scenes, 116, 168), {250 - 16 * 12, 250, 40 + 48 * 2}));
  // The chosen scene's replay: the opening sets its caption again and counts its days.
  int replayed = -1;
  for (const LogLine& l : log)
    if (l.kind == "caption" && l.rest == "ＱＯＲ　デモ － 月" && l.ms > 11350) replayed = l.ms;
  EXPECT_GT(replayed, 11350);
}

// A move and a quick tap that reach the game in the same pass (a busy machine): the tap takes
// the choice under the cursor now, not the one the last frame saw.
TEST_F(DemoPlay, ATapTogetherWithAMoveTakesTheChoiceUnderTheCursor) {
  std::string in = "0 mouse 640 300\n";
  for (int k = 0; k < 12; ++k) in += Click(20000 + 1500 * k);
  in += Click(21800, "right");
  in += "37000 mouse 700 660\n37000 button left down\n37000 button left up\n";
  const ToolRun r = Play(in, 38000);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<LogLine> log = Log();
  const int chose = First(log, "choice", "");
  EXPECT_GE(chose, 37000);
  EXPECT_EQ(First(log, "choice", "2"), chose);
}

TEST_F(DemoPlay, CtrlSkipsWhatWasReadAndStopsAtTheChoice) {
  ASSERT_EQ(Play(ReadingInput(), 46000).status, 0);
  // A second run on the same folder: everything up to the choice was read, so holding Ctrl
  // passes the pictures, the waits and every text without a click, and the choice still waits.
  const ToolRun r = Play("0 mouse 640 300\n1000 key down LCTRL\n15000 key up LCTRL\n", 18000);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<LogLine> log = Log();
  int texts = 0;
  for (const LogLine& l : log)
    if (l.kind == "text") ++texts;
  EXPECT_EQ(texts, 10);
  const int question = First(log, "text", "[太郎]「さて");
  EXPECT_GT(question, 1000);
  EXPECT_LT(question, 15000);
  EXPECT_EQ(First(log, "choice", ""), -1);
}

// A page as the player sees it: the speaker in the name box, the text in white with a 2-pixel
// dark outline, the frame blended at the window opacity over the scene. The reviewed picture is
// tests/fixtures/text/page_reference.png; the probes below were read from it.
TEST_F(DemoPlay, ASpeakersPageLooksAsReviewed) {
  const std::string in = "0 mouse 640 300\n" + Click(20000) + Click(21500) + "22500 dump page\n";
  std::ofstream(dir / "input.txt") << FromTheTitle(in);
  const ToolRun r = run_tool("qor-headless",
                             {"--input", (dir / "input.txt").string(), "--ms", std::to_string(23000 + kStory), "--dump-dir", dir.string(),
                              (dir / "demo").string()},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const DumpImage img = ReadDump(slurp(dir / "page.png"));
  ASSERT_TRUE(img.ok);
  auto rgb = [&](int x, int y) {
    const uint8_t* p = img.at(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The frame over the checked background, away from any text.
  EXPECT_EQ(rgb(1000, 650), (std::vector<int>{84, 97, 145}));
  EXPECT_EQ(rgb(700, 640), (std::vector<int>{136, 97, 171}));
  auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(img.at(x, y)) ? 1 : 0;
    return n;
  };
  auto text = [](const uint8_t* p) { return p[0] == 253 && p[1] == 253 && p[2] == 253; };
  auto outline = [](const uint8_t* p) { return p[0] == 0x20 && p[1] == 0x20 && p[2] == 0x20; };
  // 「ごめん、待った？」 on the first text line (the reference has 361 and 969).
  EXPECT_GT(count(610, 552, 870, 590, text), 250);
  EXPECT_GT(count(610, 552, 870, 590, outline), 700);
  // Nothing typed past its end, and the name in the name box.
  EXPECT_EQ(count(900, 552, 940, 590, text), 0);
  EXPECT_GT(count(285, 590, 360, 635, text), 80);
}

// The number of characters auto mode gives a text its time for: every character of the logged
// text after the speaker label, escapes left out (all of the demo's text is two-byte).
int AutoChars(std::string t) {
  if (!t.empty() && t[0] == '[') t.erase(0, t.find(']') + 1);
  int n = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
      continue;
    }
    if ((uint8_t(t[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The first `pages` texts each wait `ms_per_char` for each character and `base_ms` before auto
// mode turns the page: the click comes on the first frame at or after the deadline, and the next
// text is set up in that frame.
void ExpectAutoDelays(const std::vector<LogLine>& texts, size_t pages, int ms_per_char, int base_ms) {
  ASSERT_GT(texts.size(), pages);
  for (size_t i = 0; i < pages; ++i) {
    const int delay = ms_per_char * AutoChars(texts[i].rest) + base_ms;
    const int gap = texts[i + 1].ms - texts[i].ms;
    EXPECT_GE(gap, delay) << texts[i].rest;
    EXPECT_LE(gap, delay + 50) << texts[i].rest;
  }
}

TEST_F(DemoPlay, AutoModeTurnsThePagesAfterTheirDelay) {
  // The first page's wait: the window's "automode" button, then the hand leaves the mouse.
  const std::string in = "0 mouse 640 300\n" + Click(20000) + "21000 mouse 1000 520\n" + Click(21100) +
                         "21300 mouse 640 300\n";
  const ToolRun r = Play(in, 36000);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<LogLine> texts;
  for (const LogLine& l : Log())
    if (l.kind == "text") texts.push_back(l);
  // 50 ms a character and a base of one second: the settings' defaults.
  ExpectAutoDelays(texts, 5, 50, 1000);
}

// The title's settings button: the display goes full screen, auto mode slows to its slowest (a
// click on the left end of its track), the music level goes to 50; the story then reads its
// pages at the new auto times, and system.dat at the end of the run holds the changes.
TEST_F(DemoPlay, TheSettingsApplyAtOnceAndOutliveTheRun) {
  constexpr int kStart = 10000;  // the title's "はじめから", after the settings closed
  std::string in = "6000 mouse 640 608\n" + Click(6050);
  in += "6600 mouse 362 178\n" + Click(6650);  // full screen
  in += "7500 mouse 175 462\n" + Click(7550);  // the auto-mode track's left end: 200 ms, 4 s
  in += "8000 mouse 1132 59\n" + Click(8050);  // page 1
  in += "8500 mouse 357 174\n" + Click(8550);  // the music track's middle: 50
  in += "9000 mouse 854 684\n" + Click(9050);  // return
  in += std::to_string(kStart - 200) + " mouse 640 248\n" + Click(kStart - 100);
  in += Shift("0 mouse 640 300\n" + Click(20000) + "21000 mouse 1000 520\n" + Click(21100) + "21300 mouse 640 300\n",
              kStart);
  std::ofstream(dir / "input.txt") << in;
  const ToolRun r = run_tool("qor-headless",
                             {"--input", (dir / "input.txt").string(), "--ms", std::to_string(kStart + 45000), "--log",
                              (dir / "log.txt").string(), (dir / "demo").string()},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<LogLine> log = ReadLog(dir / "log.txt");
  std::vector<LogLine> texts;
  for (const LogLine& l : log) {
    EXPECT_NE(l.kind, "box") << l.rest;
    if (l.kind == "text") texts.push_back(l);
  }
  EXPECT_EQ(First(log, "mode", "1"), First(log, "mode", ""));
  EXPECT_GT(First(log, "sound", "0\tlevel\t50"), 8500);
  EXPECT_LT(First(log, "mode", "1"), 7500);
  ExpectAutoDelays(texts, 2, 200, 4000);
  const std::string dat = slurp(dir / "demo" / "save" / "system.dat");
  ASSERT_EQ(dat.size(), 1292u);
  auto word = [&](size_t w) {
    int32_t v;
    std::memcpy(&v, dat.data() + 4 * w, 4);
    return v;
  };
  EXPECT_EQ(word(0), 1);  // the display mode
  EXPECT_EQ(word(5), 50);  // the music level
  // After the default face (13 bytes, four words): ms per character and base seconds.
  EXPECT_EQ(word(11 + 4 + 6), 200);
  EXPECT_EQ(word(11 + 4 + 7), 4);
}

}  // namespace
