// qor-headless [--input FILE] [--ms N] [--log FILE] [--dump-dir DIR] [--desktop WxH] [--poll] [--full-redraw]
//              GAME_DIR
// The engine on the headless backend with a virtual clock starting at 0: scripted input in,
// a log and frame dumps out. --desktop sets the desktop's size (1920x1080 by default; one 1280
// wide starts the game in display mode 1). Two switches give the same game the long way, for comparing:
// --poll keeps the 1-ms pacing on every pass where the main loop would block while the scene
// waits; --full-redraw has the refresh recompose the whole scene where it would draw again
// only the rows that changed.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_init.h"
#include "app/core/idle_wait.h"
#include "gfx/virtual_screen.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/idle_redraw.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "qor-headless: %s\n", why);
  std::fprintf(stderr, "usage: qor-headless [--input FILE] [--ms N] [--log FILE] [--dump-dir DIR] [--desktop WxH] [--poll] [--full-redraw] GAME_DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  plat::headless::Config cfg;
  std::string input, game;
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
      return usage(("unknown option " + a).c_str());
    } else if (game.empty()) {
      game = a;
    } else {
      return usage("one game folder only");
    }
  }
  if (game.empty()) return usage("no game folder");
  char real[PATH_MAX];
  if (!realpath(game.c_str(), real)) return usage((game + ": no such folder").c_str());
  plat::set_program_dir(real);

  std::vector<plat::headless::InputEvent> events;
  std::string error;
  if (!input.empty() && !plat::headless::parse_input_file(input, events, error)) return usage(error.c_str());

  plat::headless::Runner runner(cfg);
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
  return 0;
}
