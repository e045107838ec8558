// The save and load screen in this process: the rows it reads from slot files of every kind of
// damage, the page and badge of the newest slot, the thumbnails it shows, and the comment kept
// over display-mode switches while it is typed.
#include <chrono>
#include <filesystem>
#include <functional>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "screens/save_mode.h"
#include "script/save_slot.h"
#include "tests/screens/save_sheets.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screen_test;
namespace fs = std::filesystem;

// A slot file's header: the tag word 1, the title at byte 16 and the comment at byte 80 as the
// bytes given (no NUL added), then some words of the rest.
std::string Header(const std::string& title, const std::string& comment) {
  std::string h(112 + 64, '\0');
  h[0] = 1;
  h.replace(16, std::min<size_t>(title.size(), 64), title.substr(0, 64));
  h.replace(80, std::min<size_t>(comment.size(), 32), comment.substr(0, 32));
  return h;
}

class SaveMode : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Picture("save_bk.bmp", save_sheets::Background());
    Picture("save_cp.abm", save_sheets::Chips());
    Picture("save_yn.abm", save_sheets::YesNo());
    q->m_bSaveEnabled = 1;
    fs::create_directories(game.path / "save");
  }
  void TearDown() override {
    g_pfnBeforePumpPass = m_savedHook;
    ScreenTest::TearDown();
  }
  void Slot(const std::string& name, const std::string& data) {
    game.Write("save/" + name, data);
    plat::invalidate_path_cache();
  }
  void Age(const std::string& name, int seconds_ago) {
    fs::last_write_time(game.path / "save" / name, fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
  }
  // Opens the save screen, closes it with the cancel button after `close_ms`.
  void OpenAndClose(uint32_t close_ms) {
    ClickAt(close_ms, 100, 100, "right");
    EXPECT_EQ(q->RunSaveMode(), 1);
  }
  CSaveMode& Screen() { return Screens()->save; }
  // Runs `fn` once, at the first pump pass `ms` from now.
  void DoAt(uint32_t ms, std::function<void()> fn) {
    if (!m_hooked) {
      m_savedHook = g_pfnBeforePumpPass;
      s_actions = &m_actions;
      s_previous = m_savedHook;
      g_pfnBeforePumpPass = [] {
        if (s_previous) s_previous();
        for (auto& a : *s_actions)
          if (a.second && plat::time_reached(plat::time_ms(), a.first)) {
            auto fn = std::move(a.second);
            a.second = nullptr;
            fn();
          }
      };
      m_hooked = true;
    }
    m_actions.push_back({Now() + ms, std::move(fn)});
  }

  std::vector<std::pair<uint32_t, std::function<void()>>> m_actions;
  static inline std::vector<std::pair<uint32_t, std::function<void()>>>* s_actions = nullptr;
  static inline void (*s_previous)() = nullptr;
  void (*m_savedHook)() = nullptr;
  bool m_hooked = false;
};

TEST_F(SaveMode, RowsShowWhatEachSlotFileHolds) {
  const std::string kanji15 = SJ("あいうえおかきくけこさしすせそ");  // 30 bytes
  std::string long_title;
  for (int i = 0; i < 40; ++i) long_title += SJ("題");  // 80 bytes, no NUL within 64
  Slot("file01.dat", std::string(50, '\1'));                        // shorter than its header
  Slot("file02.dat", Header("T", kanji15 + std::string(1, '\x82') + "X"));  // half a character at 30
  fs::create_directories(game.path / "save" / "file03.dat");          // not a file
  Slot("file05.dat", Header(long_title, "ok"));
  Slot("file06.dat", Header("Title", "Comment"));
  OpenAndClose(300);
  struct Case {
    int row;
    bool exists;
    std::string title, comment;
  } cases[] = {
      {0, true, "", ""},
      {1, true, "T", kanji15},
      {2, false, "", ""},
      {3, false, "", ""},
      // 31 characters of two bytes would be 62 bytes; the 63rd byte would be half of one.
      {4, true, long_title.substr(0, 62), "ok"},
      {5, true, "Title", "Comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const SaveRowText& row = Screen().Row(c.row);
    EXPECT_EQ(row.exists, c.exists ? 1 : 0);
    EXPECT_EQ(row.title, c.title);
    EXPECT_EQ(row.comment, c.comment);
    const std::string label = c.row == 9 ? "No.00" : "No.0" + std::to_string(c.row + 1);
    EXPECT_EQ(row.line.substr(0, 5), label);
    EXPECT_EQ(row.line.find("----/--/-- --:--") != std::string::npos, !c.exists);
  }
}

TEST_F(SaveMode, TheNewestSlotGivesThePageAndTheBadge) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> files;  // slot, seconds ago
    int newest, page;
  } cases[] = {
      {"none", {}, 255, 0},
      {"slot 37 last", {{2, 300}, {37, 10}, {80, 200}}, 37, 3},
      {"12 and 15 together", {{15, 50}, {12, 50}, {40, 100}}, 12, 1},
      {"slot 99 (file 00)", {{0, 100}, {99, 5}}, 99, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(game.path / "save");
    fs::create_directories(game.path / "save");
    for (auto [slot, ago] : c.files) {
      const std::string name = SlotFilePath(slot).substr(SlotFilePath(slot).rfind('\\') + 1);
      Slot(name, Header("t", "c"));
      Age(name, ago);
    }
    plat::invalidate_path_cache();
    // The badge of the newest row, seen while the screen is up.
    DumpAt(200, std::string("badge") + std::to_string(c.newest));
    OpenAndClose(300);
    EXPECT_EQ(Screen().Newest(), c.newest);
    EXPECT_EQ(Screen().Page(), c.page);
    if (c.newest == 255) continue;
    const DumpImage d = Dumped(std::string("badge") + std::to_string(c.newest));
    ASSERT_TRUE(d.ok);
    const int row = c.newest % 10;
    const uint8_t* p = d.at(664 + 505 + 36, 96 + 60 * row + 3 + 16);
    const SheetColour badge = save_sheets::BadgeColour();
    EXPECT_TRUE(Near({p[2], p[1], p[0]}, ColourOf(badge)));
    // No other row carries it.
    const int other = (row + 1) % 10;
    const uint8_t* o = d.at(664 + 505 + 36, 96 + 60 * other + 3 + 16);
    EXPECT_FALSE(Near({o[2], o[1], o[0]}, ColourOf(badge)));
  }
}

TEST_F(SaveMode, AThumbnailOfTheWrongSizeShowsTheBareBackground) {
  std::string flat(size_t(560) * 315 * 4, '\0');
  for (size_t i = 0; i < flat.size(); i += 4) flat[i] = 10, flat[i + 1] = 20, flat[i + 2] = 30;
  Slot("file01.dat", Header("a", "b"));
  Slot("file01c.dat", flat);
  Slot("file02.dat", Header("a", "b"));
  Slot("file02c.dat", flat.substr(0, flat.size() - 4));  // one pixel short
  Slot("file03.dat", Header("a", "b"));
  Slot("file03c.dat", flat + "0000");  // one pixel long
  Slot("file04.dat", Header("a", "b"));  // no thumbnail
  for (int row = 0; row < 4; ++row) {
    At(200 + 200 * row, "mouse 944 " + std::to_string(96 + 60 * row + 28));
    DumpAt(300 + 200 * row, "thumb" + std::to_string(row));
  }
  OpenAndClose(1200);
  const SheetColour bare = CellColour(save_sheets::kBackSheet, 0, 0);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const DumpImage d = Dumped("thumb" + std::to_string(row));
    ASSERT_TRUE(d.ok);
    const uint8_t* p = d.at(43 + 280, 157 + 150);
    if (row == 0) EXPECT_EQ((Bgr{p[2], p[1], p[0]}), (Bgr{10, 20, 30}));
    else EXPECT_TRUE(Near({p[2], p[1], p[0]}, ColourOf(bare), 0));
  }
}

// The comment typed so far stays in the box that is shown, all of it selected again, through
// switches between every pair of display modes while the dialog is up.
TEST_F(SaveMode, TheCommentSurvivesDisplayModeSwitches) {
  const std::string typed = SJ("星空");
  ClickAt(200, 944, 96 + 28);  // row 0
  At(600, "text 星空");
  struct Step {
    uint32_t ms;
    int mode;
  } steps[] = {{1000, 2}, {3000, 0}, {5000, 1}, {7000, 0}, {9000, 2}, {11000, 1}, {13000, 0}};
  std::vector<std::string> seen;
  for (const Step& s : steps)
    DoAt(s.ms, [&, s] {
      SetScreenMode(q->m_hWnd, s.mode);
      CChildEditWnd& box = Screen().ActiveBox();
      const plat::EditBox* b = box.Box();
      const bool all_selected = b && b->SelStart() == 0 && b->SelEnd() == typed.size();
      seen.push_back(std::to_string(g_nScreenMode) + " " + box.GetLine(1024) + (box.IsVisible() ? " shown" : " hidden") +
                     (all_selected ? " all" : ""));
      // The other box is hidden.
      const CChildEditWnd& other = &box == &Screen().Box(100) ? Screen().Box(101) : Screen().Box(100);
      if (other.IsVisible()) seen.push_back("both shown");
    });
  ClickAt(15000, 748, 410);  // No
  OpenAndClose(15500);
  std::vector<std::string> want;
  for (const Step& s : steps) want.push_back(std::to_string(s.mode) + " " + typed + " shown all");
  EXPECT_EQ(seen, want);
}

}  // namespace
