// The loop that sleeps while the scene waits, the refresh that draws again only the rows that
// changed and the overlay that leaves the composition on the display row by row leave the game
// as it was: every game below is run twice through qor-headless, once as it runs (blocking wait,
// partial recomposition, the display written with the weather) and once the long way (1-ms pacing
// on every pass, the whole scene recomposed and copied whole at every refresh), and the two logs,
// with a hash of every screen and of the window's picture at many moments, and the frame dumps
// are the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "tests/archive/run_tool.h"
#include "tests/play/demo_folder.h"
#include "tests/play/play_log.h"
#include "tools/writers/image_writers.h"

namespace {

namespace fs = std::filesystem;

// The demo's story read with clicks, the window hidden and shown by a right click, the buttons
// hovered, the third choice taken, the backlog paged with the wheel, a box of the menu refused.
std::string ReadingInput() {
  std::string in = "0 mouse 640 300\n";
  for (int k = 0; k < 12; ++k) in += Click(20000 + 1500 * k);
  in += Click(21800, "right");
  in += "26500 mouse 1000 530\n27000 mouse 1120 530\n27400 mouse 640 300\n";
  in += "37000 mouse 700 600\n37050 mouse 700 630\n37080 mouse 700 660\n" + Click(37100);
  in += "38000 wheel 1\n38500 menu 112\n39000 wheel 1\n39500 wheel -1\n40000 wheel -1\n";
  in += "40400 answer cancel\n40500 menu 112\n";
  in += "41000 mouse 640 300\n" + Click(41500) + Click(43000);
  return in;
}

// The first page waits; the window's "automode" button turns auto mode on.
std::string AutoInput() {
  return "0 mouse 640 300\n" + Click(20000) + "21000 mouse 1000 520\n" + Click(21100) + "21300 mouse 640 300\n";
}

// A page over the demo's pictures with everything moving that moves while a page waits: the
// animated clock and a character of frame groups under the window, the wait icons, the hover
// of the window's buttons and of the choices, a timed wait, the raster wave.
const char kClockPage[] =
    "::START\n\ntitle(\"qor-idle\")\nmode(1)\nspr(4)\nch(1,6,1)\nch(2,6,2)\nch(3,4,1)\n"
    "bgon(\"bg01\",0,0)\nchon(1,\"chr01\",LEFT,120,0,0)\nchon(2,\"chr02a\",RIGHT,120,0,0)\n"
    "chon(3,\"anim01\",1120,20,0,0)\nud(24,600)\nwait(700)\n"
    "wnd(1)\nwnd(0,POS,50,500)\nwnd(0,SIZE,1180,200)\nwnd(0,TXT,560,56,6,0,4,24)\n"
    "wnd(0,FRM,\"msgwnd01\",0,0)\nwnd(0,FP,\"pwait01\",-1,-1)\nwnd(0,PP,\"lwait01\")\n"
    "wnd(0,BTN,\"automode\",\"automode\",900,8)\nwnd(0,BTN,\"calllog\",\"calllog\",1030,8)\n"
    "fnt(24,0xFFFFFF,2,0x202020)\nwndon(300)\n"
    "[花子]「時計の音がする。」\n"
    "時計の針が、ゆっくりと回っていく。\n"
    "二人は黙って、それを見ていた。\\f\n"
    "/右へ/左へ//\n"
    "wait(1200)\n"
    "raster(1)\n波の向こうに、灯りが揺れた。\\f\nraster(0)\n"
    "柱の時計は、まだ動いている。\\f\n"
    "pause\n::END\n";

std::string ClockPageInput() {
  std::string in = "0 mouse 300 200\n";
  for (int ms = 2500; ms <= 16000; ms += 1700) in += Click(ms);
  // Over the choices and the window's button, then the second choice taken at 4200.
  in += "3000 mouse 630 570\n3300 mouse 630 600\n3600 mouse 1000 525\n3900 mouse 630 600\n4500 mouse 300 200\n";
  // The buttons hovered while the raster page waits.
  in += "6000 mouse 1000 525\n6500 mouse 1120 525\n7000 mouse 300 200\n";
  return in;
}

// Weather over moving pictures: snow, rain and petals with a scrolling fog over a character of
// frame groups, a frame set and transparent frames, under a shown window with a system sprite
// and with the window hidden; a shake, a cross-fade and a raster wave while it falls; the fog
// and the particles fading out, then the weather over a still scene.
const char kWeatherPage[] =
    "::START\n\ntitle(\"qor-weather\")\nmode(1)\nspr(5)\nch(1,6,1)\nch(2,6,2)\nch(4,4,1)\n"
    "bgon(\"bg01\",0,0)\nchon(1,\"chr01\",LEFT,120,0,0)\nchon(2,\"spark01\",RIGHT,120,0,0)\n"
    "chon(3,\"anim01\",600,300,0,0)\nchon(4,\"anim01\",1120,20,0,0)\nfall(1)\nfilter(1,\"fog01\",3,-2)\n"
    "ud(24,600)\nwait(700)\n"
    "wnd(1)\nwnd(0,POS,50,500)\nwnd(0,SIZE,1180,200)\nwnd(0,TXT,560,56,6,0,4,24)\n"
    "wnd(0,FRM,\"msgwnd01\",0,0)\nwnd(0,FP,\"pwait01\",-1,-1)\nwnd(0,PP,\"lwait01\")\n"
    "fnt(24,0xFFFFFF,2,0x202020)\nwndon(300)\n"
    "[花子]「雪が降ってきた。」\\f\n"
    "fall(2)\nef(1,11)\n雨に変わった。\\f\n"
    "fall(3)\nbgon(\"bg03\",0,0)\nud(1,500)\n花びらが舞う。\\f\n"
    "raster(1)\n波の向こうで、花びらが揺れた。\\f\nraster(0)\n"
    "filter(0)\nwait(600)\nfall(0)\nwait(600)\nfall(1)\nfilter(1,\"fog01\",-5,4)\n"
    "choff(1)\nchoff(2)\nchoff(3)\nchoff(4)\nud(0,0)\nwait(800)\n静かな雪。\\f\n"
    "pause\n::END\n";

// The pages turned by clicks, the window hidden and shown again by right clicks on each.
std::string WeatherPageInput() {
  std::string in = "0 mouse 300 200\n";
  for (int ms = 2500; ms <= 14000; ms += 1900) in += Click(ms, "right") + Click(ms + 700, "right") + Click(ms + 1300);
  return in;
}

// A fog 1280 x 720 with a soft, uneven alpha, wider marks where it wraps.
Bytes Fog() {
  Bytes px(size_t(1280) * 720 * 4);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      uint8_t* p = &px[(size_t(y) * 1280 + size_t(x)) * 4];
      p[0] = uint8_t(200 + x % 50), p[1] = uint8_t(230 - y % 40), p[2] = 240;
      p[3] = uint8_t(x < 3 || y < 2 ? 255 : 30 + (x / 7 + y / 5) % 90);
    }
  return WriteAbm32(1280, 720, px);
}

struct Game {
  const char* name;
  const char* script;  // UTF-8 START.TXT over the demo's own; null: the demo as it is
  std::string input;
  int ms;
  int hash_every;
  std::vector<std::string> args;  // more qor-headless arguments
};

void PrintTo(const Game& g, std::ostream* os) { *os << g.name; }

std::vector<Game> Games() {
  return {
      {"DemoRead", nullptr, ReadingInput(), 46000, 211, {}},
      {"DemoAuto", nullptr, AutoInput(), 30000, 307, {}},
      {"ClockPage", kClockPage, ClockPageInput(), 17000, 97, {}},
      {"WeatherPage", kWeatherPage, WeatherPageInput(), 17000, 89, {}},
      // A desktop 1280 wide starts in display mode 1: the scaled presenter's collected rectangle.
      {"DemoReadScaled", nullptr, ReadingInput(), 30000, 401, {"--desktop", "1280x720"}},
  };
}

class IdlePaths : public ::testing::TestWithParam<Game> {
 protected:
  void SetUp() override {
    dir = MakeDemoFolder("qor_idle");
    ASSERT_FALSE(dir.empty());
    if (const char* s = GetParam().script) {
      // Script lines end in CR LF, as the demo's own.
      std::string text;
      for (const char* p = s; *p; ++p) text += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
      std::ofstream(dir / "demo" / "txt" / "START.TXT", std::ios::binary) << plat::utf8_to_sjis(text);
    }
    const Bytes fog = Fog();
    std::ofstream(dir / "demo" / "grp" / "fog01.abm", std::ios::binary)
        .write(reinterpret_cast<const char*>(fog.data()), std::streamsize(fog.size()));
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // One run on a fresh copy of the game (saved files start the same), its log and dumps in `out`.
  void Play(const std::string& out, const std::vector<std::string>& extra) {
    const Game& g = GetParam();
    const fs::path game = dir / ("game-" + out);
    fs::copy(dir / "demo", game, fs::copy_options::recursive);
    fs::create_directories(dir / out);
    std::string input = g.input;
    for (int ms = 0; ms <= g.ms; ms += g.hash_every) input += std::to_string(ms) + " hash\n";
    for (int ms : {g.ms / 3, g.ms / 2 + 17, g.ms - 301})
      for (const char* screen : {"display", "window"})
        input += std::to_string(ms) + " dump " + screen + std::to_string(ms) + " " + screen + "\n";
    std::ofstream(dir / "input.txt") << input;
    std::vector<std::string> args = {"--input", (dir / "input.txt").string(), "--ms", std::to_string(g.ms),
                                     "--log", (dir / out / "log.txt").string(), "--dump-dir", (dir / out).string()};
    args.insert(args.end(), g.args.begin(), g.args.end());
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(game.string());
    const ToolRun r = run_tool("qor-headless", args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ERROR: AddressSanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  }

  fs::path dir;
};

TEST_P(IdlePaths, TheShortWayPlaysTheSameGameAsTheLongWay) {
  Play("short", {});
  Play("long", {"--poll", "--full-redraw"});
  const std::string a = slurp(dir / "short" / "log.txt"), b = slurp(dir / "long" / "log.txt");
  ASSERT_GT(count_lines(a), GetParam().ms / GetParam().hash_every);
  if (a != b) {
    // The first line that differs says where the two ways part.
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    while (std::getline(sa, la) && std::getline(sb, lb) && la == lb) {
    }
    FAIL() << "the logs part at\n  short: " << la << "\n  long:  " << lb;
  }
  int dumps = 0;
  for (const auto& e : fs::directory_iterator(dir / "short")) {
    if (e.path().extension() != ".png") continue;
    ++dumps;
    EXPECT_TRUE(slurp(e.path()) == slurp(dir / "long" / e.path().filename())) << e.path().filename();
  }
  EXPECT_EQ(dumps, 6);
}

INSTANTIATE_TEST_SUITE_P(Games, IdlePaths, ::testing::ValuesIn(Games()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
