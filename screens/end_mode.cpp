/*
 * Shows the list of endings, naming an ending once its script variable is 1 and giving a
 * placeholder text until then. Open prepares the surfaces and font and runs the screen; Enter
 * fades the old picture out, has Compose draw the list through RowText, and fades it in. Close
 * fades back to the old picture and ends the screen.
 */
#include "screens/end_mode.h"

#include "gfx/anti_font.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "screens/end_mode_table.h"
#include "screens/screen_sound.h"
#include "script/script_state.h"
#include "script/symbol.h"

std::string CEndMode::RowText(int row) {
  if (row == kEndTitleRow) return SJ(kEndTitle);
  if (row < 0 || row > kEndTitleRow) return {};
  const CSymbol* v = SymFindNoCase(g_pGlobalVarList, kEndings[row].variable);
  // A missing variable, another type or a value other than 1 all leave the ending unnamed.
  if (v && v->type == '%' && v->nValue == 1) return SJ(kEndings[row].name);
  return SJ(kEndUnknown);
}

int CEndMode::Open(const ScreenContext& ctx) {
  if (!OpenBegin(ctx)) return -1;
  if (!MakeSurface(&m_List, kVsWidth, kVsHeight, "Back DIB") ||
      !MakeSurface(&m_Background, kVsWidth, kVsHeight, "Back Surface"))
    return -1;
  const int32_t in_frame = HoldFrame();
  m_Font.Select(m_Screen.dc, 18);
  Run();
  StopVoiceQuietly();
  m_Font.Restore();
  ReleaseSurfaces();
  RestoreDisplay();
  RestoreFrame(in_frame);
  return m_nResult;
}

void CEndMode::Enter() {
  BeginEnter();
  if (!LoadBmpToBuffer("endm_bk.bmp", &m_Background)) return FailEnter();
  ScreenFadeOut(m_BackView);
  Compose();
  ScreenFadeIn(m_List);
}

void CEndMode::Compose() {
  CopyRect32(&m_Background, &m_List, 0, 0, kVsWidth, kVsHeight, 0, 0);
  for (int row = 0; row < kEndRows; ++row) {
    const ModeButton& r = kEndModeRows[row];
    // Each row gets a line down its left side and one along its bottom.
    BufFillRect(&m_List, r.x, r.y, 1, r.height, 0);
    BufFillRect(&m_List, r.x, r.y + r.height, r.width, 1, 0);
    const std::string text = RowText(row);
    g_AntiFont.DrawString(text.c_str(), r.x + 4, m_List.m_pcPix, 0, r.y + 4, static_cast<int32_t>(text.size()));
  }
}

void CEndMode::Close(uint32_t key) {
  WaitRelease(key);
  // Takes the picture now on display into m_List, so the fade starts from it.
  CopyRect32(&m_DisplayView, &m_List, 0, 0, kVsWidth, kVsHeight, 0, 0);
  ScreenFadeOut(m_List);
  // The game picture comes back without the fade's last copy: closing restores it whole.
  ScreenFadeIn(m_BackView, false);
  m_bRunning = 0;
  WaitRelease(key);
}
