#include "app/return_to_title.h"

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "scene/seams.h"
#include "scene/tone_filter.h"
#include "script/commands.h"
#include "sound/sound_request.h"

// Menu command 112: after the player's yes, the game goes back to the title script.
void ReturnToTitle(HWND hwnd) {
  CQorBase* q = g_App.m_pQorBase;
  if (!q) return;
  int answer = q->RunMsgMode(2);
  bool yes;
  if (answer == -1)
    yes = plat::message_box(hwnd, SJ("タイトルに戻ります。よろしいですか？"), SJ("確認"), MB_OKCANCEL) == IDOK;
  else
    yes = answer == 1;
  if (!yes) return;
  // The current frame stops stepping; the windows hidden by an effect count as shown again.
  q->m_bAbortStep = 1;
  q->m_bWindowsHiddenByEf = 0;
  ResetSpritesForTitle();
  q->m_nRasterState = 0;
  q->m_bReadal = 1;
  q->m_nRbtn = -1;
  // (The weather and overlay layers go off here once they exist.)
  g_nToneType = 0;
  // The music (unless held) and the ambient sound are forgotten; stopping the channels, the
  // movie, the backlog, the script TITLE at START, the read marks, the call stack, the caption
  // and the scene reset are the backtitle command's own steps.
  if (g_nBgmHold == 0 && !g_szBgmName.empty()) g_nBgmMode = 0;
  g_nEnvMode = 0;
  g_szEnvName.clear();
  CmdBackTitle();
}
