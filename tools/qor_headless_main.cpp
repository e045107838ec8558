// qor-headless [--input FILE] [--ms N] [--log FILE] [--dump-dir DIR] [--audio-out FILE]
//              [--desktop WxH] [--poll] [--full-redraw] GAME_DIR
// The engine on the headless backend with a virtual clock starting at 0: scripted input in,
// a log, frame dumps and the sound as a WAV file out. Two switches give the same game the long
// way, for comparing: --poll keeps the 1-ms pacing on every pass where the main loop would
// block while the scene waits; --full-redraw has the refresh recompose the whole scene where it
// would draw again only the rows that changed, and copy it to the display whole where the
// weather would leave it there row by row.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_init.h"
#include "app/core/idle_wait.h"
#include "gfx/virtual_screen.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/idle_redraw.h"
#include "tools/game_folder.h"
#include "tools/usage.h"

namespace {

constexpr const char* kProg = "qor-headless";
constexpr const char* kUsage =
    "usage: qor-headless [--input FILE] [--ms N] [--log FILE] [--dump-dir DIR] [--audio-out FILE]\n"
    "                    [--desktop WxH] [--poll] [--full-redraw] GAME_DIR\n"
    "Runs the game in GAME_DIR with no window or sound device on a virtual clock starting at 0:\n"
    "  --input FILE     timed keys, clicks, wheel, menu commands, box answers and dumps\n"
    "  --ms N           ends the run after N milliseconds of game time (default 60000)\n"
    "  --log FILE       the log of boxes, captions, texts, choices and files (default: none)\n"
    "  --dump-dir DIR   where the dumps of the input file are written as PNG (default: .; made\n"
    "                   when missing)\n"
    "  --audio-out FILE the sound as a WAV file, 44.1 kHz 16-bit stereo from time 0\n"
    "  --desktop WxH    the desktop's size (default 1920x1080; 1280 wide starts in display mode 1)\n"
    "  --poll           the 1-ms pacing on every pass, where the loop would sleep while the scene waits\n"
    "  --full-redraw    the whole scene recomposed and copied whole at every refresh (the game must\n"
    "                   play the same)\n"
    "The formats of the input file and the log are in docs/architecture.md.\n";

int usage(const std::string& why) { return usage_error(kProg, why, kUsage); }

int fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kProg, what.c_str());
  return 1;
}

// The dump folder, made when missing; false with why when it cannot take files.
bool ready_dump_folder(const std::string& dir, std::string* why) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *why = dir + ": cannot make the folder: " + ec.message();
    return false;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    *why = dir + ": not a folder";
    return false;
  }
  if (::access(dir.c_str(), W_OK) != 0) {
    *why = dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (help_asked(argc, argv)) return usage_shown(kUsage);
  plat::headless::Config cfg;
  std::string input, game;
  bool dump_dir_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--input") {
      if (!value(input)) return usage("--input needs a file");
    } else if (a == "--ms") {
      std::string v;
      if (!value(v)) return usage("--ms needs a number");
      char* end = nullptr;
      unsigned long n = std::strtoul(v.c_str(), &end, 10);
      if (v.empty() || *end || n > 0x7FFFFFFFul) return usage("--ms needs a number of milliseconds");
      cfg.limit_ms = static_cast<uint32_t>(n);
    } else if (a == "--log") {
      if (!value(cfg.log_file)) return usage("--log needs a file");
    } else if (a == "--dump-dir") {
      if (!value(cfg.dump_dir)) return usage("--dump-dir needs a folder");
      dump_dir_given = true;
    } else if (a == "--audio-out") {
      if (!value(cfg.audio_out)) return usage("--audio-out needs a file");
    } else if (a == "--desktop") {
      std::string v;
      if (!value(v)) return usage("--desktop needs WIDTHxHEIGHT");
      unsigned w = 0, h = 0;
      char tail = 0;
      if (std::sscanf(v.c_str(), "%ux%u%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384)
        return usage("--desktop needs WIDTHxHEIGHT");
      cfg.desktop_width = int32_t(w);
      cfg.desktop_height = int32_t(h);
    } else if (a == "--poll") {
      g_bIdleWait = 0;
    } else if (a == "--full-redraw") {
      g_bPartialRedraw = 0;
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (game.empty()) {
      game = a;
    } else {
      return usage("one game folder only");
    }
  }
  if (game.empty()) return usage("no game folder");
  std::string error;
  std::string real = resolve_game_folder(game, &error);
  if (real.empty()) return usage(error);
  plat::set_program_dir(real);

  std::vector<plat::headless::InputEvent> events;
  if (!input.empty() && !plat::headless::parse_input_file(input, events, error)) return usage(error);
  // What the run is for must be writable before it starts: a run that writes nothing is no run.
  bool dumps = dump_dir_given;
  for (const auto& e : events) dumps = dumps || e.kind == plat::headless::InputEvent::Dump;
  if (dumps && !ready_dump_folder(cfg.dump_dir, &error)) return fail(error);

  plat::headless::Runner runner(cfg);
  if (!runner.LogError().empty()) return fail(cfg.log_file + ": cannot write the log: " + runner.LogError());
  if (!runner.AudioError().empty()) return fail(cfg.audio_out + ": cannot write the sound: " + runner.AudioError());
  runner.Schedule(std::move(events));
  // Dumps read the engine's own screens once they exist; before that the window's picture.
  runner.SetScreenSource([](const std::string& which, plat::headless::ScreenView& out) {
    const uint8_t* bits = which == "display"   ? g_pDisplayBits
                          : which == "scene"   ? g_pSceneBits
                          : which == "compose" ? g_pComposeBits
                                               : g_pPreviousBits;
    if (!bits) return false;
    out.pixels = bits;
    out.width = kVsWidth;
    out.height = kVsHeight;
    out.pitch = kVsWidth * 4;
    return true;
  });
  runner.Install();
  int code = QorMain();
  runner.Log("exit", std::to_string(code));
  if (runner.FailedDumps() > 0) return fail(std::to_string(runner.FailedDumps()) + " dumps could not be written");
  return 0;
}
