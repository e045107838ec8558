// qor [GAME_DIR]: the game on the SDL backend. The game folder stands where the original's
// program folder stood; nothing else on the command line changes the game.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_init.h"
#include "platform/files.h"
#include "platform/sdl/sdl_backend.h"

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
  return QorMain();
}
