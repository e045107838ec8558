// Taking the highlighted choice, and the cursor glide onto the first choice.
#include <string>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "platform/trace.h"
#include "scene/action_queue.h"
#include "scene/choice.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/text_line.h"

void TakeChoice() {
  CMsgWindow* w = CurrentMsgWindow();
  const int32_t i = g_nChoiceHover;
  // The highlight may be -1 or left from a longer list, so it is checked before it indexes the
  // table.
  if (!w || i < 0 || i >= g_nChoiceCount || i >= kMaxChoices) return;
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  // The highlight alone is not enough: the pointer must still be on that item at the click.
  if (!PointInInclusive(ChoiceRect(w, i), x, y)) return;

  g_pszPageText = g_apSelectItem[i].label;
  // In this mode the choice ends its backlog page, as the page walks look for this mark.
  if (g_nScriptMode == 2) g_pszPageText += "\\f";
  AppendBacklog(g_pszPageText);
  g_pszPageText.clear();
  g_nPendState = 0;
  g_bTextInline = 0;
  SetResultInt(i);
  plat::trace("choice", std::to_string(i));
  g_nChoiceCount = 0;
  g_nChoiceHover = 0;
  w->Home();
  RedrawMsgWindow(w, kScrCompose, 1);
  SetSceneAction(2, g_nCurMsgWindow);
  g_szSpeakerName.clear();
  // MSG_NOSKIP leaves voice and mode alone. Otherwise the voice is stopped, and every mode but
  // MSG_SKIPKEY falls back to normal.
  if (g_nMsgMode != MSG_NOSKIP) {
    StopVoiceOnClick();
    if (g_nMsgMode != MSG_SKIPKEY) g_nMsgMode = MSG_NORMAL;
  }
}

void GlideCursorToFirstChoice() {
  const CMsgWindow* w = CurrentMsgWindow();
  if (!w) return;
  const CSelectItem& first = g_apSelectItem[0];
  // The target lies 4 pixels in from the left and 5 above the bottom edge: an item at y 100 and 30
  // high gives 125, plus the window's y.
  StartCursorGlide(POINT{SatSum(int64_t(w->m_sX) + first.x + 4), SatSum(int64_t(w->m_sY) + first.y + first.height - 5)});
}

void GlideCursorIfChoosing() {
  if (g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
}
