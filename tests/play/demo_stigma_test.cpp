// The demo's heroine-parameter screen through qor-headless: the story's first choice raises the
// parameters and opens the screen in mode 1 (the end-game background, every gauge brought up in
// turn, OK from step 160), and the message window's button opens it again in mode 0 with the
// values it wrote back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/archive/run_tool.h"
#include "tests/play/demo_folder.h"
#include "tests/play/dump_reader.h"
#include "tests/play/play_log.h"
#include "tools/writers/sheet_writer.h"

namespace {

namespace fs = std::filesystem;

// A dump's pixel near the look `look` of cell `cell` of the screen's sheet (sheet 11), or of
// the end-game background (sheet 10, cell 0).
::testing::AssertionResult Shows(const DumpImage& img, int x, int y, int sheet, int cell, int look) {
  const SheetColour c = CellColour(sheet, cell, look);
  const uint8_t* p = img.at(x, y);
  if (std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                                       << int(p[2]);
}

TEST(DemoStigma, TheFirstChoiceShowsTheParametersAndTheWindowButtonShowsThemAgain) {
  const fs::path dir = MakeDemoFolder("qor_stigma");
  ASSERT_FALSE(dir.empty());
  // The title's first button at 5900; the story's clicks from 26000 (as the reading test's).
  std::string in = "5800 mouse 640 248\n" + Click(5900) + "6000 mouse 640 300\n";
  for (int k = 0; k < 12; ++k) in += Click(26000 + 1500 * k);
  // The first choice; its page, then the screen: OK is clicked once it answers.
  in += "43000 mouse 700 600\n" + Click(43100) + "43500 mouse 640 300\n" + Click(44000);
  in += "45000 dump lit\n48000 dump shown\n48100 mouse 517 559\n" + Click(48500);
  // The next page waits: the window's button opens the screen with the values written back;
  // the cancel button leaves it.
  in += "50000 mouse 620 520\n" + Click(50100) + "50500 dump again\n" + Click(50800, "right");
  std::ofstream(dir / "input.txt") << in;
  const ToolRun r = run_tool("qor-headless",
                             {"--input", (dir / "input.txt").string(), "--ms", "52000", "--log", (dir / "log.txt").string(),
                              "--dump-dir", dir.string(), (dir / "demo").string()},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<LogLine> log = ReadLog(dir / "log.txt");
  int chose = -1, next_text = -1;
  for (const LogLine& l : log) {
    EXPECT_NE(l.kind, "box") << l.rest;
    EXPECT_NE(l.kind, "screen") << l.rest;  // no screen refused
    if (l.kind == "choice" && chose < 0) chose = l.ms;
    if (l.kind == "text" && l.rest.rfind("夜の町に", 0) == 0) next_text = l.ms;
  }
  EXPECT_EQ(chose, 43150);
  // The story goes on only once OK was clicked.
  EXPECT_GT(next_text, 48500);

  const DumpImage lit = ReadDump(slurp(dir / "lit.png")), shown = ReadDump(slurp(dir / "shown.png")),
                  again = ReadDump(slurp(dir / "again.png"));
  ASSERT_TRUE(lit.ok && shown.ok && again.ok);
  // During gauge 1's phase the light adds onto the background around the gauge.
  EXPECT_FALSE(Shows(lit, 60, 400, 10, 0, 0));
  // At the end: A 1 + 2, B 3, C 1, D their sum, E 1 over the end-game background; the OK button.
  for (const DumpImage* img : {&shown, &again}) {
    EXPECT_TRUE(Shows(*img, 640, 100, 10, 0, 0));
    EXPECT_TRUE(Shows(*img, 134, 426, 11, 0, 3));
    EXPECT_TRUE(Shows(*img, 302, 398, 11, 1, 3));
    EXPECT_TRUE(Shows(*img, 449, 420, 11, 2, 1));
    EXPECT_TRUE(Shows(*img, 727, 351, 11, 3, 7));
    EXPECT_TRUE(Shows(*img, 889, 485, 11, 4, 1));
    EXPECT_TRUE(Shows(*img, 517, 559, 11, 5, 0));
  }
  fs::remove_all(dir);
}

}  // namespace
