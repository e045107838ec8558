// The game the save-slot tests play: a scene with two message windows that both have buttons,
// sprites (one a system sprite), a script button with a caption, a gauge, variables of every kind
// with a container, and a text shown inside a "^gsb" subroutine, where the game is saved. Its
// pictures are still images made by our own writers, so that two runs give the same picture, and
// it plays music and an ambient loop (both repeating) and an effect once.
// The engine runs in this process on the headless backend, frame by frame, between the tests'
// own calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "script/save_slot.h"
#include "script/saved_game.h"
#include "tests/sound/sound_env.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/sound_writers.h"

namespace slot_test {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}
inline void WriteFile(const fs::path& p, const Bytes& data) {
  WriteFile(p, std::string(data.begin(), data.end()));
}
inline std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A still picture: a gradient of the given colour with a border, rows top-down.
inline Bytes Picture(int32_t w, int32_t h, uint32_t rgb) {
  Bytes px(size_t(w) * h * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      p[0] = edge ? 0xFF : uint8_t(((rgb & 0xFF) * (x + 1)) / w);
      p[1] = edge ? 0xFF : uint8_t((((rgb >> 8) & 0xFF) * (y + 1)) / h);
      p[2] = edge ? 0xFF : uint8_t(((rgb >> 16) & 0xFF));
      p[3] = 255;
    }
  return px;
}

// Scripts as UTF-8 with '\n'; the game stores them as Shift-JIS with CR LF.
inline std::string Script(const std::string& utf8) {
  std::string out;
  for (char c : plat::utf8_to_sjis(utf8)) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// The scene up to the first text; the subroutine SUB shows the text the game is saved at.
inline const char* kStartScript =
    "::START\n"
    "\n"
    "title(\"セーブ試験\")\n"
    "mode(1)\n"
    "%dbg=1\n"
    "var %count,$name,!rate\n"
    "%count=3\n"
    "$name=\"花子\"\n"
    "!rate=1.5\n"
    "que(items,\"りんご\")\n"
    "enque(items,\"みかん\",7)\n"
    "var %after\n"
    "def(LIMIT,7)\n"
    "spr(4)\n"
    "ch(3,4,1)\n"
    "bgon(\"bg\",0,0)\n"
    "chon(1,\"chr\",200,100,0,0)\n"
    "chon(2,\"chr2\",700,120,0,0)\n"
    "chon(3,\"sys\",1100,20,0,0)\n"
    "btn(2)\n"
    "btnset(0,\"sbtn\",1000,200,\"はい\",10,20)\n"
    "gg(1)\n"
    "gg(0,1,300,20)\n"
    "gg(0,2,100,440)\n"
    "gg(0,4,100)\n"
    "gg(0,6,0x40C0FF)\n"
    "gg(0,8,60)\n"
    "ggon(0,0)\n"
    "wnd(2)\n"
    "wnd(0,POS,40,480)\n"
    "wnd(0,SIZE,1200,220)\n"
    "wnd(0,TXT,40,40,6,0,4,24)\n"
    "wnd(0,ADD,0,0,100,100,0x102030)\n"
    "wnd(0,FRM,\"frame\",0,0)\n"
    "wnd(0,FP,\"icon\",-1,-1)\n"
    "wnd(0,PP,\"icon2\")\n"
    "wnd(0,BTN,\"wbtn\",\"quicksave\",1000,10)\n"
    "wnd(0,BTN,\"wbtn\",\"quickload\",1080,10,\"ind\",0,-24)\n"
    "wnd(1,POS,40,40)\n"
    "wnd(1,SIZE,600,120)\n"
    "wnd(1,TXT,20,20,6,0,2,20)\n"
    "wnd(1,BTN,\"wbtn\",\"automode\",500,10)\n"
    "wnd(1,BTN,\"wbtn\",\"calllog\",420,10)\n"
    "bgmon(\"bgm01\")\n"
    "envon(\"env01\",0)\n"
    "seon(\"se01\",0)\n"
    "ud(1,300)\n"
    "最初の文です。\n"
    "\n"
    "^gsb(SUB)\n"
    "%after=1\n"
    "[花子]「戻ってきたね。」\n"
    "\n"
    "debug(%count)\n"
    "debug($name)\n"
    "pause\n"
    "::END\n";
inline const char* kSubScript =
    "::START\n"
    "%count+=1\n"
    "pop(items)\n"
    "サブルーチンの文です。\n"
    "\n"
    "^ret\n"
    "::END\n";

// When the SUB text waits for its page turn (clicks at 3 s and 5 s read the two texts).
constexpr uint32_t kClickFirstText = 3000;
constexpr uint32_t kAtSubText = 6000;

inline void WriteGame(const fs::path& dir) {
  const fs::path grp = dir / "grp";
  auto bmp = [&](const char* name, int32_t w, int32_t h, uint32_t rgb) {
    WriteFile(grp / (std::string(name) + ".bmp"), WriteBmp24(w, h, Picture(w, h, rgb), true));
  };
  bmp("bg", 1280, 720, 0x3060A0);
  bmp("chr", 200, 300, 0xC04080);
  bmp("chr2", 220, 320, 0x40C080);
  bmp("sys", 100, 50, 0xE0E020);
  bmp("frame", 1200, 220, 0x202040);
  bmp("icon", 32, 32, 0xFFFFFF);
  bmp("icon2", 32, 32, 0x80FF80);
  bmp("wbtn", 60, 90, 0xFF8000);
  bmp("ind", 20, 20, 0x00FFFF);
  bmp("sbtn", 120, 90, 0x8080FF);
  WriteFile(grp / "namewnd1.abm", WriteAbm32(304, 96, Picture(304, 96, 0x404040)));
  // Music and the ambient loop repeat; the effect is over long before the game is saved.
  WriteFile(dir / "bgm" / "bgm01.wav", WriteWav(44100, 2, 16, Pcm16(qor_test::Tone(2, 44100, 2, 440))));
  WriteFile(dir / "se" / "env01.wav", WriteWav(22050, 1, 16, Pcm16(qor_test::Tone(1, 22050, 1, 200))));
  WriteFile(dir / "se" / "se01.wav", WriteWav(22050, 1, 16, Pcm16(qor_test::Tone(0.3, 22050, 1, 1000))));
  WriteFile(dir / "txt" / "START.TXT", Script(kStartScript));
  WriteFile(dir / "txt" / "SUB.TXT", Script(kSubScript));
}

// Input lines as qor-headless reads them ("MS ACTION ARGS").
inline std::vector<plat::headless::InputEvent> Input(std::initializer_list<std::string> lines) {
  std::vector<plat::headless::InputEvent> out;
  for (const std::string& l : lines) {
    plat::headless::InputEvent e;
    bool has = false;
    std::string why;
    if (plat::headless::parse_input_line(l, e, has, why) && has) out.push_back(e);
  }
  return out;
}
// The points of the first window's quick-save and quick-load buttons.
constexpr int32_t kQuickSaveX = 1060, kQuickLoadX = 1140, kQuickButtonY = 500;

// Clicks of the left button at the given times, the cursor away from every button.
inline std::vector<plat::headless::InputEvent> Clicks(std::initializer_list<uint32_t> at) {
  std::vector<plat::headless::InputEvent> out;
  plat::headless::InputEvent m;
  m.kind = plat::headless::InputEvent::Mouse;
  m.x = 640;
  m.y = 300;
  m.ms = 10;
  out.push_back(m);
  for (uint32_t t : at) {
    plat::headless::InputEvent d;
    d.kind = plat::headless::InputEvent::ButtonDown;
    d.ms = t;
    out.push_back(d);
    d.kind = plat::headless::InputEvent::ButtonUp;
    d.ms = t + 50;
    out.push_back(d);
  }
  return out;
}

// The program started in this process on a game folder of its own; Frames() runs the main loop
// up to a virtual time, so a test can act between frames.
class Engine {
 public:
  explicit Engine(const fs::path& dir, uint32_t limit_ms = 600000) : m_dir(dir) {
    plat::set_program_dir(dir.string());
    plat::invalidate_path_cache();
    plat::headless::Config c;
    c.limit_ms = limit_ms;
    m_runner = std::make_unique<plat::headless::Runner>(c);
  }
  ~Engine() { Stop(); }

  plat::headless::Runner& Runner() { return *m_runner; }
  bool Start(const std::vector<plat::headless::InputEvent>& input = {}) {
    m_runner->Schedule(input);
    m_runner->Install();
    if (AppInit(nullptr) != 1) return false;
    m_started = true;
    g_App.m_pQorBase->FirstSetup();
    return true;
  }
  // Runs whole passes of the main loop until the virtual clock reaches ms.
  void Frames(uint32_t until_ms) {
    CQorBase* q = g_App.m_pQorBase;
    while (m_started && int32_t(plat::time_ms() - until_ms) < 0 && q->Pump() == 1) {
      q->DispatchInput();
      q->Frame();
    }
  }
  void Stop() {
    if (!m_started) return;
    m_started = false;
    g_App.m_pQorBase->Teardown();
    AppShutdown();
  }
  // Log lines of one kind since the given line, without their time and kind.
  std::vector<std::string> Log(const std::string& kind, size_t from = 0) {
    std::vector<std::string> out;
    const auto lines = m_runner->LogLines();
    for (size_t i = from; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const size_t t = l.find('\t');
      if (t == std::string::npos || l.compare(t + 1, kind.size(), kind) != 0) continue;
      const size_t e = t + 1 + kind.size();
      if (e == l.size()) out.push_back("");
      else if (l[e] == '\t') out.push_back(l.substr(e + 1));
    }
    return out;
  }
  size_t LogSize() { return m_runner->LogLines().size(); }

 private:
  fs::path m_dir;
  std::unique_ptr<plat::headless::Runner> m_runner;
  bool m_started = false;
};

// The game state a slot would hold, and every screen's pixels: what a refused load must leave.
struct Snapshot {
  std::vector<uint8_t> state;
  std::vector<uint8_t> screens;
  static Snapshot Take() {
    Snapshot s;
    BuildSlotData(GatherSavedGame(), s.state);
    for (const uint8_t* bits : {g_pDisplayBits, g_pPreviousBits, g_pComposeBits, g_pSceneBits})
      if (bits) s.screens.insert(s.screens.end(), bits, bits + size_t(kVsWidth) * kVsHeight * 4);
    return s;
  }
  bool operator==(const Snapshot& o) const { return state == o.state && screens == o.screens; }
};

// A slot's record as a game loaded from it and saved again gives it: the text at the text start
// differs (typing goes on from the cursor) and the windows' opacity (the setting's, not the file's).
inline std::vector<uint8_t> Comparable(SavedGame g) {
  g.shown_text.clear();
  for (SavedWindow& w : g.windows) w.opacity = 0;
  std::vector<uint8_t> out;
  BuildSlotData(g, out);
  return out;
}

}  // namespace slot_test
