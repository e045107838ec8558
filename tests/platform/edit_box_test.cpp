// The edit field over the picture: typing two-byte characters as byte pairs, editing by whole
// characters, the selection typed over, and the keys the IME keeps while it composes.
#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/edit_box.h"
#include "platform/messages.h"

namespace {

void Type(plat::EditBox& b, const std::string& sjis) {
  for (unsigned char c : sjis) b.HandleMessage(WM_CHAR, c, 1);
}
void Key(plat::EditBox& b, uint32_t vk) { b.HandleMessage(WM_KEYDOWN, vk, 1); }

TEST(EditBox, EditsByWholeCharacters) {
  const std::string a = "a", ka = plat::utf8_to_sjis("か"), b = "b";
  struct Case {
    const char* name;
    std::vector<uint32_t> keys;  // from the caret at the end of "aかb"
    std::string text;
    size_t caret;
  } cases[] = {
      {"Backspace", {VK_BACK}, a + ka, 3},
      {"Backspace twice", {VK_BACK, VK_BACK}, a, 1},
      {"Left, Backspace", {VK_LEFT, VK_BACK}, a + b, 1},
      {"Home, Delete", {VK_HOME, VK_DELETE}, ka + b, 0},
      {"Home, Right, Delete", {VK_HOME, VK_RIGHT, VK_DELETE}, a + b, 1},
      {"Left, Left", {VK_LEFT, VK_LEFT}, a + ka + b, 1},
      {"Home, End, Delete", {VK_HOME, VK_END, VK_DELETE}, a + ka + b, 4},
      {"Home, Backspace", {VK_HOME, VK_BACK}, a + ka + b, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::EditBox box(nullptr, 100, RECT{0, 0, 100, 40}, 36);
    box.Show(true);
    Type(box, a + ka + b);
    ASSERT_EQ(box.Text(), a + ka + b);
    for (uint32_t k : c.keys) Key(box, k);
    EXPECT_EQ(box.Text(), c.text);
    EXPECT_EQ(box.Caret(), c.caret);
  }
}

TEST(EditBox, TypingReplacesTheSelectionAndControlCharactersTypeNothing) {
  plat::EditBox box(nullptr, 100, RECT{0, 0, 100, 40}, 36);
  box.SetText(plat::utf8_to_sjis("星の場面"));
  // A selection that would end inside a character ends before it.
  box.SetSel(0, 3);
  EXPECT_EQ(box.SelEnd(), 2u);
  box.SetSel(0, box.Text().size());
  for (unsigned char c : {'\b', '\t', '\r', '\x1b'}) box.HandleMessage(WM_CHAR, c, 1);
  EXPECT_EQ(box.Text(), plat::utf8_to_sjis("星の場面"));
  Type(box, plat::utf8_to_sjis("空"));
  EXPECT_EQ(box.Text(), plat::utf8_to_sjis("空"));
  EXPECT_EQ(box.SelStart(), box.SelEnd());
}

TEST(EditBox, WhileComposingTheKeysAreTheImes) {
  plat::EditBox box(nullptr, 100, RECT{0, 0, 100, 40}, 36);
  box.Show(true);
  box.SetFocus();
  Type(box, "ab");
  plat::set_composition("か");
  EXPECT_TRUE(box.Composing());
  EXPECT_EQ(box.Composition(), plat::utf8_to_sjis("か"));
  Key(box, VK_BACK);
  EXPECT_EQ(box.Text(), "ab");
  plat::set_composition("");
  EXPECT_FALSE(box.Composing());
  Key(box, VK_BACK);
  EXPECT_EQ(box.Text(), "a");
  // The focus leaving drops a composition.
  plat::set_composition("き");
  box.KillFocus();
  EXPECT_FALSE(box.Composing());
}

}  // namespace
