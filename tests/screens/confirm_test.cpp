// Quitting and going back to the title ask through the yes/no box, through qor-headless: a
// scripted click or keys answer it; where the box's picture is missing, the system box asks the
// same question as before.
#include "platform/cp932.h"
#include "tests/play/fixture_game.h"
#include "tests/screens/screen_fixture.h"

namespace {

using screen_test::YesNoSheet;

Bytes ScriptFile(const std::string& utf8) {
  std::string crlf;
  for (char c : plat::utf8_to_sjis(utf8)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return Bytes(crlf.begin(), crlf.end());
}

class Confirm : public FixtureGame {
 protected:
  void SetUp() override {
    FixtureGame::SetUp();
    m_files = {{"txt/TITLE.TXT", ScriptFile("::START\n\ntitle(\"TITLE\")\nwait(100000)\n")}};
  }
};

const char* kGame = "::START\n\ntitle(\"GAME\")\nwait(100000)\n";

std::vector<FixturePicture> Boxes(bool with_quit, bool with_title) {
  std::vector<FixturePicture> p;
  if (with_quit) p.push_back({"end_yn.abm", Store::kLoose, YesNoSheet(5)});
  if (with_title) p.push_back({"title_yn.abm", Store::kMember, YesNoSheet(6)});
  return p;
}

std::string MouseClick(int ms, int x, int y) {
  return std::to_string(ms) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" + Click(ms + 50);
}
std::string Key(int ms, const char* key) {
  return std::to_string(ms) + " key down " + key + "\n" + std::to_string(ms + 50) + " key up " + key + "\n";
}

TEST_F(Confirm, QuittingAsksThroughTheBox) {
  struct Case {
    const char* name;
    std::string input;
    bool box_image;
    bool quits;
    int answered;                    // when the answering button or key is let go
    std::vector<std::string> boxes;  // system boxes asked
  } cases[] = {
      {"Yes clicked", "500 close\n" + MouseClick(900, 576, 410), true, true, 1000, {}},
      {"No clicked", "500 close\n" + MouseClick(900, 748, 410), true, false, 1000, {}},
      {"cancel button", "500 close\n900 mouse 640 600\n" + Click(950, "right"), true, false, 1000, {}},
      {"keys to Yes", "500 close\n900 mouse 100 100\n" + Key(1000, "RIGHT") + Key(1200, "LEFT") + Key(1400, "RETURN"), true,
       true, 1450, {}},
      {"keys to No", "500 close\n900 mouse 100 100\n" + Key(1000, "DOWN") + Key(1200, "RETURN"), true, false, 1250, {}},
      {"menu 113, Yes", "500 menu 113\n" + MouseClick(900, 576, 410), true, true, 1000, {}},
      {"no picture: the system box, OK", "500 close\n", false, true, 500, {"確認\t終了してもよろしいですか？\tok"}},
      {"no picture: the system box, cancel", "400 answer cancel\n500 close\n", false, false, 500,
       {"確認\t終了してもよろしいですか？\tcancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRun r = Play(c.name, kGame, Boxes(c.box_image, true), c.input, 3000);
    EXPECT_EQ(r.Fields("box"), c.boxes);
    EXPECT_EQ(r.First("limit") == -1, c.quits);
    if (c.quits && c.box_image) {
      // After the answer the box fades out (three steps) and waits for 100 ms of silence.
      const int ended = r.log.back().ms;
      EXPECT_GE(ended, c.answered + 3 * 15 + 100);
      EXPECT_LE(ended, c.answered + 250);
    }
  }
}

TEST_F(Confirm, BackToTheTitleAsksThroughTheBox) {
  struct Case {
    const char* name;
    std::string input;
    bool box_image;
    bool titled;
    std::vector<std::string> boxes;
  } cases[] = {
      {"Yes clicked", "500 menu 112\n" + MouseClick(900, 576, 410), true, true, {}},
      {"No clicked", "500 menu 112\n" + MouseClick(900, 748, 410), true, false, {}},
      {"keys to No", "500 menu 112\n900 mouse 100 100\n" + Key(1000, "LEFT") + Key(1200, "RETURN"), true, false, {}},
      {"keys to Yes", "500 menu 112\n900 mouse 100 100\n" + Key(1000, "UP") + Key(1200, "LEFT") + Key(1400, "RETURN"), true,
       true, {}},
      // The run ends with the box up: the window's going answers it, and no system box asks again.
      {"left open", "500 menu 112\n", true, false, {}},
      {"no picture: the system box, OK", "500 menu 112\n", false, true, {"確認\tタイトルに戻ります。よろしいですか？\tok"}},
      {"no picture: the system box, cancel", "400 answer cancel\n500 menu 112\n", false, false,
       {"確認\tタイトルに戻ります。よろしいですか？\tcancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRun r = Play(c.name, kGame, Boxes(true, c.box_image), c.input, 3000);
    EXPECT_EQ(r.Fields("box"), c.boxes);
    EXPECT_EQ(r.First("caption", "TITLE") != -1, c.titled);
    EXPECT_NE(r.First("limit"), -1);
  }
}

}  // namespace
