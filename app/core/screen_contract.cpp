#include "app/core/screen_contract.h"

#include "platform/trace.h"

int RefuseScreen(const char* name) {
  plat::trace("screen", name);
  return -1;
}

namespace {
int refuse_cg() { return RefuseScreen("cg"); }
int refuse_scene() { return RefuseScreen("scene"); }
int refuse_music() { return RefuseScreen("music"); }
int refuse_ending() { return RefuseScreen("ending"); }
int refuse_save() { return RefuseScreen("save"); }
int refuse_load() { return RefuseScreen("load"); }
int refuse_config() { return RefuseScreen("config"); }
// The mode follows the name after a tab; anything other than 0 or 1 is traced as 2.
int refuse_stigma(int mode) { return RefuseScreen(mode == 0 ? "stigma\t0" : mode == 1 ? "stigma\t1" : "stigma\t2"); }
int nothing_saved() { return 0; }
int no_box(int) { return -1; }
void refuse_movie(const std::string&, int32_t, int32_t) { RefuseScreen("movie"); }
}  // namespace

ScreenRunFn g_pfnRunCGMode = refuse_cg;
ScreenRunFn g_pfnRunHMode = refuse_scene;
ScreenRunFn g_pfnRunBGMMode = refuse_music;
ScreenRunFn g_pfnRunEndMode = refuse_ending;
ScreenRunFn g_pfnRunConfigMode = refuse_config;
int (*g_pfnRunStigmaMode)(int mode) = refuse_stigma;
ScreenRunFn g_pfnRunSaveMode = refuse_save;
ScreenRunFn g_pfnRunLoadMode = refuse_load;
ScreenRunFn g_pfnQuickSave = nothing_saved;
int (*g_pfnRunMsgMode)(int kind) = no_box;
void (*g_pfnRunMovieMode)(const std::string& path, int32_t x, int32_t y) = refuse_movie;
