// The choice line: items laid out in the current window, labels cut at their field, the wait,
// the window shown, the glide target, and a choice line with no window.
#include "input_fixture.h"

#include <cstring>

#include "scene/hover.h"

namespace input_test {
namespace {

using ChoiceLine = InputTest;

// Checks how a script line such as /a/b// becomes choices. LayoutChoiceList is called directly for
// geometry, label limits and random bytes, or reached through a script stepped towards its wait;
// results are read from g_apSelectItem, g_nChoiceCount and the wait state. Item positions are
// relative to the window, while the glide target is a screen position. Loops that add a window per
// case clear the list and its index at the end, because AddWindow sets the index only while it is
// negative.
std::string Repeat(const char* utf8, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += utf8;
  return s;
}

TEST_F(ChoiceLine, ItemsFollowTheTextCursorAndLongLabelsTakeMoreLines) {
  struct Item {
    int32_t y, height;
  };
  struct Case {
    const char* what;
    std::string line;  // UTF-8
    // The height is (characters / 10 + 1) lines of 32 pixels: 9 give 32, 10 give 64, 25 give 96.
    // Each y adds the height before it, as in 62 + 64 = 126.
    std::vector<Item> items;
  } cases[] = {
      {"three short", "/はい/いいえ/わからない//", {{30, 32}, {62, 32}, {94, 32}}},
      {"a label of a full line is one line taller", "/はい/" + Repeat("あ", 10) + "/わからない//", {{30, 32}, {62, 64}, {126, 32}}},
      {"nine characters stay on one line", "/" + Repeat("あ", 9) + "/い//", {{30, 32}, {62, 32}}},
      {"two full lines and more", "/" + Repeat("あ", 25) + "/い/う//", {{30, 96}, {126, 32}, {158, 32}}},
  };
  for (const Case& c : cases) {
    CMsgWindow* w = AddWindow(kWndDefined);
    w->m_sCurY = 30;
    const int complete = LayoutChoiceList(w, SJ(c.line).c_str(), nullptr);
    EXPECT_EQ(complete, 1) << c.what;
    ASSERT_EQ(g_nChoiceCount, int32_t(c.items.size())) << c.what;
    for (size_t i = 0; i < c.items.size(); ++i) {
      const CSelectItem& it = g_apSelectItem[i];
      EXPECT_EQ(it.x, 40) << c.what << i;
      EXPECT_EQ(it.y, c.items[i].y) << c.what << i;
      EXPECT_EQ(it.width, 260) << c.what << i;
      EXPECT_EQ(it.height, c.items[i].height) << c.what << i;
    }
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

TEST_F(ChoiceLine, TheScriptLineShowsTheWindowWaitsAndGlidesToTheFirstChoice) {
  game.Write("txt/START.TXT", SJ("::START\r\n\r\n/はい/いいえ/わからない//\r\n::END\r\n"));
  plat::invalidate_path_cache();
  CMsgWindow* w = AddWindow(kWndDefined);
  q->m_pKeyManager->SetSmoothCursor(1);
  MoveTo(5, 5);
  StartScript("START");
  // Four steps at most, so a script that never reaches its wait fails the checks instead of
  // hanging the test.
  for (int i = 0; i < 4 && g_nPendState == 0; ++i) StepInnermostContext();
  EXPECT_EQ(g_nPendState, PND_SLCT);
  EXPECT_EQ(w->m_cState, kWndShown);
  EXPECT_EQ(g_nChoiceCount, 3);
  EXPECT_EQ(g_nChoiceHover, -1);
  EXPECT_EQ(g_apSelectItem[2].label, SJ("わからない"));
  EXPECT_EQ(q->m_bRepeatStep, 0);
  // The glide aims 4 pixels inside the first choice's lower-left corner.
  CMouse& m = q->m_pKeyManager->m_Mouse;
  EXPECT_TRUE(m.Moving());
  EXPECT_EQ(m.m_nTargetX, 100 + 40 + 4);
  // The lower edge is 400 + 30 + 32 = 462, the last row inside is 461, and 4 pixels above that is
  // 457.
  EXPECT_EQ(m.m_nTargetY, 400 + 30 + 32 - 5);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ChoiceLine, SkipOnEndsAtAChoice) {
  game.Write("txt/START.TXT", SJ("::START\r\n\r\n/はい/いいえ//\r\n::END\r\n"));
  plat::invalidate_path_cache();
  AddWindow();
  g_nMsgMode = MSG_SKIP;
  StartScript("START");
  for (int i = 0; i < 4 && g_nPendState == 0; ++i) StepInnermostContext();
  EXPECT_EQ(g_nPendState, PND_SLCT);
  EXPECT_EQ(g_nMsgMode, MSG_NORMAL);
}

TEST_F(ChoiceLine, LabelsStopAtTheirFieldAndSixteenChoicesDoNotWait) {
  CMsgWindow* w = AddWindow();
  w->m_cCharsPerLine = 0;  // no wrapping: nothing divides by the line length
  std::string list = "/" + Repeat("あ", 200) + "/";
  // With the long label these make sixteen items; the layout returns 0 and keeps fifteen, so index
  // 14 is the last.
  for (int i = 0; i < 15; ++i) list += "い/";
  list += "/";
  EXPECT_EQ(LayoutChoiceList(w, SJ(list).c_str(), nullptr), 0);
  EXPECT_EQ(g_nChoiceCount, 15);
  // The label is 400 bytes long in the script's encoding; the 254 kept are 127 whole two-byte
  // characters.
  EXPECT_EQ(g_apSelectItem[0].label.size(), 254u);
  EXPECT_EQ(g_apSelectItem[0].height, 32);
  EXPECT_EQ(g_apSelectItem[14].label, SJ("い"));
}

TEST_F(ChoiceLine, WithoutACurrentWindowTheLineOnlyShowsItsBox) {
  game.Write("txt/START.TXT", SJ("::START\r\n\r\n/はい/いいえ//\r\n::END\r\n"));
  plat::invalidate_path_cache();
  StartScript("START");
  // No stop on the wait state here: all four steps run, and the single box shows that the line is
  // not tried again.
  for (int i = 0; i < 4; ++i) StepInnermostContext();
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"デバッグ\t名前ラベルを表示するカレントウィンドウが設定されていません。"}));
}

}  // namespace
}  // namespace input_test

namespace input_test {
namespace {

TEST_F(ChoiceLine, AnEndedTransitionGlidesOnlyWhileAChoiceWaits) {
  CMsgWindow* w = AddWindow();
  ThreeChoices(w);
  q->m_pKeyManager->SetSmoothCursor(1);
  CMouse& m = q->m_pKeyManager->m_Mouse;
  for (uint32_t state : {PND_PROMPT, PND_SLCT}) {
    // Puts the target at a known 0, 0, so a call that does nothing is told apart from one that
    // aims at 144, 457.
    m.Glide(POINT{0, 0}, POINT{0, 0});
    MoveTo(5, 5);
    g_nPendState = state;
    GlideCursorIfChoosing();
    EXPECT_EQ(m.m_nTargetX, state == PND_SLCT ? 144 : 0) << state;
    EXPECT_EQ(m.m_nTargetY, state == PND_SLCT ? 457 : 0) << state;
  }
}

}  // namespace
}  // namespace input_test

namespace input_test {
namespace {

TEST_F(ChoiceLine, OddWindowValuesNeitherOverflowNorReachOutside) {
  struct Case {
    // The extremes make sums such as x + width or cur_y + a line height pass the 32-bit range; the
    // last case puts a negative line length on a visible window.
    int32_t x, y, cur_y, chars_per_line, char_spacing;
    bool on_screen;
  } cases[] = {
      {INT32_MAX - 3, INT32_MAX - 3, INT32_MAX - 10, 10, 2, false},
      {INT32_MIN + 1, -500, INT32_MIN + 1, INT32_MAX, 1000, false},
      {100, 400, 30, -4, 2, true},
  };
  const size_t screen_bytes = size_t(1280) * 720 * 4;
  for (const Case& c : cases) {
    // Every screen holds one mark, so anything drawn shows.
    for (uint8_t* bits : {g_pSceneBits, g_pComposeBits, g_pPreviousBits, g_pDisplayBits}) std::memset(bits, 0x5A, screen_bytes);
    CMsgWindow* w = AddWindow(kWndHidden);
    w->m_sX = c.x, w->m_sY = c.y, w->m_sCurY = c.cur_y;
    w->m_cCharsPerLine = c.chars_per_line, w->m_cCharSpacing = c.char_spacing;
    MakeImage(w->m_Frame, 20, 20, {{1, 2, 3}}, "frame");
    MakeImage(w->m_LineIcon, 8, 8, {{1, 2, 3}, {4, 5, 6}}, "icon");
    AddSystemButton(w, "automode", 10, 10);
    EXPECT_EQ(LayoutChoiceList(w, SJ("/" + std::string(60, 'a') + "/はいはいはいはいはいはいはいはいはいはいはいはい/う//").c_str(), nullptr), 1);
    EXPECT_EQ(g_nChoiceCount, 3);
    g_nPendState = PND_SLCT;
    MoveTo(640, 360);
    UpdateMsgHover();
    SelectChoice(w, -1, 1, nullptr);
    // The box is shown, and where it lies on the screen it is seen.
    EXPECT_EQ(w->m_cState, kWndShown) << c.x;
    // Display indexes the buffer straight from its arguments, so reading at an off-screen corner
    // would go outside it.
    if (c.on_screen) {
      EXPECT_NE(Display(c.x, c.y), (Bgr{0x5A, 0x5A, 0x5A}));
    }
    EXPECT_EQ(g_nChoiceHover, 1) << c.x;
    OnMsgKey(KEY_DOWN);
    EXPECT_EQ(g_nChoiceHover, 2) << c.x;
    OnMsgClick(1);
    // Set by hand, so that refresh, hover and glide also run on these values outside the choice
    // wait.
    g_nPendState = PND_PROMPT;
    RefreshScreen();
    UpdateMsgHover();
    GlideCursorToFirstChoice();
    // Nothing was drawn outside the window's part of the screen.
    const int64_t l = std::clamp<int64_t>(c.x, 0, 1280), t = std::clamp<int64_t>(c.y, 0, 720);
    // Summed in 64 bits, because x + 1000 can pass INT32_MAX. The first two cases give an empty
    // rectangle, so the whole screen must keep its mark; the third leaves out x 100 to 1099 and y
    // 400 to 649.
    const int64_t r = std::clamp<int64_t>(int64_t(c.x) + 1000, 0, 1280), b = std::clamp<int64_t>(int64_t(c.y) + 250, 0, 720);
    size_t changed = 0;
    for (int64_t y = 0; y < 720; ++y)
      for (int64_t x = 0; x < 1280; ++x) {
        if (x >= l && x < r && y >= t && y < b) continue;
        const uint8_t* p = g_pDisplayBits + (size_t(y) * 1280 + size_t(x)) * 4;
        if (p[0] != 0x5A || p[1] != 0x5A || p[2] != 0x5A) ++changed;
      }
    EXPECT_EQ(changed, 0u) << c.x;
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

}  // namespace
}  // namespace input_test

namespace input_test {
namespace {

// Random bytes after the opening slash: the layout stays within its fields whatever a script holds.
TEST_F(ChoiceLine, RandomLinesKeepTheLimits) {
  CMsgWindow* w = AddWindow();
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return uint8_t(seed >> 16);
  };
  const uint8_t alphabet[] = {'/', '/', '/', 0x82, 0xA0, 0x81, 0x40, 'a', 0xE0, 0xFF, 0x7F};
  for (int round = 0; round < 3000; ++round) {
    std::string line = "/";
    const int n = next() * 3;
    for (int i = 0; i < n; ++i) {
      const uint8_t r = next();
      // Bytes of 200 and up go in raw. No zero can arise either way, so c_str() passes the whole
      // line.
      line += char(r < 200 ? alphabet[r % sizeof alphabet] : r);
    }
    std::vector<std::string> labels;
    const int complete = LayoutChoiceList(w, line.c_str(), &labels);
    ASSERT_LE(g_nChoiceCount, kMaxChoices);
    ASSERT_EQ(size_t(g_nChoiceCount), labels.size());
    for (int i = 0; i < kMaxChoices; ++i) {
      // Slots past g_nChoiceCount are checked too, so they must keep the same limits and the
      // unbroken chain of y positions.
      const CSelectItem& it = g_apSelectItem[i];
      ASSERT_LE(it.label.size(), kMaxChoiceLabel);
      ASSERT_EQ(it.height % 32, 0);
      if (i > 0) {
        ASSERT_EQ(it.y, g_apSelectItem[i - 1].y + g_apSelectItem[i - 1].height) << line;
      }
    }
    // Checked in one direction only: a complete list must have had its double slash, but a line
    // that has one can still be incomplete, as with sixteen choices.
    if (complete) {
      ASSERT_NE(line.find("//"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace input_test
