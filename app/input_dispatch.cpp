#include "app/core/app_base.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/choice.h"
#include "scene/hover.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/wait_state.h"
#include "script/script_state.h"

namespace {

bool in_page_or_choice_wait() {
  return g_nPendState == PND_PROMPT || g_nPendState == PND_FPROMPT || g_nPendState == PND_SLCT;
}

}  // namespace

int CQorBase::WaitKeyRelease(uint32_t mask, int dispatch) {
  // The game keeps running whole frames while the key is held; its action comes on release.
  while (m_pKeyManager && m_pKeyManager->IsDown(mask, &m_ptCursor)) {
    if (Pump() == 0) break;
    if (dispatch) DispatchInputSkipping();
    Frame();
  }
  return 1;
}

void CQorBase::OnKeyCtrl() {
  OnMsgKey(KEY_CTRL);
  WaitKeyRelease(KEY_CTRL, 1);
  if (g_nMsgMode == 4) g_nMsgMode = 1;
}

void CQorBase::OnKeyPage(uint32_t mask) {
  WaitKeyRelease(mask, 0);
  OnMsgKey(mask);
}

void CQorBase::OnKeySave() {
  if (!in_page_or_choice_wait() || !AnyMsgWindowShown()) return;
  WaitKeyRelease(KEY_Z, 0);
  if (RunSaveMode() && g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
}

void CQorBase::OnKeyLoad() {
  if (!in_page_or_choice_wait() || !AnyMsgWindowShown()) return;
  WaitKeyRelease(KEY_X, 0);
  RunLoadMode();
  if (g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
}

void CQorBase::OnKeyBacklog() {
  if (!in_page_or_choice_wait()) return;
  WaitKeyRelease(KEY_C, 0);
  // A positive wheel value: the wheel handling opens the backlog.
  plat::post_message(m_hWnd, WM_MOUSEWHEEL, 0x10000, 0);
}

void CQorBase::OnKeySkip() {
  if (!in_page_or_choice_wait()) return;
  WaitKeyRelease(KEY_V, 0);
  if (g_nMsgMode != 0) ToggleSkipMode();
}

namespace {

// The priority table: the first key found down runs its action and ends the dispatch. Inside
// the ctrl hold the shift and ctrl rows are left out.
void dispatch_keys(CQorBase& q, bool with_shift_and_ctrl) {
  CKeyManager* k = q.m_pKeyManager;
  if (!k) return;
  POINT& at = q.m_ptCursor;
  if (k->IsDown(KEY_DECIDE, &at)) {
    if (g_nScriptMode == 0 || g_nScriptMode == 3) return;
    // The press acts on what is under the cursor now: a move and a press that reach the game in
    // one pass (a busy machine, a quick hand) must not find the hover of the frame before.
    UpdateMsgHover();
    OnMsgButtonDown();
    q.WaitKeyRelease(KEY_DECIDE, 0);
    OnMsgClick(1);
    return;
  }
  if (k->IsDown(KEY_CANCEL, &at)) {
    q.WaitKeyRelease(KEY_CANCEL, 0);
    OnMsgCancel();
    return;
  }
  for (uint32_t arrow : {KEY_UP, KEY_DOWN}) {
    if (k->IsDown(arrow, &at)) {
      q.WaitKeyRelease(arrow, 0);
      OnMsgKey(arrow);
      return;
    }
  }
  if (k->IsDown(KEY_LEFT, &at) || k->IsDown(KEY_RIGHT, &at)) return;
  if (with_shift_and_ctrl) {
    if (k->IsDown(KEY_SHIFT, &at)) return;
    if (k->IsDown(KEY_CTRL, &at)) return q.OnKeyCtrl();
  }
  for (uint32_t page : {KEY_PGUP, KEY_PGDN, KEY_HOME, KEY_END})
    if (k->IsDown(page, &at)) return q.OnKeyPage(page);
  if (k->IsDown(KEY_Z, &at)) return q.OnKeySave();
  if (k->IsDown(KEY_X, &at)) return q.OnKeyLoad();
  if (k->IsDown(KEY_C, &at)) return q.OnKeyBacklog();
  if (k->IsDown(KEY_V, &at)) return q.OnKeySkip();
}

}  // namespace

void CQorBase::DispatchInput() { dispatch_keys(*this, true); }
void CQorBase::DispatchInputSkipping() { dispatch_keys(*this, false); }
