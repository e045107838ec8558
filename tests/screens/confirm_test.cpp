// Quitting, going back to the title and the quick load ask through the yes/no box, through
// qor-headless: a scripted click or keys answer it; where the box's picture is missing, the system
// box asks the same question as before.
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
    m_files = screen_test::ScreenSounds();
    m_files.push_back({"txt/TITLE.TXT", ScriptFile("::START\n\ntitle(\"TITLE\")\nwait(100000)\n")});
  }
};

const char* kGame = "::START\n\ntitle(\"GAME\")\nwait(100000)\n";

std::vector<FixturePicture> Boxes(bool with_quit, bool with_title, bool with_load = false) {
  std::vector<FixturePicture> p;
  if (with_quit) p.push_back({"end_yn.abm", Store::kLoose, YesNoSheet(5)});
  if (with_title) p.push_back({"title_yn.abm", Store::kMember, YesNoSheet(6)});
  if (with_load) p.push_back({"qload_yn.abm", Store::kPacked, YesNoSheet(7)});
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
    int cut;                         // when a key cut the wait for the Yes sound's end (0: none)
    std::vector<std::string> boxes;  // system boxes asked
  } cases[] = {
      {"Yes clicked", "500 close\n" + MouseClick(900, 576, 410), true, true, 1000, 0, {}},
      {"No clicked", "500 close\n" + MouseClick(900, 748, 410), true, false, 1000, 0, {}},
      {"cancel button", "500 close\n900 mouse 640 600\n" + Click(950, "right"), true, false, 1000, 0, {}},
      {"keys to Yes", "500 close\n900 mouse 100 100\n" + Key(1000, "RIGHT") + Key(1200, "LEFT") + Key(1400, "RETURN"), true,
       true, 1450, 0, {}},
      {"keys to No", "500 close\n900 mouse 100 100\n" + Key(1000, "DOWN") + Key(1200, "RETURN"), true, false, 1250, 0, {}},
      {"menu 113, Yes", "500 menu 113\n" + MouseClick(900, 576, 410), true, true, 1000, 0, {}},
      // Ctrl, and for this question the decide key, end the wait for the sound at once.
      {"Yes, Ctrl in the wait", "500 close\n" + MouseClick(900, 576, 410) + "1300 key down LCTRL\n1400 key up LCTRL\n",
       true, true, 1000, 1300, {}},
      {"Yes, Return in the wait", "500 close\n" + MouseClick(900, 576, 410) + Key(1300, "RETURN"), true, true, 1000, 1300,
       {}},
      {"no picture: the system box, OK", "500 close\n", false, true, 500, 0, {"確認\t終了してもよろしいですか？\tok"}},
      {"no picture: the system box, cancel", "400 answer cancel\n500 close\n", false, false, 500, 0,
       {"確認\t終了してもよろしいですか？\tcancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRun r = Play(c.name, kGame, Boxes(c.box_image, true), c.input, 4000);
    EXPECT_EQ(r.Fields("box"), c.boxes);
    EXPECT_EQ(r.First("limit") == -1, c.quits);
    // Only a Yes in the box plays the quit's sound, as it is let go.
    const int played = r.First("sound", "3\tplay\taa_sys03.wav");
    EXPECT_EQ(played != -1, c.quits && c.box_image);
    if (played == -1) continue;
    EXPECT_GE(played, c.answered);
    EXPECT_LE(played, c.answered + 20);
    // Then the box fades out and waits until the sound has ended and 100 ms of silence passed,
    // or until the key that cut the wait; the program ends right after.
    const int ended = r.First("exit");
    if (c.cut == 0) {
      const int heard = r.First("sound", "3\tend\taa_sys03.wav");
      ASSERT_GE(heard, played + 300);
      EXPECT_GE(ended, heard + 100);
      EXPECT_LE(ended, heard + 150);
    } else {
      EXPECT_EQ(r.First("sound", "3\tend\taa_sys03.wav"), -1);
      EXPECT_NE(r.First("sound", "3\tstop\taa_sys03.wav"), -1);
      EXPECT_GE(ended, c.cut);
      EXPECT_LE(ended, c.cut + 80);
    }
  }
}

TEST_F(Confirm, BackToTheTitleAsksThroughTheBox) {
  struct Case {
    const char* name;
    std::string input;
    bool box_image;
    bool titled;
    int answered;  // when the answering button or key is let go (0: never)
    std::vector<std::string> boxes;
  } cases[] = {
      {"Yes clicked", "500 menu 112\n" + MouseClick(900, 576, 410), true, true, 1000, {}},
      {"No clicked", "500 menu 112\n" + MouseClick(900, 748, 410), true, false, 1000, {}},
      {"keys to No", "500 menu 112\n900 mouse 100 100\n" + Key(1000, "LEFT") + Key(1200, "RETURN"), true, false, 1250, {}},
      {"keys to Yes", "500 menu 112\n900 mouse 100 100\n" + Key(1000, "UP") + Key(1200, "LEFT") + Key(1400, "RETURN"), true,
       true, 1450, {}},
      // The run ends with the box up: the window's going answers it, and no system box asks again.
      {"left open", "500 menu 112\n", true, false, 0, {}},
      {"no picture: the system box, OK", "500 menu 112\n", false, true, 0, {"確認\tタイトルに戻ります。よろしいですか？\tok"}},
      {"no picture: the system box, cancel", "400 answer cancel\n500 menu 112\n", false, false, 0,
       {"確認\tタイトルに戻ります。よろしいですか？\tcancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRun r = Play(c.name, kGame, Boxes(true, c.box_image), c.input, 3000);
    EXPECT_EQ(r.Fields("box"), c.boxes);
    EXPECT_EQ(r.First("caption", "TITLE") != -1, c.titled);
    EXPECT_NE(r.First("limit"), -1);
    // The question's sound plays as the box opens, and either answer stops it at once.
    const int opened = r.First("sound", "3\tplay\taa_sys04.wav");
    EXPECT_EQ(opened != -1, c.box_image);
    if (opened == -1 || c.answered == 0) continue;
    EXPECT_GE(opened, 500);
    EXPECT_LE(opened, 520);
    const int stopped = r.First("sound", "3\tstop\taa_sys04.wav");
    EXPECT_GE(stopped, c.answered);
    EXPECT_LE(stopped, c.answered + 40);
  }
}

// The game quick-saves, then quick-loads half a second later: a yes takes it back to the saved
// line (its caption again), anything else goes on past the load.
TEST_F(Confirm, TheQuickLoadAsksThroughTheBox) {
  const char* game =
      "::START\n\ntitle(\"GAME\")\nfloat(7)\ntitle(\"SAVED\")\nwait(500)\nfloat(8)\ntitle(\"ON\")\nwait(100000)\n";
  struct Case {
    const char* name;
    std::string input;
    bool box_image;
    bool loaded;
    std::vector<std::string> boxes;
  } cases[] = {
      {"Yes clicked", MouseClick(900, 576, 410), true, true, {}},
      {"No clicked", MouseClick(900, 748, 410), true, false, {}},
      {"cancel key", Key(900, "SPACE"), true, false, {}},
      {"keys to Yes", "800 mouse 100 100\n" + Key(900, "DOWN") + Key(1000, "LEFT") + Key(1100, "RETURN"), true, true, {}},
      {"keys to No", "800 mouse 100 100\n" + Key(900, "UP") + Key(1000, "RETURN"), true, false, {}},
      {"no picture: the system box, OK", "", false, true, {"確認\tロードします。よろしいですか？\tok"}},
      {"no picture: the system box, cancel", "400 answer cancel\n", false, false,
       {"確認\tロードします。よろしいですか？\tcancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRun r = Play(c.name, game, Boxes(false, false, c.box_image), c.input, 1400);
    EXPECT_EQ(r.Fields("box"), c.boxes);
    // (A game loaded at once comes back to the question half a second later.)
    std::vector<std::string> captions = r.Fields("caption");
    captions.resize(std::min<size_t>(captions.size(), 3));
    EXPECT_EQ(captions, (std::vector<std::string>{"GAME", "SAVED", c.loaded ? "SAVED" : "ON"}));
    // The question's sound as the box opens, half a second in.
    const int opened = r.First("sound", "3\tplay\taa_sys07.wav");
    EXPECT_EQ(opened != -1, c.box_image);
    if (opened != -1) {
      EXPECT_GE(opened, 500);
      EXPECT_LE(opened, 520);
    }
  }
}

}  // namespace
