#include "scene/scene_idle.h"

#include "app/core/idle_wait.h"
#include "app/core/scene_contract.h"
#include "scene/action_queue.h"
#include "scene/scene_runner.h"
#include "scene/wait_state.h"
#include "script/system_data.h"
#include "sound/sound_player.h"

namespace {

constexpr int32_t kTextAction = 75;

// ms until `deadline`; -1 once it is reached (the next step acts on it).
int64_t until(uint32_t now, uint32_t deadline) {
  const int32_t left = static_cast<int32_t>(deadline - now);
  return left > 0 ? left : -1;
}

}  // namespace

int64_t SceneIdleFor(uint32_t now) {
  // Only the scene's own frame callback is known to do nothing on a wait; skipping turns pages
  // on every step.
  if (g_pfnSceneStep != &SceneFrameCallback || IsSkipping()) return -1;
  const bool typing = SceneHeadActionType() == kTextAction;
  switch (g_nPendState) {
    case PND_TIMER:
      if (typing) return -1;
      return until(now, g_dwWaitStart + g_dwWaitDuration);
    case PND_CLICK:
    case PND_SLCT:
    case PND_BTNSLCT:
    case PND_EFFECT:  // transitions move in the refresh
      return typing ? -1 : kSceneNoDeadline;
    case PND_PROMPT:
    case PND_FPROMPT:
      if (g_bAutoMode != 1) return kSceneNoDeadline;
      // Auto mode waits for the voice by asking the channel on every step.
      if (g_bAutoNoDelay == 1 || g_SoundPlayer.Busy(kVoiceChannel)) return -1;
      return until(now, g_dwAutoDeadline);
    default:
      return -1;
  }
}

void InstallSceneIdle() { g_pfnSceneIdle = &SceneIdleFor; }
