// Small scripts as a game author writes them, played through qor-headless on a game of our own:
// choices in a second window, what follows a taken choice, skipping after a text that forbade
// it, an event picture remembered for the gallery, windows through a cut and a fade, `num` of
// signed and full-width texts, and odd-width pictures found loose, as members and packed.
#include <functional>

#include "script/global_data.h"
#include "script/script_state.h"
#include "tests/play/fixture_game.h"

namespace {

// Two windows of 1000 x 200, window 1 above window 0; text home (20, 20); choices are lines of
// 8 + 24 pixels from there. Script mode 1, where the decide button advances text.
const char* kPrelude =
    "::START\n"
    "\n"
    "wnd(2)\n"
    "wnd(0,POS,100,450)\n"
    "wnd(0,SIZE,1000,200)\n"
    "wnd(0,TXT,20,20,8,0,4,20)\n"
    "wnd(0,FRM,\"frame0\",0,0)\n"
    "wnd(1,POS,100,50)\n"
    "wnd(1,SIZE,1000,200)\n"
    "wnd(1,TXT,20,20,8,0,4,20)\n"
    "wnd(1,FRM,\"frame1\",0,0)\n"
    "fnt(24,0xFFFFFF,2,0x202020)\n"
    "spr(1)\n"
    "mode(1)\n";

struct Window {
  int x, y;
};
constexpr Window kWnd0{100, 450}, kWnd1{100, 50};
// A point on the frame away from any text.
constexpr int kFrameX = 1050, kFrameY = 600;

std::string MouseOn(int ms, Window w, int choice) {
  return std::to_string(ms) + " mouse " + std::to_string(w.x + 60) + " " + std::to_string(w.y + 20 + 32 * choice + 16) +
         "\n";
}
// The cursor onto a choice, then a click on it.
std::string Choose(int ms, Window w, int choice) { return MouseOn(ms, w, choice) + Click(ms + 100); }

Bytes Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Bytes px(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 255;
  return px;
}

std::vector<FixturePicture> WindowPictures() {
  return {{"frame0.abm", Store::kLoose, WriteAbm32(1000, 200, Solid(1000, 200, 40, 160, 200))},
          {"frame1.abm", Store::kMember, WriteAbm32(1000, 200, Solid(1000, 200, 200, 90, 30))},
          // Three looks stacked: normal, hover, pressed.
          {"button.bmp", Store::kLoose, WriteBmp24(100, 90, Solid(100, 90, 30, 200, 30), true)}};
}

std::vector<int> Rgb(const DumpImage& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

struct Case {
  const char* name;
  std::string script;  // after the prelude
  std::string input;
  int ms;
  std::function<void(const PlayRun&)> check;
};

class ScriptedScenes : public FixtureGame {
 protected:
  void RunCases(const std::vector<Case>& cases, const std::vector<FixturePicture>& extra = {}) {
    std::vector<FixturePicture> pictures = WindowPictures();
    pictures.insert(pictures.end(), extra.begin(), extra.end());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const PlayRun run = Play(c.name, std::string(kPrelude) + c.script, pictures, c.input, c.ms);
      c.check(run);
    }
  }
};

// The choice logged (its index) and when; -1 when none.
int ChoiceTime(const PlayRun& r, const std::string& index) { return r.First("choice", index); }

TEST_F(ScriptedScenes, ChoicesGoToTheWindowThatWasSelected) {
  // Each form selects window 1; the list is clicked there, where window 0 has nothing.
  auto in_window_1 = [](const PlayRun& r) {
    EXPECT_GE(ChoiceTime(r, "1"), 500);
    EXPECT_EQ(r.Fields("choice"), std::vector<std::string>{"1"});
    EXPECT_GE(r.First("caption", "done"), ChoiceTime(r, "1"));
  };
  const std::string list = "/か/き//\ntitle(\"done\")\n";
  const std::string input = Choose(400, kWnd1, 1);
  RunCases({
      {"number", ">1\n" + list, input, 1500, in_window_1},
      {"variable", "var %w\n%w=1\n>%w\n" + list, input, 1500, in_window_1},
      {"constant", ">SIZE\n" + list, input, 1500, in_window_1},
      // A name that is no variable or no constant is reported; an index outside the table, a
      // real variable and a text variable change nothing: window 1 stays the current window.
      {"errors",
       "var !r,$t\n>1\n>%nosuch\n>NOSUCH\n>2\n>-1\n>%r\n>%t\n" + list, input, 1500,
       [&](const PlayRun& r) {
         in_window_1(r);
         std::vector<std::string> boxes;
         for (const std::string& b : r.Fields("box"))
           if (b.rfind("デバッグ\t", 0) == 0) boxes.push_back(b);
         EXPECT_EQ(boxes, (std::vector<std::string>{"デバッグ\t変数%nosuchは宣言されていません。\tok",
                                                    "デバッグ\t名前付き定数 NOSUCH は定義されていません。\tok",
                                                    "デバッグ\t変数%rは宣言されていません。\tok",
                                                    "デバッグ\t変数%tは宣言されていません。\tok"}));
       }},
  });
}

TEST_F(ScriptedScenes, WhatFollowsATakenChoiceWaitsAsAnywhereElse) {
  // The first list is taken at 500 (the click's release at 550).
  const std::string first = "/か/き//\n";
  const std::string take = Choose(400, kWnd0, 0);
  RunCases({
      {"wait", first + "wait(1000)\ntitle(\"done\")\n", take, 3000,
       [](const PlayRun& r) {
         const int chose = ChoiceTime(r, "0");
         ASSERT_GE(chose, 500);
         const int done = r.First("caption", "done");
         EXPECT_GE(done, chose + 1000);
         EXPECT_LE(done, chose + 1000 + 100);
       }},
      {"pause", first + "pause\ntitle(\"done\")\n", take + Click(2000), 3000,
       [](const PlayRun& r) {
         ASSERT_GE(ChoiceTime(r, "0"), 500);
         EXPECT_GE(r.First("caption", "done"), 2050);
       }},
      {"second list", first + "/く/け//\ntitle(\"done\")\n", take + Choose(1500, kWnd0, 1), 3000,
       [](const PlayRun& r) {
         EXPECT_EQ(r.Fields("choice"), (std::vector<std::string>{"0", "1"}));
         EXPECT_GE(ChoiceTime(r, "1"), 1600);
         EXPECT_GE(r.First("caption", "done"), ChoiceTime(r, "1"));
       }},
      {"button select", "btn(1)\nbtnset(0,\"button\",600,200)\n" + first + "btnenable\ntitle(\"done\")\n",
       take + "1500 mouse 650 215\n" + Click(1600), 3000,
       [](const PlayRun& r) {
         ASSERT_GE(ChoiceTime(r, "0"), 500);
         EXPECT_GE(r.First("caption", "done"), 1650);
       }},
  });
}

TEST_F(ScriptedScenes, SkipComesBackWhenTheTextThatForbadeItEnds) {
  // The text ends in a line wait or at a page end; a click goes on; Ctrl held at 1000 skips the
  // wait that follows.
  const std::string after = "wait(3000)\ntitle(\"done\")\n";
  const std::string input = Click(500) + "1000 key down LCTRL\n1500 key up LCTRL\n";
  auto skipped = [](const PlayRun& r) {
    const int done = r.First("caption", "done");
    EXPECT_GE(done, 1000);
    EXPECT_LE(done, 1100);
  };
  RunCases({
      {"line wait", "skipdisable\nあ\n" + after, input, 5000, skipped},
      {"page end", "skipdisable\nあ\\f\n" + after, input, 5000, skipped},
  });
}

TEST_F(ScriptedScenes, AnEventPictureSeenIsInGlobalDataWithoutAnotherSave) {
  RunCases({{"cgon", "cgon(\"evpic\",0,0)\ntitle(\"seen\")\n", "", 1000,
             [](const PlayRun& r) {
               const int seen = r.First("caption", "seen");
               ASSERT_GE(seen, 0);
               int written = -1;
               for (const LogLine& l : r.log)
                 if (l.kind == "file" && l.rest.rfind("save/global.dat\t", 0) == 0 && l.ms <= seen) written = l.ms;
               EXPECT_GE(written, 0) << "global.dat is written when the picture is shown";
               const std::string bytes = r.Saved("global.dat");
               ParseGlobalData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
               const CSymbol* g = SymFind(g_pGlobalVarList, "evpic");
               ASSERT_NE(g, nullptr);
               EXPECT_EQ(g->type, '%');
               EXPECT_EQ(g->nValue, 1);
               g_pGlobalVarList.Clear();
             }}},
           {{"evpic.abm", Store::kLoose, WriteAbm32(4, 4, Solid(4, 4, 1, 2, 3))}});
}

TEST_F(ScriptedScenes, AShownWindowKeepsItsFrameThroughACutAndComesBackAfterAFade) {
  // The first text is dumped at 400 and its line wait clicked at 500; then the picture changes
  // and the second text is dumped in its own line wait.
  const std::string input = "400 dump before\n" + Click(500) + "1200 dump between\n2500 dump next\n";
  auto frame_of = [](const PlayRun& r, const std::string& dump) {
    const DumpImage img = r.Dump(dump);
    EXPECT_TRUE(img.ok) << dump;
    return img.ok ? Rgb(img, kFrameX, kFrameY) : std::vector<int>{};
  };
  RunCases({
      {"cut", "あ\nud(0)\nwait(1000)\nい\n", input, 3000,
       [&](const PlayRun& r) {
         const std::vector<int> frame = frame_of(r, "before");
         EXPECT_NE(frame, (std::vector<int>{0, 0, 0}));
         // The window and its text stand as they were before the cut.
         const DumpImage before = r.Dump("before"), between = r.Dump("between");
         ASSERT_TRUE(before.ok && between.ok);
         int differ = 0;
         for (int y = kWnd0.y; y < kWnd0.y + 200; ++y)
           for (int x = kWnd0.x; x < kWnd0.x + 1000; ++x) differ += Rgb(before, x, y) != Rgb(between, x, y);
         EXPECT_EQ(differ, 0);
         EXPECT_EQ(frame_of(r, "next"), frame);
       }},
      {"fade", "あ\nbout(300)\nbin(300)\nい\n", input, 3000,
       [&](const PlayRun& r) {
         const std::vector<int> frame = frame_of(r, "before");
         EXPECT_NE(frame, (std::vector<int>{0, 0, 0}));
         EXPECT_EQ(frame_of(r, "next"), frame);
       }},
  });
}

TEST_F(ScriptedScenes, AWindowFadedOutIsGoneFromTheDisplayWhenTheFadeEnds) {
  // Window 0 comes in, then fades out over three seconds from about 400; the display is dumped
  // beside the composition once the fade has ended, by the skip key held from 1000 or by time.
  const std::string script = ">0\nwndon(100)\nwait(300)\nwndoff(3000)\npause\n";
  auto window_gone = [](const PlayRun& r) {
    const DumpImage shown = r.Dump("shown"), display = r.Dump("off"), compose = r.Dump("offc");
    ASSERT_TRUE(shown.ok && display.ok && compose.ok);
    EXPECT_NE(Rgb(shown, kFrameX, kFrameY), (std::vector<int>{0, 0, 0})) << "the window was shown";
    int differ = 0;
    for (int y = kWnd0.y; y < kWnd0.y + 200; ++y)
      for (int x = kWnd0.x; x < kWnd0.x + 1000; ++x) differ += Rgb(display, x, y) != Rgb(compose, x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(Rgb(display, kFrameX, kFrameY), (std::vector<int>{0, 0, 0}));
  };
  RunCases({
      {"skip key", script,
       "350 dump shown\n1000 key down LCTRL\n1100 dump off\n1100 dump offc compose\n1200 key up LCTRL\n", 2000,
       window_gone},
      {"to its end", script, "350 dump shown\n3800 dump off\n3800 dump offc compose\n", 4000, window_gone},
  });
}

TEST_F(ScriptedScenes, NumReadsSignsAndFullWidthTexts) {
  struct Num {
    const char* text;
    int32_t value;
  } nums[] = {
      {"5", 5},           {"+5", 5},         {"--5", 5},           {"-+5", -5},         {"＋５", 5},
      {"－５", -5},       {"~-1", 0},        {"-0x10", -16},       {"0x-10", -16},      {"+0x10", 0},
      {"99999999999", 2147483647},           {"-99999999999", -2147483647},           {"--99999999999", INT32_MIN},
      {"x5", 0},
  };
  std::string script = "%dbg=1\n";
  std::vector<std::string> want;
  for (const Num& n : nums) {
    script += std::string("num(\"") + n.text + "\")\ndebug(%reg)\n";
    want.push_back("debugコマンド実行\t整数変数 reg の値は " + std::to_string(n.value) + " です。\tok");
  }
  RunCases({{"num", script, "", 1000, [&](const PlayRun& r) {
               std::vector<std::string> got;
               for (const std::string& b : r.Fields("box"))
                 if (b.rfind("debugコマンド実行\t", 0) == 0) got.push_back(b);
               ASSERT_EQ(got.size(), want.size());
               for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << nums[i].text;
             }}});
}

// A picture of 3 x 3 whose every pixel differs: rows of an odd width.
constexpr int kOddW = 3, kOddH = 3;
uint8_t PicB(int x, int y) { return uint8_t(20 + 70 * x + y); }
uint8_t PicG(int x, int y) { return uint8_t(30 + 60 * y + x); }
uint8_t PicR(int x, int y) { return uint8_t(250 - 25 * (x + 3 * y)); }
Bytes OddPicture() {
  Bytes px(size_t(kOddW) * kOddH * 4);
  for (int y = 0; y < kOddH; ++y)
    for (int x = 0; x < kOddW; ++x) {
      uint8_t* p = &px[(size_t(y) * kOddW + x) * 4];
      p[0] = PicB(x, y), p[1] = PicG(x, y), p[2] = PicR(x, y), p[3] = 255;
    }
  return px;
}
// The same picture through a palette: pixel (x, y) is entry 1 + x + 3y.
Bytes OddPalette() {
  Bytes pal(1024, 0);
  for (int y = 0; y < kOddH; ++y)
    for (int x = 0; x < kOddW; ++x) {
      uint8_t* e = &pal[size_t(1 + x + 3 * y) * 4];
      e[0] = PicB(x, y), e[1] = PicG(x, y), e[2] = PicR(x, y);
    }
  return pal;
}
Bytes OddIndices() {
  Bytes idx;
  for (int i = 0; i < kOddW * kOddH; ++i) idx.push_back(uint8_t(1 + i));
  return idx;
}

struct PictureFormat {
  std::string stem;
  const char* ext;
  Bytes bytes;
};
struct PictureStore {
  const char* suffix;
  Store store;
};

class OddPictures : public ScriptedScenes {
 protected:
  // Each picture in each store as the background at (10, 10), cut in and dumped, a click for the
  // next; every dump must show the odd picture pixel for pixel.
  void ExpectEachAsDrawn(const std::vector<PictureFormat>& formats, const std::vector<PictureStore>& stores) {
    std::vector<FixturePicture> pictures;
    std::vector<std::string> names;
    std::string script, input;
    int k = 0;
    for (const PictureFormat& f : formats)
      for (const PictureStore& s : stores) {
        const std::string name = f.stem + s.suffix;
        pictures.push_back({name + f.ext, s.store, f.bytes});
        names.push_back(name);
        script += "bgon(\"" + name + "\",10,10)\nud(0)\npause\n";
        input += std::to_string(400 + 500 * k) + " dump " + name + "\n" + Click(450 + 500 * k);
        ++k;
      }
    RunCases({{"rows", script, input, 500 * k + 500,
               [&](const PlayRun& r) {
                 for (const std::string& b : r.Fields("box")) ADD_FAILURE() << b;
                 for (const std::string& name : names) {
                   SCOPED_TRACE(name);
                   const DumpImage img = r.Dump(name);
                   ASSERT_TRUE(img.ok);
                   std::vector<std::vector<int>> got, want;
                   for (int y = 0; y < kOddH; ++y)
                     for (int x = 0; x < kOddW; ++x) {
                       got.push_back(Rgb(img, 10 + x, 10 + y));
                       want.push_back({PicR(x, y), PicG(x, y), PicB(x, y)});
                     }
                   EXPECT_EQ(got, want);
                 }
               }}},
             pictures);
  }
};

TEST_F(OddPictures, OddWidthPicturesLookTheSameLooseAsMembersAndPacked) {
  ExpectEachAsDrawn(
      {
          // Bottom-up colour rows of exactly 3 x W bytes.
          {"abm24", ".abm", WriteAbm24(kOddW, kOddH, OddPicture(), true, false)},
          {"abm8", ".abm", WriteAbm8(kOddW, kOddH, OddPalette(), OddIndices(), true)},
          // A bitmap's rows are padded to four bytes.
          {"bmp24", ".bmp", WriteBmp24(kOddW, kOddH, OddPicture(), true)},
          {"bmp8", ".bmp", WriteBmp8(kOddW, kOddH, OddPalette(), OddIndices(), true)},
      },
      {{"l", Store::kLoose}, {"m", Store::kMember}, {"p", Store::kPacked}});
}

TEST_F(OddPictures, BitmapsWithTheLongerHeadersOfImageEditorsLookAsTheirPixels) {
  // The palette follows the info header, whatever its length, and the rows start where the file
  // header says.
  // Four indices a row need no padding, as in an .abm: packed, only the header tells the two apart.
  Bytes four_wide;
  for (int y = 0; y < kOddH; ++y) {
    for (int x = 0; x < kOddW; ++x) four_wide.push_back(uint8_t(1 + x + 3 * y));
    four_wide.push_back(0);
  }
  std::vector<PictureFormat> formats;
  for (uint32_t header : {40u, 108u, 124u}) {
    const std::string h = std::to_string(header);
    formats.push_back({"b24h" + h, ".bmp", WriteBmp24(kOddW, kOddH, OddPicture(), true, header)});
    formats.push_back({"b8h" + h, ".bmp", WriteBmp8(kOddW, kOddH, OddPalette(), OddIndices(), true, header)});
    formats.push_back({"b8w4h" + h, ".bmp", WriteBmp8(kOddW + 1, kOddH, OddPalette(), four_wide, true, header)});
  }
  ExpectEachAsDrawn(formats, {{"l", Store::kLoose}, {"p", Store::kPacked}});
}

}  // namespace
