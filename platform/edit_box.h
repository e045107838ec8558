// Our own single-line edit field, standing in for the child EDIT control and its IME: it lives
// over the parent window's picture (the backend draws it after the picture, so the game's blits
// never paint over it and it never reaches a thumbnail), holds CP932 bytes, and takes the keyboard
// while it has the focus. Typed text arrives as WM_CHAR bytes (a two-byte character as two), the
// IME's composition through set_composition; Tab, Enter and every Alt key go on to the parent as
// the same key-down messages, and each change of the text sends the parent WM_COMMAND with
// EN_UPDATE and the box's identifier.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace plat {

constexpr uint32_t EN_UPDATE = 0x0400;

class EditBox {
 public:
  EditBox(HWND parent, int32_t id, const RECT& rect, int32_t font_height);
  ~EditBox();
  EditBox(const EditBox&) = delete;
  EditBox& operator=(const EditBox&) = delete;

  HWND Parent() const { return m_parent; }
  int32_t Id() const { return m_id; }
  // Where the box lies, in client points of the parent.
  const RECT& Rect() const { return m_rect; }
  void Move(const RECT& rect);
  int32_t FontHeight() const { return m_fontHeight; }

  void Show(bool shown);
  bool Visible() const { return m_visible; }
  // The keyboard focus: text input runs while a shown box has it. Taking it from another box
  // leaves that one without it.
  void SetFocus();
  void KillFocus();
  bool HasFocus() const;

  // The text (WM_SETTEXT and EM_GETLINE); setting it puts the caret at its end and selects
  // nothing, and sends no EN_UPDATE.
  void SetText(const std::string& sjis);
  const std::string& Text() const { return m_text; }
  // EM_SETSEL: byte offsets, clamped to the text and moved off the middle of a character.
  void SetSel(size_t start, size_t end);
  size_t SelStart() const { return m_selStart; }
  size_t SelEnd() const { return m_selEnd; }
  size_t Caret() const { return m_selEnd; }

  // The IME's composition: composing between its first non-empty text and an empty one (the
  // composition ended or was committed).
  bool Composing() const { return m_composing; }
  const std::string& Composition() const { return m_composition; }

  // A keyboard message for the box: true when the box took it. Passed-on keys are sent to the
  // parent before this returns.
  bool HandleMessage(uint32_t msg, uintptr_t wp, intptr_t lp);

 private:
  void Insert(const std::string& sjis);
  void EraseSelection();
  void Changed();
  size_t PrevChar(size_t at) const;
  size_t NextChar(size_t at) const;
  size_t Boundary(size_t at) const;

  HWND m_parent;
  int32_t m_id;
  RECT m_rect;
  int32_t m_fontHeight;
  bool m_visible = false;
  std::string m_text;
  size_t m_selStart = 0, m_selEnd = 0;
  int m_pendingLead = -1;
  bool m_composing = false;
  std::string m_composition;

  friend void set_composition(const std::string& utf8);
};

// The box that has the focus, or null. Keyboard messages posted to its parent reach it first.
EditBox* focused_edit_box();
// The shown boxes of a window, in the order they were made (what the backend draws).
template <class Fn>
void for_each_shown_edit_box(HWND parent, Fn&& fn);
// The IME's current composition for the focused box (UTF-8; empty ends it).
void set_composition(const std::string& utf8);
// Routes a message posted to a window: true when the focused box of that window took it.
bool route_to_edit_box(const Msg& msg);

namespace detail {
size_t edit_box_count();
EditBox* edit_box_at(size_t i);
}  // namespace detail

template <class Fn>
void for_each_shown_edit_box(HWND parent, Fn&& fn) {
  for (size_t i = 0; i < detail::edit_box_count(); ++i) {
    EditBox* b = detail::edit_box_at(i);
    if (b && b->Parent() == parent && b->Visible()) fn(*b);
  }
}

}  // namespace plat
