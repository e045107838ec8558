// The slot file's bytes: a small slot checked word by word against the layout, the records the
// format does not count read back apart by what follows them, and damaged files refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "script/save_slot.h"
#include "script/saved_game.h"

namespace {

using Words = std::vector<uint32_t>;

// Text as little-endian words: the bytes, then zero bytes up to `bytes` (a padded text when
// bytes is 0: its NUL and the zeros to the next word).
Words Text(const std::string& s, size_t bytes = 0) {
  // (size + 4) / 4 * 4 leaves room for at least one NUL: "xyz" takes 4 bytes, "START" takes 8, and
  // a text that fills its last word exactly, such as "icon", gains a whole zero word. An empty
  // text is one zero word.
  if (bytes == 0) bytes = (s.size() + 4) / 4 * 4;
  std::vector<uint8_t> b(s.begin(), s.end());
  // The resize pads with zeros, but it would also cut a text longer than the given `bytes`,
  // without a NUL.
  b.resize(bytes, 0);
  Words w(bytes / 4);
  std::memcpy(w.data(), b.data(), bytes);
  return w;
}
// A fixed name field is 32 bytes, so 8 words whatever the text. An empty name is 8 zero words,
// which matters to the tests on uncounted records.
Words Name(const std::string& s) { return Text(s, 32); }
// Taking the left side by value lets a long chain of + build one layout without changing the parts
// it starts from.
Words operator+(Words a, const Words& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Single words are appended by this overload, so a chain can mix texts and numbers in file order.
// Signed values are given as their 32-bit patterns, such as 0xFFFFFFFE for -2.
Words operator+(Words a, uint32_t w) {
  a.push_back(w);
  return a;
}

std::vector<uint8_t> Bytes(const Words& w) {
  std::vector<uint8_t> b(w.size() * 4);
  std::memcpy(b.data(), w.data(), b.size());
  return b;
}

// A refused build marks the test as failed but does not stop it, so the caller then works on
// whatever `out` holds.
std::vector<uint8_t> Build(const SavedGame& g) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(BuildSlotData(g, out));
  return out;
}

// The base slot that the other tests change. They lean on its shape: one window with two buttons,
// the container at vars[2], one choice, and exactly one gauge at the end of the file.
SavedGame SmallGame() {
  SavedGame g;
  g.title = "Scene";
  g.comment = "note";
  g.voice = "v001";
  g.file = "SUB";
  g.label = "START";
  g.local = "L1";
  g.line = 7;
  g.cursor = 6;
  // Four characters, a backslash and an f among them, so the NUL needs a second word and the text
  // takes 8 bytes.
  g.page_text = "ab\\f";
  g.shown_text = "xyz";
  g.bgm_mode = 2;
  g.bgm_name = "bgm01.ogg";
  g.se_mode = 1;
  g.se_name = "se01.ogg";
  g.env_mode = 2;
  g.env_name = "env01.ogg";
  g.tone = 3;
  g.cur_window = 0;
  g.script_mode = 1;
  g.pend_state = 0x10;
  g.text_inline = 0;
  // The kind of frame decides what follows its name in the file: "top" has nothing, "gsb" has two
  // texts, the number and a third text, and "wh" has the number alone.
  g.stack = {{"top", "", "", "", 0}, {"gsb", "START", "START", "", 12}, {"wh", "", "", "", 9}};
  // Elements are written behind the container like variables, without a count, so the first word
  // that starts no element ends it.
  SavedVar items{"items", '*', 0, "", {{"que", '%', 5, "", {}}, {"que", '$', 0, "ab", {}}}};
  g.vars = {{"n", '%', 0xFFFFFFFFu, "", {}}, {"s", '$', 0, "hi", {}}, items};
  g.consts = {{"MAX", '%', 100, "", {}}};
  g.choice_count = 1;
  g.choices = {{10, 20, 300, 40, "go"}};
  SavedWindow w;
  w.x = 40;
  w.y = 480;
  w.width = 1200;
  // A negative size checks that the sign survives as the word 0xFFFFFFFE.
  w.height = -2;
  w.tint_word = 0x10203000;
  w.opacity = 70;
  w.home_x = 30;
  w.chars_per_line = 24;
  w.has_frame = true;
  w.frame = "frame";
  w.frame_y = 3;
  w.has_line_icon = true;
  w.line_icon = "icon";
  w.line_cells_m1 = 3;
  w.has_buttons = true;
  // In the file x and y come before the third name, unlike here. The -20 is written as 0xFFFFFFEC.
  w.buttons = {{"b1", "automode", "", 900, 8, 0, 0}, {"b2", "calllog", "ind", 960, 8, 1, -20}};
  g.windows = {w};
  // A sprite without a name still takes its full record of 16 words: 8 for the name and 8 numbers.
  g.sprites = {{"bg", 0, 0, 0, 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 1, 2, 1, 0}};
  g.fill = 0x00102030;
  g.readal = 1;
  g.rbtn = -1;
  g.buttons = {{"sb", 1000, 200, "yes", 10, 20}};
  g.gauges = {{0x40C0FF00, 100, 440, 300, 20, 0, 1, 0, 100, 60}};
  return g;
}

TEST(SlotLayout, ASmallSlotIsLaidOutWordByWord) {
  // The header is 4 + 16 + 5 * 8 + 2 = 62 words, so the first padded text starts at byte 248.
  const Words header = Words{1, 0, 0, 0} + Text("Scene", 64) + Name("note") + Name("v001") + Name("SUB") +
                       Name("START") + Name("L1") + 7u + 6u;
  ASSERT_EQ(header.size(), kSlotHeaderWords);
  // The has_ flags of a window have no words of their own: the tags FRM, PP and BTN behind its 18
  // words tell which parts it has. The choices alone carry a count, right after SEL.
  const Words expected =
      header + Text("ab\\f") + Text("xyz") +
      // B = 62 + P + S: the sounds, the tone, the window, the modes, the wait state, 1, inline.
      2u + 0u + Name("bgm01.ogg") + 1u + Name("se01.ogg") + 2u + Name("env01.ogg") + 3u + 0u + 1u + 0x10u + 1u + 0u +
      Text("STK") + Text("top") + Text("gsb") + Text("START") + Text("START") + 12u + Text("") + Text("wh") + 9u +
      Text("VAR") + Text("n") + uint32_t('%') + 0xFFFFFFFFu + Text("s") + uint32_t('$') + Text("hi") + Text("items") +
      uint32_t('*') + Text("que") + uint32_t('%') + 5u + Text("que") + uint32_t('$') + Text("ab") +
      Text("DEF") + Text("MAX") + uint32_t('%') + 100u +
      Text("SEL") + 1u + 10u + 20u + 300u + 40u + Text("go") +
      // One window: 18 words (reserved, rectangle, tint strength, tint area, tint word, opacity,
      // home, spacings, lines, characters), then its frame, its line-wait icon and two buttons.
      Text("WND") + 0u + 40u + 480u + 1200u + 0xFFFFFFFEu + 0u + 0u + 0u + 0u + 0u + 0x10203000u + 70u + 30u + 0u + 0u +
      0u + 0u + 24u + Text("FRM") + Name("frame") + 0u + 3u + Text("PP") + Name("icon") + 0u + 0u + 3u + Text("BTN") +
      Name("b1") + Name("automode") + 900u + 8u + Name("") + 0u + 0u + Name("b2") + Name("calllog") + 960u + 8u +
      Name("ind") + 1u + 0xFFFFFFECu +
      Text("SPR") + Name("bg") + 0u + 0u + 0u + 0u + 0u + 0u + 0u + 0u + Name("") + 0u + 0u + 0u + 0u + 1u + 2u + 1u + 0u +
      Text("BUF") + 0u + 0u + 0x00102030u + 1u + 0xFFFFFFFFu + 0u + 0u + 0u + Name("") + 0u + 0u + Text("BTN") +
      Name("sb") + 1000u + 200u + Text("yes") + 10u + 20u + Text("ANM") + Text("GG") + 0x40C0FF00u + 100u + 440u +
      300u + 20u + 0u + 1u + 0u + 100u + 60u;
  EXPECT_EQ(Build(SmallGame()), Bytes(expected));
}

TEST(SlotLayout, TheFixedFieldsSitAtTheirOffsets) {
  const std::vector<uint8_t> b = Build(SmallGame());
  // The length is given on both sides of the comparisons, so the NUL behind each name is compared
  // too instead of ending the string.
  auto at = [&](size_t off, size_t n) { return std::string(reinterpret_cast<const char*>(&b[off]), n); };
  EXPECT_EQ(at(16, 6), std::string("Scene\0", 6));
  EXPECT_EQ(at(80, 5), std::string("note\0", 5));
  EXPECT_EQ(at(112, 5), std::string("v001\0", 5));
  EXPECT_EQ(at(144, 4), std::string("SUB\0", 4));
  EXPECT_EQ(at(176, 6), std::string("START\0", 6));
  EXPECT_EQ(at(208, 3), std::string("L1\0", 3));
  // Only the lowest byte of the little-endian word is looked at, which is enough for values below
  // 256.
  EXPECT_EQ(b[240], 7);
  EXPECT_EQ(b[244], 6);
  EXPECT_EQ(at(248, 8), std::string("ab\\f\0\0\0\0", 8));
}

TEST(SlotLayout, NamesThatDoNotFitTheirFieldsAreCutOrRefused) {
  SavedGame g = SmallGame();
  // Cut on a character boundary: 30 ASCII bytes and a two-byte character do not fit 31.
  g.bgm_name = std::string(30, 'a') + "\x82\xA0";
  g.title = std::string(70, 't');
  SavedGame back;
  // Build runs twice here, giving the data from one temporary and the size from the other. Both
  // live until the call returns, and the call relies on the same game building the same number of
  // bytes.
  ASSERT_TRUE(ParseSlotData(Build(g).data(), Build(g).size(), back, nullptr));
  EXPECT_EQ(back.bgm_name, std::string(30, 'a'));
  EXPECT_EQ(back.title, std::string(63, 't'));
  // The script position must come back as it was: such a slot is not written.
  for (std::string SavedGame::*field : {&SavedGame::file, &SavedGame::label, &SavedGame::local}) {
    SavedGame long_name = SmallGame();
    // 32 characters fill the field and leave no room for the NUL, so the name could only be stored
    // cut.
    long_name.*field = std::string(32, 'x');
    std::vector<uint8_t> out;
    EXPECT_FALSE(BuildSlotData(long_name, out));
  }
}

TEST(SlotLayout, SlotsAndTheirFileNumbers) {
  // Slots count from 0 and files from 1, with two digits up to 99. Slot 99 becomes file00, while
  // slot 100 goes on with file101.
  struct Case {
    int slot;
    const char* file;
    const char* thumb;
  } cases[] = {{0, "file01.dat", "file01c.dat"},
               {41, "file42.dat", "file42c.dat"},
               {98, "file99.dat", "file99c.dat"},
               {99, "file00.dat", "file00c.dat"},
               {100, "file101.dat", "file101c.dat"}};
  for (const Case& c : cases) {
    const std::string p = SlotFilePath(c.slot), t = ThumbnailPath(c.slot);
    // The 6 is the length of "\save\". Only the end of the path is compared, as the folder before
    // it depends on where the program runs.
    EXPECT_EQ(p.substr(p.size() - std::strlen(c.file) - 6), std::string("\\save\\") + c.file) << c.slot;
    EXPECT_EQ(t.substr(t.size() - std::strlen(c.thumb) - 6), std::string("\\save\\") + c.thumb) << c.slot;
  }
  // The slots just outside both ends of the range 0 to 100 give an empty path.
  EXPECT_EQ(SlotFilePath(-1), "");
  EXPECT_EQ(SlotFilePath(101), "");
}

// Slots whose uncounted records only what follows them tells apart: each reads back as written.
TEST(SlotLayout, UncountedRecordsReadBackApart) {
  struct Case {
    const char* what;
    void (*make)(SavedGame&);
  } cases[] = {
      {"buttons on two windows", [](SavedGame& g) {
         // The copy keeps the frame and the icon of the first window, so the reader must find a
         // full window record right after the last button.
         SavedWindow second = g.windows[0];
         second.x = 7;
         second.buttons = {{"q", "quicksave", "", 5, 5, 0, 0}};
         g.windows.push_back(second);
       }},
      {"buttons followed by a window never set up", [](SavedGame& g) { g.windows.push_back(SavedWindow{}); }},
      {"a button without an image, as the original could write, between two buttons", [](SavedGame& g) {
         // A blank image name starts the button with zero words, and a window also starts with a
         // 0, so the first word alone cannot tell them apart.
         g.windows[0].buttons.insert(g.windows[0].buttons.begin() + 1, SavedWindowButton{"", "loadmenu", "", 3, 4, 0, 0});
         g.windows.push_back(SavedWindow{});
       }},
      {"a button without an image last", [](SavedGame& g) { g.windows[0].buttons.push_back(SavedWindowButton{}); }},
      {"no windows, sprites, buttons or gauges", [](SavedGame& g) {
         g.windows.clear();
         g.sprites.clear();
         g.buttons.clear();
         g.gauges.clear();
       }},
      {"an empty container before a variable", [](SavedGame& g) {
         // The container has no elements and no end mark, so the variable "n" behind it must not
         // be taken for its first element.
         g.vars.insert(g.vars.begin(), SavedVar{"empty", '*', 0, "", {}});
       }},
      {"a container of queue and stack elements", [](SavedGame& g) {
         g.vars[2].elements.push_back(SavedVar{"stack", '!', 0x3FC00000, "", {}});
       }},
      {"variables and constants named like tags", [](SavedGame& g) {
         // As padded texts these names are the same single word as the section tags. Only the
         // words behind them show that a variable follows and not a new section.
         g.vars.push_back(SavedVar{"DEF", '%', 1, "", {}});
         g.vars.push_back(SavedVar{"SEL", '$', 0, "x", {}});
         g.consts.push_back(SavedVar{"SEL", '%', 2, "", {}});
         g.consts.push_back(SavedVar{"WND", '*', 0, "", {}});
       }},
      {"images named like tags", [](SavedGame& g) {
         // The name's first word equals the tag that ends the list, but the rest of its 32-byte
         // field is zeros.
         g.sprites.push_back(SavedSprite{"BUF", 1, 2, 0, 0, 0, 0, 0, 0});
         g.buttons.push_back(SavedScriptButton{"ANM", 1, 2, "", 0, 0});
         g.windows[0].buttons.push_back(SavedWindowButton{"SPR", "x", "", 0, 0, 0, 0});
       }},
      {"fifteen choices", [](SavedGame& g) {
         // The count is set together with the list, so that the two agree.
         g.choice_count = 15;
         g.choices.assign(15, SavedChoice{1, 2, 3, 4, "c"});
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh game, so changes do not add up from one case to the next.
    SavedGame g = SmallGame();
    c.make(g);
    const std::vector<uint8_t> bytes = Build(g);
    SavedGame back;
    std::string why;
    ASSERT_TRUE(ParseSlotData(bytes.data(), bytes.size(), back, &why)) << c.what << ": " << why;
    // Equal bytes are not enough: a run of zeros split differently into windows and buttons could
    // be written back the same. The counts below catch that.
    EXPECT_EQ(Build(back), bytes) << c.what;
    EXPECT_EQ(back.windows.size(), g.windows.size()) << c.what;
    EXPECT_EQ(back.vars.size(), g.vars.size()) << c.what;
    EXPECT_EQ(back.consts.size(), g.consts.size()) << c.what;
    // Both sizes bound the loop, so a wrong number of windows is reported above without indexing
    // past the shorter list.
    for (size_t i = 0; i < g.windows.size() && i < back.windows.size(); ++i)
      EXPECT_EQ(back.windows[i].buttons.size(), g.windows[i].buttons.size()) << c.what << " window " << i;
  }
}

TEST(SlotLayout, DamagedFilesAreRefused) {
  const Words good = [] {
    const std::vector<uint8_t> b = Build(SmallGame());
    Words w(b.size() / 4);
    std::memcpy(w.data(), b.data(), b.size());
    return w;
  }();
  // Index of a word in the good slot.
  auto find = [&](const Words& what, size_t from = 0) {
    // The first match wins, so the tags looked up must not occur earlier in SmallGame as a text.
    for (size_t i = from; i + what.size() <= good.size(); ++i)
      if (std::equal(what.begin(), what.end(), good.begin() + std::ptrdiff_t(i))) return i;
    // The failure is recorded and index 0 returned, so the cases below can still be built.
    ADD_FAILURE() << "not in the slot";
    return size_t(0);
  };
  const size_t sel = find(Text("SEL")), stk = find(Text("STK")), anm = find(Text("ANM"));
  const size_t wnd = find(Text("WND")), var = find(Text("VAR"));
  // Each case is a changed copy of the good slot. The offsets follow the layout: sel + 1 is the
  // choice count, stk + 1 the first frame's name, and var + 2 the type word behind the one-word
  // name "n".
  struct Case {
    const char* what;
    Words words;
  } cases[] = {
      {"word 0 is 0", [&] { Words w = good; w[0] = 0; return w; }()},
      {"a thousand choices", [&] { Words w = good; w[sel + 1] = 1000; return w; }()},
      {"a negative choice count", [&] { Words w = good; w[sel + 1] = 0xFFFFFFFFu; return w; }()},
      {"an unknown call-stack frame", [&] { Words w = good; w[stk + 1] = Text("tip")[0]; return w; }()},
      {"the call stack's tag missing", [&] { Words w = good; w[stk] = 0; return w; }()},
      {"ANM not followed by GG", [&] { Words w = good; w[anm + 1] = 0; return w; }()},
      {"a window record without its reserved 0", [&] { Words w = good; w[wnd + 1] = 5; return w; }()},
      {"a variable of an unknown type", [&] { Words w = good; w[var + 2] = '#'; return w; }()},
      {"a gauge cut short", [&] { Words w = good; w.pop_back(); return w; }()},
      {"a text without its NUL to the end",
       [&] { Words w(good.begin(), good.begin() + std::ptrdiff_t(var + 1)); w.push_back(0x41414141u); return w; }()},
      {"windows and blank buttons that never reach the sprite section", [&] {
         // Every 0 word could begin a window or a button: each way must be tried, and none ends.
         Words w(good.begin(), good.begin() + std::ptrdiff_t(wnd + 1));
         // A blank window is 18 words and a blank button 28. The 858 zeros between two BTN tags
         // split in four ways: 30 buttons and 1 window, 21 and 15, 12 and 29, or 3 and 43. The
         // combinations multiply with each block, so trying them one by one would not end in
         // useful time.
         for (int i = 0; i < 20; ++i) w = w + Words(18, 0) + Text("BTN") + Words(28 * 30, 0);
         return w;
       }()},
      {"two hundred and fifty-seven windows", [&] {
         Words w(good.begin(), good.begin() + std::ptrdiff_t(wnd + 1));
         for (int i = 0; i < 257; ++i) w = w + Words(18, 0);
         // The good slot goes on from SPR, so the number of windows is the only thing left to
         // refuse.
         return w + Words(good.begin() + std::ptrdiff_t(find(Text("SPR"))), good.end());
       }()},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> b = Bytes(c.words);
    SavedGame back;
    std::string why;
    EXPECT_FALSE(ParseSlotData(b.data(), b.size(), back, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // Every truncation is refused, except those that end on a gauge's last word: the format has no
  // count and no end tag, so such a file is a whole slot with fewer gauges.
  const std::vector<uint8_t> b = Bytes(good);
  // Two words past ANM, behind GG, the first gauge begins. A gauge is 10 words, hence the 40
  // below. With one gauge in the slot and n below the full size, the only length accepted is
  // gauges_from itself, read as no gauges.
  const size_t gauges_from = (anm + 2) * 4;
  for (size_t n = 0; n < b.size(); ++n) {
    SavedGame back;
    const bool read = ParseSlotData(b.data(), n, back, nullptr);
    const bool whole = n >= gauges_from && (n - gauges_from) % 40 == 0;
    EXPECT_EQ(read, whole) << n;
    if (read) {
      EXPECT_EQ(back.gauges.size(), (n - gauges_from) / 40);
    }
  }
}

// Slots changed at random words (tags, zeros, type words, large counts), with words put in and
// taken out: each is read or refused, and what is read writes a slot that reads the same.
TEST(SlotLayout, RandomlyDamagedSlotsAreReadOrRefused) {
  const std::vector<uint8_t> good = Build(SmallGame());
  const uint32_t values[] = {0, 1, kTagSTK, kTagVAR, kTagDEF, kTagSEL, kTagWND, kTagFRM, kTagFP, kTagPP, kTagBTN,
                             kTagSPR, kTagBUF, kTagANM, kTagGG, '%', '$', '*', '!', 1000, 0xFFFFFFFFu, 0x7FFFFFFF};
  // The fixed seed gives the same damage on every run, so a failing round can be repeated by its
  // number.
  std::mt19937 random(4106);
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint32_t> w(good.size() / 4);
    std::memcpy(w.data(), good.data(), good.size());
    for (int k = 1 + int(random() % 4); k > 0; --k) {
      // Word 0 is never picked, since a wrong value there could refuse the slot before the rest is
      // looked at.
      const size_t at = 1 + random() % (w.size() - 1);
      // Half of the values come from the list, because a purely random word would hardly ever hit
      // a tag or a type.
      const uint32_t v = random() % 2 ? values[random() % std::size(values)] : uint32_t(random());
      switch (random() % 3) {
        case 0: w[at] = v; break;
        case 1: w.insert(w.begin() + std::ptrdiff_t(at), v); break;
        default: w.erase(w.begin() + std::ptrdiff_t(at)); break;
      }
    }
    std::vector<uint8_t> b(w.size() * 4);
    std::memcpy(b.data(), w.data(), b.size());
    SavedGame back;
    if (!ParseSlotData(b.data(), b.size(), back, nullptr)) continue;
    ++read;
    std::vector<uint8_t> again;
    if (!BuildSlotData(back, again)) continue;  // a position name longer than its field
    SavedGame twice;
    ASSERT_TRUE(ParseSlotData(again.data(), again.size(), twice, nullptr)) << "round " << round;
    // The comparison starts from the rewritten slot, not the damaged bytes: once written, a slot
    // must stay the same through another reading and writing.
    EXPECT_EQ(Build(twice), again) << "round " << round;
  }
  // Without this the test would pass even if every damaged slot were refused and nothing were
  // written back.
  EXPECT_GT(read, 0);
}

TEST(SlotLayout, AFixedNameWithoutItsNulKeepsThirtyOneBytes) {
  std::vector<uint8_t> b = Build(SmallGame());
  // Bytes 80 to 111 are filled, right up to the voice field at 112.
  std::memset(&b[80], 'c', 32);  // the comment field, full
  SavedGame back;
  ASSERT_TRUE(ParseSlotData(b.data(), b.size(), back, nullptr));
  EXPECT_EQ(back.comment, std::string(31, 'c'));
  // The next field is intact, so the missing NUL did not make the reader run on into it.
  EXPECT_EQ(back.voice, "v001");
}

}  // namespace
