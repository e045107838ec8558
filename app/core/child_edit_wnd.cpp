/*
 * Wraps one platform edit box so that callers need no check for its existence: before CreateEdit
 * and after Destroy, the operations do nothing and GetLine gives an empty string.
 */
#include "app/core/child_edit_wnd.h"

#include <algorithm>

int CChildEditWnd::CreateEdit(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t id) {
  if (!parent || width <= 0 || height <= 0) return 0;
  m_nX = x, m_nY = y, m_nWidth = width, m_nHeight = height;
  m_pBox = std::make_unique<plat::EditBox>(parent, id, RECT{x, y, x + width, y + height}, std::max(1, height - 4));
  Show(SW_HIDE);
  return 1;
}

void CChildEditWnd::Show(int cmd) {
  if (!m_pBox) return;
  if (cmd == SW_HIDE) {
    m_pBox->SetText({});
    m_pBox->Show(false);
    return;
  }
  m_pBox->Show(true);
  m_pBox->SetFocus();
}

void CChildEditWnd::SetFocus() {
  // A hidden box is refused the focus, which would otherwise take the keyboard from the game.
  if (m_pBox && m_pBox->Visible()) m_pBox->SetFocus();
}

void CChildEditWnd::KillFocus() {
  if (m_pBox) m_pBox->KillFocus();
}

void CChildEditWnd::SetText(const std::string& sjis) {
  if (m_pBox) m_pBox->SetText(sjis);
}

std::string CChildEditWnd::GetLine(size_t max) const {
  if (!m_pBox) return {};
  return m_pBox->Text().substr(0, max);
}

void CChildEditWnd::SetSel(size_t start, size_t end) {
  if (m_pBox) m_pBox->SetSel(start, end);
}

void CChildEditWnd::Move(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The stored position and size stay as CreateEdit set them, so a caller can read them to move
  // the box back.
  if (m_pBox) m_pBox->Move(RECT{x, y, x + width, y + height});
}
