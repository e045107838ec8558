// The save and load screen through qor-headless, as a player uses it: a comment typed (partly
// through the IME's composition) into the box over the confirmation, the slot and its thumbnail
// written, the row showing it, the badge moving, the slot loaded back in a second run; the quick
// save, the last slot's file, and a save that cannot be written.
#include <cstring>

#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "platform/cp932.h"
#include "tests/play/fixture_game.h"
#include "tests/screens/save_sheets.h"
#include "tools/writers/sound_writers.h"

namespace {

constexpr int kRowX = 944;
int RowY(int r) { return 96 + 60 * r + 28; }

std::string Line(int ms, const std::string& what) { return std::to_string(ms) + " " + what + "\n"; }
std::string ClickLine(int ms, int x, int y, const char* button = "left") {
  return Line(ms, "mouse " + std::to_string(x) + " " + std::to_string(y)) + Click(ms + 50, button);
}

// A scene picture of its own (a gradient), so that the thumbnail shows which picture it took.
Bytes ScenePicture() {
  Bytes px(size_t(1280) * 720 * 4);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      uint8_t* p = &px[(size_t(y) * 1280 + x) * 4];
      p[0] = uint8_t(x / 5), p[1] = uint8_t(y / 3), p[2] = uint8_t((x + y) / 8), p[3] = 255;
    }
  return WriteBmp24(1280, 720, px, true);
}

std::vector<FixturePicture> Pictures(const char* mode = "save") {
  const std::string m = mode;
  return {{m + "_bk.bmp", Store::kLoose, save_sheets::Background()},
          {m + "_cp.abm", Store::kMember, save_sheets::Chips()},
          {m + "_yn.abm", Store::kLoose, save_sheets::YesNo()},
          {"scene.bmp", Store::kLoose, ScenePicture()}};
}

// The scene, then the save screen (float 1); after it the quick save (float 7).
const char* kSaveGame =
    "::START\n\ntitle(\"SAVE\")\nsaveenable\nloadenable\nspr(1)\nbgon(\"scene\",0,0)\nud(0)\nmemo(\"星の場面\")\nwait(300)\n"
    "float(1)\nfloat(7)\nwait(100000)\n";

std::string Field(const std::string& file, size_t at, size_t len) {
  std::string f = file.substr(at, len);
  return f.substr(0, f.find('\0'));
}

// The screen's three clicks, each a few milliseconds of silence.
std::vector<std::pair<std::string, Bytes>> Clicks() {
  const Bytes wav = WriteWav(22050, 1, 16, Pcm16(std::vector<int16_t>(200, 0)));
  return {{"se/aa_sys05.wav", wav}, {"se/aa_sys06.wav", wav}, {"se/aa_sys07.wav", wav}};
}

class SavePlay : public FixtureGame {};

TEST_F(SavePlay, ATypedCommentIsSavedWithTheThumbnailAndTheRowShowsIt) {
  // Slot 3 (row 3 of page 0): the box opens with the scene title selected; a composition then a
  // commit replace it; 19 two-byte characters are cut to the 15 that fit in 31 bytes.
  std::string in = Line(250, "dump scene") + ClickLine(1000, kRowX, RowY(3));
  in += Line(1400, "dump dialog");
  in += Line(1500, "compose ほし");
  // Enter while composing is the IME's: had it reached the dialog, the box would have lost the
  // focus and the text typed next would be lost.
  in += Line(1550, "key down RETURN") + Line(1600, "key up RETURN");
  in += Line(1800, "text 星空の下で、二人は長い長い話をしていた");
  in += ClickLine(2000, 576, 410);
  in += Line(2400, "mouse " + std::to_string(kRowX) + " " + std::to_string(RowY(3))) + Line(2600, "dump saved");
  // Then slot 99 (page 10's last row) with the comment left as offered.
  in += ClickLine(3000, 710 + 48 * 9 + 24, 65) + ClickLine(3500, kRowX, RowY(9)) + ClickLine(4000, 576, 410);
  in += Line(4600, "dump last");
  in += ClickLine(5000, 100, 100, "right");
  const PlayRun r = Play("save", kSaveGame, Pictures(), in, 6500, Clicks());

  EXPECT_TRUE(r.Fields("box").empty()) << r.Fields("box")[0];
  const std::string slot = r.Saved("file04.dat");
  ASSERT_GE(slot.size(), 112u);
  EXPECT_EQ(Field(slot, 16, 64), plat::utf8_to_sjis("星の場面"));
  const std::string comment = plat::utf8_to_sjis("星空の下で、二人は長い長い話を");
  EXPECT_EQ(comment.size(), 30u);
  EXPECT_EQ(slot.substr(80, 32), comment + std::string(2, '\0'));

  // The thumbnail: the picture of the moment the screen opened, scaled by nearest sample.
  const std::string thumb = r.Saved("file04c.dat");
  ASSERT_EQ(thumb.size(), 705600u);
  const DumpImage scene = r.Dump("scene");
  ASSERT_TRUE(scene.ok);
  std::vector<uint8_t> src(size_t(1280) * 720 * 4, 0), want(size_t(560) * 315 * 4, 0);
  for (size_t i = 0; i < size_t(1280) * 720; ++i)
    src[i * 4] = scene.rgb[i * 3 + 2], src[i * 4 + 1] = scene.rgb[i * 3 + 1], src[i * 4 + 2] = scene.rgb[i * 3];
  CBuffer s, d;
  CBuffer::InitView(&s, 1280, 32, 720, src.data());
  CBuffer::InitView(&d, 560, 32, 315, want.data());
  BufStretchBlit(&d, 0, 0, 560, 315, &s, 0, 0, 1280, 720, 0);
  int differ = 0;
  for (size_t i = 0; i < size_t(560) * 315; ++i) differ += std::memcmp(&thumb[i * 4], &want[i * 4], 3) != 0;
  EXPECT_EQ(differ, 0);

  const DumpImage dialog = r.Dump("dialog"), saved = r.Dump("saved");
  ASSERT_TRUE(dialog.ok && saved.ok);
  // After the save the dialog is gone; back on the row, the thumbnail area shows the new thumbnail
  // and the row its badge.
  EXPECT_NE(std::memcmp(saved.at(200, 200), dialog.at(200, 200), 3), 0);
  const uint8_t* shown = saved.at(43 + 100, 157 + 100);
  const uint8_t* taken = &want[(size_t(100) * 560 + 100) * 4];
  EXPECT_EQ((std::vector<int>{shown[0], shown[1], shown[2]}), (std::vector<int>{taken[2], taken[1], taken[0]}));
  const SheetColour badge = save_sheets::BadgeColour();
  const uint8_t* b = saved.at(664 + 505 + 36, 96 + 60 * 3 + 3 + 16);
  EXPECT_NEAR(b[0], badge.r, 2);
  EXPECT_NEAR(b[1], badge.g, 2);
  EXPECT_NEAR(b[2], badge.b, 2);

  // Slot 99 is the file numbered 00; the quick save after the screen the file 101, no comment.
  const std::string last = r.Saved("file00.dat");
  ASSERT_GE(last.size(), 112u);
  EXPECT_EQ(Field(last, 80, 32), plat::utf8_to_sjis("星の場面"));
  EXPECT_EQ(r.Saved("file00c.dat").size(), 705600u);
  const std::string quick = r.Saved("file101.dat");
  ASSERT_GE(quick.size(), 112u);
  EXPECT_EQ(Field(quick, 80, 32), "");
  EXPECT_EQ(r.Saved("file101c.dat").size(), 705600u);
}

}  // namespace

namespace {

TEST_F(SavePlay, ASavedSlotLoadsBackThroughTheLoadScreen) {
  const std::string in = Line(250, "dump scene") + ClickLine(1000, kRowX, RowY(3)) + ClickLine(2000, 576, 410) +
                         ClickLine(3000, 100, 100, "right");
  const PlayRun saved = Play("first", kSaveGame, Pictures(), in, 4000, Clicks());
  ASSERT_EQ(saved.Saved("file04.dat").empty(), false);
  // Another scene whose script, line for line, opens the load screen where the first saved.
  const char* load_game =
      "::START\n\ntitle(\"LOAD\")\nsaveenable\nloadenable\nspr(1)\nbgon(\"other\",0,0)\nud(0)\nmemo(\"別の場面\")\nwait(300)\n"
      "float(2)\nwait(100000)\nwait(100000)\n";
  const std::string slot = saved.Saved("file04.dat"), thumb = saved.Saved("file04c.dat");
  m_files = {{"save/file04.dat", Bytes(slot.begin(), slot.end())}, {"save/file04c.dat", Bytes(thumb.begin(), thumb.end())}};
  std::vector<FixturePicture> pictures = Pictures("load");
  pictures.push_back({"other.bmp", Store::kLoose, save_sheets::Background(3)});
  const std::string in2 = Line(250, "dump other") + ClickLine(1000, kRowX, RowY(3)) + ClickLine(1600, 576, 410) +
                          Line(3000, "dump loaded");
  const PlayRun r = Play("second", load_game, pictures, in2, 3500, Clicks());
  for (const std::string& b : r.Fields("box")) ADD_FAILURE() << b;
  // The saved scene, its title in the caption, and no screen after it.
  EXPECT_EQ(r.Fields("caption").back(), "LOAD － 星の場面");
  const DumpImage loaded = r.Dump("loaded"), scene = saved.Dump("scene"), other = r.Dump("other");
  ASSERT_TRUE(loaded.ok && scene.ok && other.ok);
  EXPECT_EQ(loaded.rgb, scene.rgb);
  EXPECT_NE(other.rgb, scene.rgb);
}

}  // namespace

namespace {

// While the IME composes no key acts on the dialog: a click on No leaves it up; once the text is
// committed, Yes saves it.
TEST_F(SavePlay, NoKeyActsWhileTheImeComposes) {
  std::string in = ClickLine(1000, kRowX, RowY(0)) + Line(1500, "compose か") + ClickLine(1600, 748, 410);
  in += Line(1700, "key down SPACE") + Line(1750, "key up SPACE");
  in += Line(1900, "text 歌") + ClickLine(2200, 576, 410) + ClickLine(3000, 100, 100, "right");
  const PlayRun r = Play("composing", kSaveGame, Pictures(), in, 4000, Clicks());
  const std::string slot = r.Saved("file01.dat");
  ASSERT_GE(slot.size(), 112u);
  EXPECT_EQ(Field(slot, 80, 32), plat::utf8_to_sjis("歌"));
}

// A slot whose thumbnail cannot be written (a folder stands in its place, as a full or read-only
// disk would refuse it) keeps its old file, says so, and keeps the dialog up for another answer.
TEST_F(SavePlay, ASaveThatCannotBeWrittenKeepsTheOldSlot) {
  const std::string old_slot = "an older slot file";
  m_files = {{"save/file04.dat", Bytes(old_slot.begin(), old_slot.end())}, {"save/file04c.dat/in_the_way", Bytes{1}}};
  std::string in = ClickLine(1000, kRowX, RowY(3)) + Line(1500, "text 新しい") + ClickLine(2000, 576, 410);
  in += Line(2600, "dump still") + ClickLine(3000, 748, 410) + Line(3400, "dump closed") + ClickLine(3800, 100, 100, "right");
  const PlayRun r = Play("refused", kSaveGame, Pictures(), in, 5000, Clicks());
  const std::vector<std::string> boxes = r.Fields("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('\t', boxes[0].find('\t') + 1)), "確認\tセーブに失敗しました。");
  EXPECT_EQ(r.Saved("file04.dat"), old_slot);
  // The dialog stayed up after the failure (its picture at the dialog's corner), and No closed it.
  const DumpImage still = r.Dump("still"), closed = r.Dump("closed");
  ASSERT_TRUE(still.ok && closed.ok);
  const SheetColour dialog = CellColour(save_sheets::kYesNoSheet, 0, 0);
  EXPECT_NEAR(still.at(200, 200)[0], dialog.r, 2);
  EXPECT_NE(closed.at(200, 200)[0], still.at(200, 200)[0]);
}

}  // namespace
