/*
 * Drives the script from frame to frame and decides when a wait ends. SceneResetCallback clears
 * the state and hands over to SceneFrameCallback, which ends timed waits, turns pages for auto
 * mode and skipping, and then steps the script if g_nPendState is 0. That variable is the shared
 * gate: commands and text set it to hold the script, and the functions here set it to 0 to let the
 * script go on. Window clears pass through the action queue, whose head can hold the script as
 * well.
 */
#include "scene/scene_runner.h"

#include "scene/action_queue.h"

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/seams.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/interpreter.h"
#include "script/script_state.h"
#include "script/system_data.h"
#include "script/text_line.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"

namespace {

constexpr int32_t kTextAction = 75;

void AllowSaveAndLoad() {
  // In other script modes both flags keep the values they had.
  if (g_nScriptMode != 0) return;
  if (CQorBase* qb = g_App.m_pQorBase) {
    qb->m_bSaveEnabled = 1;
    qb->m_bLoadEnabled = 1;
  }
}

bool IsWindowClearAction(int32_t type) { return type == 1 || type == 2; }

}  // namespace

void SceneResetCallback() {
  ClearSceneActions();
  ResetMsgWindowsForTitle();
  g_nMsgMode = MSG_NORMAL;
  g_nPendState = 0;
  g_nCmdIndex = -1;
  g_nBracketDepth = 0;
  g_nAutoChars = 0;
  g_szVoiceName.clear();
  ResetSpritesForTitle();
  ResetScriptButtonsForTitle();
  HideGauges();
  for (VirtualScreen* vs : {g_pVsScene, g_pVsCompose, g_pVsPrevious, g_pVsDisplay})
    if (vs) VsFill(vs, 0);
  g_pVsPresent = g_pVsDisplay;
  // The reset thus runs once, and the following frames go to the normal callback.
  g_pfnSceneStep = SceneFrameCallback;
  AllowSaveAndLoad();
}

void SceneFrameCallback() {
  const uint32_t now = plat::time_ms();
  // The unsigned difference stays right when the clock wraps: a start of 0xFFFFFFF0 and a now of
  // 0x10 give 32 ms.
  if (g_nPendState == PND_TIMER && (now - g_dwWaitStart >= g_dwWaitDuration || IsSkipping())) {
    g_dwWaitStart = g_dwWaitDuration = 0;
    g_nPendState = 0;
  }

  if (g_bAutoMode == 1 && (g_nPendState == PND_PROMPT || g_nPendState == PND_FPROMPT) &&
      !g_SoundPlayer.Busy(kVoiceChannel) && (g_bAutoNoDelay == 1 || plat::time_reached(now, g_dwAutoDeadline))) {
    g_dwAutoDeadline = 0;
    // While skipping, the page is not clicked on from here, though the deadline is dropped either
    // way.
    if (!IsSkipping()) OnMsgClick(0);
  }

  // Does the queued clear at once and takes it off the queue, so that the script may step in this
  // same frame.
  if (IsSkipping() && IsWindowClearAction(SceneHeadActionType())) {
    ClearCurrentMsgWindowPage();
    PopSceneAction();
    g_pszPageText.clear();
    // Both pointers look into g_pszLineBuf, so they hold just until that string is changed.
    g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
    g_bFrameGate = 0;
    ResumeWait();
  }

  // A queued window clear sets the wait state to running when it runs. A taken choice queues one
  // with the script already running: the lines after it wait for it, or it would end their waits.
  if (g_nPendState == 0 && !IsWindowClearAction(SceneHeadActionType())) StepInnermostContext();
}

void SceneContinueText() {
  if (SceneHeadActionType() != kTextAction) return;
  if (g_nPendState == PND_PROMPT || g_nPendState == PND_FPROMPT || g_nPendState == PND_LOG) return;
  g_bFrameGate = 1;
  UpdateMessageText();
}

void SkipWait() {
  StopSoundChannel(kVoiceChannel);
  StopSoundChannel(kFirstSeChannel);

  switch (g_nPendState) {
    case PND_CLICK:
      // With the window hidden by the user, skipping is cancelled and the wait stays.
      if (CurrentMsgWindowHiddenByUser()) g_nMsgMode = MSG_NORMAL;
      else g_nPendState = 0;
      break;
    case PND_PROMPT:
      if (CurrentMsgWindowHiddenByUser()) {
        g_nMsgMode = MSG_NORMAL;
      } else {
        RestoreLineWaitIcon();
        g_nPendState = 0;
      }
      break;
    case PND_FPROMPT:
      if (CurrentMsgWindowHiddenByUser()) {
        g_nMsgMode = MSG_NORMAL;
      } else {
        // The clear itself happens on the next full frame.
        QueueWindowClear();
        g_szSpeakerName.clear();
      }
      break;
    default:
      break;
  }
}

void ToggleSkipMode() {
  if (g_nMsgMode == MSG_SKIP) {
    g_nMsgMode = MSG_NORMAL;
    return;
  }
  if (g_nPendState == PND_SLCT || g_nPendState == PND_LOG) return;
  if ((g_nPendState == PND_PROMPT || g_nPendState == PND_FPROMPT) && AnyMsgWindowHiddenByUser()) return;
  // Set before SkipWait, which may put the mode back to normal for a hidden window; the other
  // order would undo that.
  g_nMsgMode = MSG_SKIP;
  SkipWait();
}

// Unlike SceneResetCallback, leaves the sprites, gauges and screen contents alone.
void ResetSceneAfterLoad() {
  ClearSceneActions();
  ResetCurrentMsgWindow();
  g_nPendState = 0;
  g_nCmdIndex = -1;
  g_nBracketDepth = 0;
  g_pVsPresent = g_pVsDisplay;
  AllowSaveAndLoad();
}

int32_t WaitFrames(int32_t n) {
  if (n <= 0) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t start = plat::time_ms();
    // Pumps at least once per step, then until 15 ms have passed, so n = 3 takes 45 ms or more.
    do {
      if (!g_App.PumpModal()) return 0;
    } while (plat::time_ms() - start < 15);
  }
  return n;
}
