/*
 * Fills the callback table through which the sound code sets and reads the scene's wait state and
 * walks its sprites. The lambdas capture nothing and read the globals when called, so a table
 * remade later needs no new install.
 */
#include "scene/sound_link.h"

#include "scene/sprite.h"
#include "scene/sprite_commands.h"
#include "scene/wait_state.h"
#include "sound/scene_link.h"

void InstallSoundSceneLink() {
  g_SoundSceneLink.WaitForEffect = [] { g_nPendState = PND_EFFECT; };
  g_SoundSceneLink.WaitForFade = [] { g_nPendState = PND_FADE; };
  g_SoundSceneLink.WaitsForFade = [] { return g_nPendState == PND_FADE; };
  g_SoundSceneLink.BacklogOpen = [] { return g_nPendState == PND_LOG; };
  g_SoundSceneLink.ResumeWait = [] { ResumeWait(); };
  g_SoundSceneLink.Skipping = [] { return IsSkipping(); };
  g_SoundSceneLink.AnyCharacterShown = [] { return IsSpriteAnimated(-2) != 0; };
  g_SoundSceneLink.ForEachLipGroup = [](void (*fn)(const std::string&, int32_t&, void*), void* ctx) {
    for (auto& s : g_ppSprite) {
      if (!s || !s->Shown() || s->m_cKind != 2) continue;
      // fn gets m_bRunning by reference, so it can start or stop a mouth group in place.
      for (size_t g = 0; g < s->m_GroupRecs.size() && g < s->m_wGroups; ++g)
        if (GetSequenceKind(s.get(), int32_t(g)) == 2) fn(s->m_szName, s->m_GroupRecs[g].m_bRunning, ctx);
    }
  };
}
