// The save screen's comment boxes: single-line edit boxes over the main window (the platform's
// edit field), made hidden at start-up with a bold "ＭＳ ゴシック" of the box's height less 4, shown
// with the keyboard focus while a comment is typed, and emptied when hidden. The IME's composing
// state is the platform's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/edit_box.h"
#include "platform/messages.h"
#include "platform/types.h"

class CChildEditWnd {
 public:
  // 1 made, 0 failed (the box starts hidden, empty and disabled).
  int CreateEdit(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t id);
  void Destroy() { m_pBox.reset(); }
  bool Exists() const { return m_pBox != nullptr; }

  // SW_HIDE empties and hides the box; anything else shows it and gives it the keyboard focus.
  void Show(int cmd);
  bool IsVisible() const { return m_pBox && m_pBox->Visible(); }
  bool HasFocus() const { return m_pBox && m_pBox->HasFocus(); }
  void SetFocus();
  // The focus back to the game window.
  void KillFocus();

  // WM_SETTEXT, EM_GETLINE (at most `max` bytes) and EM_SETSEL.
  void SetText(const std::string& sjis);
  std::string GetLine(size_t max) const;
  void SetSel(size_t start, size_t end);
  // The rectangle the box was made with, and moving it elsewhere (client points).
  POINT GetPosition() const { return POINT{m_nX, m_nY}; }
  POINT GetSize() const { return POINT{m_nWidth, m_nHeight}; }  // width, height
  void Move(int32_t x, int32_t y, int32_t width, int32_t height);

  // The IME composes in the box.
  bool IsComposing() const { return m_pBox && m_pBox->Composing(); }
  const plat::EditBox* Box() const { return m_pBox.get(); }

 private:
  std::unique_ptr<plat::EditBox> m_pBox;
  int32_t m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
};
