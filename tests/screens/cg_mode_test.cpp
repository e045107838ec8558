// The CG gallery headless: its categories (two lists loose, one only in the script archive), the
// unlocked thumbnails with their count and tint by hover, the lock picture, two pages of ten
// groups; the viewer's order, scroll and frame sets; damaged lists refused.
#include <cstring>

#include "scene/choice.h"
#include "screens/cg_mode.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "tests/screens/gallery_fixture.h"

namespace {

using namespace screen_test;

class CGMode : public GalleryTest {
 protected:
  void SetUp() override {
    // Ten groups: 1 (three rows, the middle one locked), 2 (locked), the tall pictures of groups
    // 100 and 101, a frame set, and five more, of which only the last (page 1) is unlocked.
    WriteList("cglist00.dat", {{"ev01a", 1},
                                {"ev01b", 1},
                                {"ev01c", 1},
                                {"ev02", 2},
                                {"tall100", 100},
                                {"tall101", 101},
                                {"anim", 4},
                                {"ev06", 6},
                                {"ev07", 7},
                                {"ev08", 8},
                                {"ev09", 9},
                                {"ev10", 10}});
    WriteList("cglist01.dat", {{"ev11", 11}});
    ArchiveList("cglist02.dat", {{"ev12", 12}});
    GalleryTest::SetUp();
    Pictures("cgm", {"000", "001", "100", "200"});
    Picture("ev01a.bmp", FlatBmp(10, 20, 30));
    Picture("ev01c.bmp", FlatBmp(30, 20, 10));
    Picture("tall100.bmp", TallBmp());
    Picture("tall101.bmp", TallBmp());
    Picture("anim.abm", FrameSet());
    Picture("ev10.bmp", FlatBmp(90, 90, 90));
    // Unlocking ignores the case of the variable's name.
    for (const char* name : {"EV01A", "ev01c", "tall100", "Tall101", "anim", "ev10", "ev11", "ev12"})
      SymAppendInt(name, g_pGlobalVarList, 1);
  }
  void TearDown() override {
    g_pGlobalVarList.Clear();
    GalleryTest::TearDown();
  }
};

TEST_F(CGMode, ThePageShowsWhatIsUnlockedAndItsLooksFollowTheCursor) {
  // Entering: the previous picture to black (7 x 33 ms), the page in (7 x 15 ms).
  DumpAt(600, "plain");
  At(700, "mouse 368 204");
  DumpAt(800, "hovered");
  // A locked thumbnail pressed: the lock picture untinted; let go, the viewer opens and closes.
  At(820, "mouse 658 204");
  At(850, "button left down");
  DumpAt(900, "pressed");
  At(950, "button left up");
  ClickAt(1100, 862, 65);  // page 1
  DumpAt(1400, "page1");
  ClickAt(1500, 116, 488);  // tab 2: the list only in the archive
  DumpAt(1800, "tab2");
  KeyAt(1900, "SPACE");
  EXPECT_EQ(q->RunCGMode(), 0);
  EXPECT_TRUE(Log("box").empty());
  const DumpImage plain = Dumped("plain"), hovered = Dumped("hovered"), pressed = Dumped("pressed"),
                  page1 = Dumped("page1"), tab2 = Dumped("tab2");
  ASSERT_TRUE(plain.ok && hovered.ok && pressed.ok && page1.ok && tab2.ok);

  // Three tabs, the current one chosen; two page buttons, page 0 chosen; the return button.
  EXPECT_TRUE(Near(Px(plain, 116, 168), SheetLook(kChipSheet, 0, 2)));
  EXPECT_TRUE(Near(Px(plain, 116, 328), SheetLook(kChipSheet, 1, 0)));
  EXPECT_TRUE(Near(Px(plain, 116, 488), SheetLook(kChipSheet, 2, 0)));
  EXPECT_TRUE(Near(Px(plain, 814, 65), SheetLook(kChipSheet, 3, 2)));
  EXPECT_TRUE(Near(Px(plain, 862, 65), SheetLook(kChipSheet, 4, 0)));
  EXPECT_EQ(Px(plain, 910, 65), Background(0));
  EXPECT_TRUE(Near(Px(plain, 95, 638), SheetLook(kChipSheet, 13, 0)));

  // Slot 0 (two of three unlocked): its cell darkened by half, a quarter when hovered, as it is
  // when pressed; its count in white at the top right.
  const Bgr cell0 = Cell(0, 0, 0);
  EXPECT_TRUE(Near(Px(plain, 368, 204), Tinted(cell0, 128), 1));
  EXPECT_TRUE(Near(Px(hovered, 368, 204), Tinted(cell0, 64), 1));
  EXPECT_TRUE(Near(Px(pressed, 658, 204), kLock));
  EXPECT_TRUE(Near(Px(pressed, 368, 204), Tinted(cell0, 128), 1));
  EXPECT_GT(White(plain, 460, 132, 496, 152), 10);
  EXPECT_EQ(White(plain, 240, 132, 455, 152), 0);
  // Slot 1 (locked): the lock picture, no count.
  EXPECT_TRUE(Near(Px(plain, 658, 204), Tinted(kLock, 128), 1));
  EXPECT_EQ(White(plain, 530, 132, 786, 276), 0);
  // Slot 4, the frame set: one of one, "1/1".
  EXPECT_GT(White(plain, 740, 329, 786, 349), 10);

  // Page 1: only the tenth group, the other slots background.
  EXPECT_TRUE(Near(Px(page1, 368, 204), Tinted(Cell(0, 1, 0), 128), 1));
  EXPECT_EQ(Px(page1, 658, 204), Background(0));
  EXPECT_EQ(Px(page1, 948, 600), Background(0));
  EXPECT_TRUE(Near(Px(page1, 862, 65), SheetLook(kChipSheet, 4, 2)));
  // Tab 2: its background and thumbnails, page buttons gone (one page).
  EXPECT_TRUE(Near(Px(tab2, 116, 488), SheetLook(kChipSheet, 2, 2)));
  EXPECT_TRUE(Near(Px(tab2, 368, 204), Tinted(Cell(2, 0, 0), 128), 1));
  EXPECT_EQ(Px(tab2, 814, 65), Background(2));
  EXPECT_EQ(Px(tab2, 658, 204), Background(2));
}

TEST_F(CGMode, HoverPassesOverWhatIsNotShown) {
  CCGMode& cg = Screens()->cg;
  At(600, "key down SPACE");
  At(650, "key up SPACE");
  EXPECT_EQ(q->RunCGMode(), 0);
  // After a run: page 0 of the first list (three tabs, two pages). Tabs beyond the lists and
  // pages beyond two are not hovered.
  EXPECT_EQ(cg.HitRow(116, 168), 0);
  EXPECT_EQ(cg.HitRow(232, 232), 0);  // both edges belong to the row
  EXPECT_EQ(cg.HitRow(910, 65), kNoButton);
  EXPECT_EQ(cg.HitRow(95, 638), 20);
}

// The arrow keys move the cursor only onto rows that are there: on page 1 (one thumbnail) right
// stays on it (decide then opens its viewer), down goes to the return button.
TEST_F(CGMode, TheArrowKeysPassOverRowsThatAreNotThere) {
  ClickAt(600, 862, 65);
  At(900, "mouse 368 204");
  KeyAt(1000, "RIGHT");
  KeyAt(1200, "RETURN");
  DumpAt(1900, "viewer");
  KeyAt(2000, "SPACE");
  KeyAt(2800, "DOWN");
  KeyAt(3000, "RETURN");
  // Should the keys go wrong, these end the gallery late.
  KeyAt(6000, "SPACE");
  KeyAt(7000, "SPACE");
  const uint32_t start = Now();
  EXPECT_EQ(q->RunCGMode(), 0);
  EXPECT_LT(Now() - start, 3600u);
  const DumpImage viewer = Dumped("viewer");
  ASSERT_TRUE(viewer.ok);
  EXPECT_EQ(Px(viewer, 640, 360), (Bgr{90, 90, 90}));
}

TEST_F(CGMode, TheViewerShowsAGroupsUnlockedPicturesInOrder) {
  // Slot 0: the first picture, then (decide) the third, then (decide) the gallery again.
  ClickAt(600, 368, 204);
  DumpAt(1300, "first");
  KeyAt(1400, "RETURN");
  DumpAt(1900, "third");
  KeyAt(2000, "RETURN");
  DumpAt(2700, "gallery");
  // The locked slot opens nothing: the page stays, with no fade.
  ClickAt(2800, 658, 204);
  DumpAt(2960, "locked");
  KeyAt(3100, "SPACE");
  EXPECT_EQ(q->RunCGMode(), 0);
  const DumpImage first = Dumped("first"), third = Dumped("third"), gallery = Dumped("gallery"),
                  locked = Dumped("locked");
  ASSERT_TRUE(first.ok && third.ok && gallery.ok && locked.ok);
  EXPECT_EQ(Px(first, 640, 360), (Bgr{10, 20, 30}));
  EXPECT_EQ(Px(third, 640, 360), (Bgr{30, 20, 10}));
  EXPECT_TRUE(Near(Px(gallery, 116, 168), SheetLook(kChipSheet, 0, 2)));
  EXPECT_TRUE(Near(Px(locked, 658, 204), Tinted(kLock, 64), 1));
  EXPECT_TRUE(Near(Px(locked, 116, 168), SheetLook(kChipSheet, 0, 2)));
}

TEST_F(CGMode, ATallPictureScrollsByItsGroupNumber) {
  struct Case {
    const char* name;
    int x, y;         // the thumbnail
    int first, last;  // the top row shown early in the scroll and at its end
  } cases[] = {{"down", 948, 204, 0, 720}, {"up", 368, 401, 720, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickAt(600, c.x, c.y);
    // The viewer opens at about 800 and shows the picture from about 1300: four pixels a tick.
    DumpAt(1500, std::string(c.name) + "-early");
    DumpAt(3000, std::string(c.name) + "-middle");
    DumpAt(8000, std::string(c.name) + "-end");
    KeyAt(8100, "SPACE");
    KeyAt(9000, "SPACE");
    EXPECT_EQ(q->RunCGMode(), 0);
    const DumpImage early = Dumped(std::string(c.name) + "-early"), middle = Dumped(std::string(c.name) + "-middle"),
                    end = Dumped(std::string(c.name) + "-end");
    ASSERT_TRUE(early.ok && middle.ok && end.ok);
    const int e = RowOf(early, 0), m = RowOf(middle, 0);
    EXPECT_NEAR(e, c.first, 60);
    EXPECT_EQ(m % 4, 0);
    EXPECT_TRUE(c.first < c.last ? e < m && m < c.last : e > m && m > c.last) << e << " " << m;
    EXPECT_EQ(RowOf(end, 0), c.last);
    EXPECT_EQ(RowOf(end, 719), c.last + 719);
    runner->Clock().Sleep(500);
  }
}

TEST_F(CGMode, AFrameSetIsAnimatedOverItsFirstFrame) {
  ClickAt(600, 658, 401);
  for (int k = 0; k < 6; ++k) DumpAt(1500 + 20 * k, "frame" + std::to_string(k));
  KeyAt(1800, "SPACE");
  KeyAt(2500, "SPACE");
  EXPECT_EQ(q->RunCGMode(), 0);
  std::set<int> seen;
  for (int k = 0; k < 6; ++k) {
    const DumpImage img = Dumped("frame" + std::to_string(k));
    ASSERT_TRUE(img.ok);
    for (int f = 0; f < 3; ++f)
      if (Near(Px(img, 640, 360), kFrameColours[f])) seen.insert(f);
    // Frames 1 and 2 cover the middle only: frame 0 stays under them at the edge.
    EXPECT_TRUE(Near(Px(img, 10, 10), kFrameColours[0]));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

class CGModeLists : public GalleryTest {};

TEST_F(CGModeLists, ADamagedOrMissingListIsRefusedWithItsBox) {
  Bytes unended = WriteAlbumList({{"ev01", 1}});
  for (size_t i = 0; i < 32; ++i) unended[i] = 'e';
  struct Case {
    const char* name;
    Bytes list;  // empty: no list at all
  } cases[] = {{"missing", {}},
               {"short", Bytes(6, 0)},
               {"rows past the data", WriteAlbumList({{"ev01", 1}}, 40)},
               {"groups past the runs", WriteAlbumList({{"ev01", 1}}, std::nullopt, 2)},
               {"a name without its end", unended}};
  Pictures("cgm", {"000"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(game.path / "cglist00.dat");
    if (!c.list.empty()) WriteList("cglist00.dat", {}, c.list);
    plat::invalidate_path_cache();
    FillDisplay(1, 2, 3);
    const std::vector<uint8_t> before = DisplayBytes();
    const size_t boxes = Log("box").size();
    EXPECT_EQ(q->RunCGMode(), -1);
    ASSERT_EQ(Log("box").size(), boxes + 1);
    EXPECT_EQ(Log("box").back(), "メッセージ\tcglist.datのファイルデータ取得に失敗しました。\tok");
    EXPECT_EQ(DisplayBytes(), before);
  }
}

}  // namespace
