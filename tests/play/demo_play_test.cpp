// The demo played as a player would, through qor-headless: after the brand logo the title's
// "はじめから" starts the story, clicks read it, a right click hides the window and the next click
// only brings it back, the third choice takes its branch, the wheel opens and pages the backlog
// while "back to title" is grey, the story's last line returns to the title, and the run ends
// cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cctype>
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

// The title after the logo: each button opens its screen (the load screen among them), and the
// ones not built yet are refused;
// the ending list shows over the title and gives it back; "終了" asks through the yes/no box.
TEST_F(DemoPlay, TheTitleOpensTheScreensThatAreBuilt) {
  // The title shows once the logo (its sound and a second longer) is over.
  std::string in;
  const int ys[] = {308, 368, 428, 488};  // load, CG, scenes, music
  for (int i = 0; i < 4; ++i) in += std::to_string(6000 + 500 * i) + " mouse 640 " + std::to_string(ys[i]) + "\n" + Click(6050 + 500 * i);
  // The load screen opens over the title; its cancel button closes it.
  in += "6200 dump load\n" + Click(6300, "right");
  in += "8000 mouse 640 548\n8020 dump title\n" + Click(8050) + "8700 dump endings\n" + Click(8800, "right");
  in += "9400 dump back\n9500 mouse 640 608\n" + Click(9550);
  in += "10000 mouse 640 668\n" + Click(10050) + "10400 mouse 576 410\n" + Click(10450);
  std::ofstream(dir / "input.txt") << in;
  const ToolRun r = run_tool("qor-headless",
                             {"--input", (dir / "input.txt").string(), "--ms", "14000", "--log", (dir / "log.txt").string(),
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
  EXPECT_EQ(refused, (std::vector<std::string>{"cg", "scene", "music", "config"}));
  // The load screen's background (sheet 12) beside its empty rows.
  const DumpImage load = ReadDump(slurp(dir / "load.png"));
  ASSERT_TRUE(load.ok);
  EXPECT_NEAR(load.at(300, 300)[0], 250 - 16 * 12, 2);
  // The demo's own screen sounds: the logo's, and quitting's Yes.
  EXPECT_EQ(played, (std::vector<std::string>{"3\tplay\taa_sys00.ogg", "3\tplay\taa_sys03.wav"}));
  // Quitting with Yes ends the run once its sound has been heard, well before the limit.
  EXPECT_EQ(log.back().kind, "exit");
  EXPECT_LT(log.back().ms, 12500);
  const DumpImage title = ReadDump(slurp(dir / "title.png")), endings = ReadDump(slurp(dir / "endings.png")),
                  back = ReadDump(slurp(dir / "back.png"));
  ASSERT_TRUE(title.ok && endings.ok && back.ok);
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

TEST_F(DemoPlay, AutoModeTurnsThePagesAfterTheirDelay) {
  // The first page's wait: the window's "automode" button, then the hand leaves the mouse.
  const std::string in = "0 mouse 640 300\n" + Click(20000) + "21000 mouse 1000 520\n" + Click(21100) +
                         "21300 mouse 640 300\n";
  const ToolRun r = Play(in, 36000);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<LogLine> texts;
  for (const LogLine& l : Log())
    if (l.kind == "text") texts.push_back(l);
  ASSERT_GE(texts.size(), 6u);
  // 50 ms a character and a base of one second (the settings' defaults); the click comes on the
  // first frame at or after the deadline, and the next text is set up in that frame.
  for (size_t i = 0; i + 1 < 6; ++i) {
    const int delay = 50 * AutoChars(texts[i].rest) + 1000;
    const int gap = texts[i + 1].ms - texts[i].ms;
    EXPECT_GE(gap, delay) << texts[i].rest;
    EXPECT_LE(gap, delay + 50) << texts[i].rest;
  }
}

}  // namespace
