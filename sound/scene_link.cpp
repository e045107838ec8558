/*
 * Default link whose hooks do nothing, answer false and visit no group.
 */
#include "sound/scene_link.h"

namespace {
void Nothing() {}
bool No() { return false; }
void NoGroups(void (*)(const std::string&, int32_t&, void*), void*) {}
}  // namespace

SoundSceneLink g_SoundSceneLink = {Nothing, Nothing, No, No, Nothing, No, No, NoGroups};
