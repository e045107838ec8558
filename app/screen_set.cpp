/*
 * Owns the one heap-allocated set of screens and lends out a plain pointer.
 */
#include "app/screen_set.h"

#include <memory>

namespace {
std::unique_ptr<CScreenSet> g_pScreens;
}  // namespace

CScreenSet* Screens() { return g_pScreens.get(); }
void CreateScreens() { g_pScreens = std::make_unique<CScreenSet>(); }
void ReleaseScreens() { g_pScreens.reset(); }
