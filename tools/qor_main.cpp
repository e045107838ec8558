// qor [GAME_DIR]: the game on the SDL backend. The game folder stands where the original's
// program folder stood; nothing else on the command line changes the game.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_init.h"
#include "platform/files.h"
#include "platform/quit_signal.h"
#include "platform/sdl/sdl_backend.h"
#include "tools/game_folder.h"
#include "tools/usage.h"

extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

constexpr const char* kUsage =
    "usage: qor [GAME_DIR]\n"
    "Plays the game in GAME_DIR (default: the current folder): its archives and its txt, grp, bgm,\n"
    "se, cv and movie folders; saved data goes to its save folder. One copy runs at a time per user.\n";

}  // namespace

int main(int argc, char** argv) {
  if (help_asked(argc, argv)) return usage_shown(kUsage);
  std::string dir = ".";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 1 && a[0] == '-') return usage_error("qor", "unknown option " + a, kUsage);
    if (i > 1) return usage_error("qor", "one game folder only", kUsage);
    dir = a;
  }
  std::string why;
  std::string real = resolve_game_folder(dir, &why);
  if (real.empty()) {
    std::fprintf(stderr, "qor: %s\n", why.c_str());
    return 1;
  }
  plat::set_program_dir(real);
  plat::install_quit_signals();
  plat::sdl::SdlBackend backend;
  std::string error;
  if (!backend.Init(error)) {
    std::fprintf(stderr, "qor: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  backend.Install();
  int code = QorMain();
  // The game has released everything by now; under the sanitizers look for leaks while the
  // desktop libraries are still loaded, so that what they keep is named and told apart.
  if (__lsan_do_leak_check) __lsan_do_leak_check();
  return code;
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
