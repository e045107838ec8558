// Hands the sound layer below what its requests need of the scene: the wait state, the skip and
// the character sprites (sound/scene_link.h).
#pragma once

void InstallSoundSceneLink();
