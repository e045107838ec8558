// qor [GAME_DIR]: the game on the SDL backend. The game folder stands where the original's
// program folder stood; nothing else on the command line changes the game.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_init.h"
#include "platform/files.h"
#include "platform/sdl/sdl_backend.h"

extern "C" void __lsan_do_leak_check() __attribute__((weak));

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  char real[PATH_MAX];
  if (!realpath(dir.c_str(), real)) {
    std::fprintf(stderr, "qor: %s: no such folder\n", dir.c_str());
    return 1;
  }
  plat::set_program_dir(real);
  plat::sdl::SdlBackend backend;
  std::string error;
  if (!backend.Init(error)) {
    std::fprintf(stderr, "qor: cannot open the display: %s\n", error.c_str());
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
