/*
 * Keeps a process-wide list of edit boxes and one focused-box pointer, and turns keyboard messages
 * into edits of CP932 text. route_to_edit_box hands a message to the focused box's HandleMessage,
 * which edits through Insert and EraseSelection and then reports through Changed. Selection
 * offsets are byte positions, brought to character boundaries by walking from the start of the
 * text. Neither the list nor the focus pointer has a lock, so the calls belong on one thread.
 */
#include "platform/edit_box.h"

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace plat {
namespace {

// Never destroyed: a box the process keeps to its end unregisters itself after every static is gone.
std::vector<EditBox*>& boxes() {
  static auto* list = new std::vector<EditBox*>;
  return *list;
}
EditBox* g_focused = nullptr;

// Without a video backend this does nothing, and focus still works as plain state.
void text_input(EditBox* box, bool on) {
  if (IVideo* v = backend().video) v->TextInput(box->Parent(), on, box->Rect());
}

}  // namespace

namespace detail {
size_t edit_box_count() { return boxes().size(); }
EditBox* edit_box_at(size_t i) { return i < boxes().size() ? boxes()[i] : nullptr; }
}  // namespace detail

EditBox::EditBox(HWND parent, int32_t id, const RECT& rect, int32_t font_height)
    : m_parent(parent), m_id(id), m_rect(rect), m_fontHeight(font_height) {
  boxes().push_back(this);
}

EditBox::~EditBox() {
  // KillFocus still uses the members and clears g_focused, which would otherwise point at a
  // destroyed box.
  if (g_focused == this) KillFocus();
  boxes().erase(std::remove(boxes().begin(), boxes().end(), this), boxes().end());
}

void EditBox::Move(const RECT& rect) {
  m_rect = rect;
  // Text input was started with the old rectangle, so it is started again with the new one.
  if (HasFocus()) text_input(this, true);
  invalidate_picture(m_parent);
}

void EditBox::Show(bool shown) {
  if (m_visible == shown) return;
  m_visible = shown;
  if (!shown && HasFocus()) KillFocus();
  invalidate_picture(m_parent);
}

void EditBox::SetFocus() {
  if (g_focused == this) return;
  // The old box goes first: its KillFocus turns text input off, and done later it would switch off
  // the input just started for this box.
  if (g_focused) g_focused->KillFocus();
  g_focused = this;
  text_input(this, true);
  invalidate_picture(m_parent);
}

void EditBox::KillFocus() {
  if (g_focused != this) return;
  g_focused = nullptr;
  // A composition the focus leaves behind is dropped, as the IME does.
  m_composing = false;
  m_composition.clear();
  m_pendingLead = -1;
  text_input(this, false);
  invalidate_picture(m_parent);
}

bool EditBox::HasFocus() const { return g_focused == this; }

void EditBox::SetText(const std::string& sjis) {
  // The text ends at the first NUL, as a C string would; with none, find gives npos and substr
  // keeps everything.
  m_text = sjis.substr(0, sjis.find('\0'));
  m_selStart = m_selEnd = m_text.size();
  m_pendingLead = -1;
  invalidate_picture(m_parent);
}

// Rounds an offset down to the start of a character. A trail byte can look like a single-byte
// character, so only a walk from the start can tell. With bytes 83 5C 41, offset 1 becomes 0 and
// offset 2 stays. A lead byte at the very end counts as one byte.
size_t EditBox::Boundary(size_t at) const {
  at = std::min(at, m_text.size());
  size_t i = 0;
  while (i < at) {
    const size_t w = is_sjis_lead(uint8_t(m_text[i])) && i + 1 < m_text.size() ? 2 : 1;
    if (i + w > at) break;
    i += w;
  }
  return i;
}

// Remembers the start of the last character begun before at: with bytes 83 5C 41, 3 gives 2 and 2
// gives 0. At 0 the result is 0.
size_t EditBox::PrevChar(size_t at) const {
  size_t i = 0, prev = 0;
  while (i < at) {
    prev = i;
    i += is_sjis_lead(uint8_t(m_text[i])) && i + 1 < m_text.size() ? 2 : 1;
  }
  return prev;
}

// Looks only at the byte at the offset, so at must already be a character boundary.
size_t EditBox::NextChar(size_t at) const {
  if (at >= m_text.size()) return m_text.size();
  return std::min(m_text.size(), at + (is_sjis_lead(uint8_t(m_text[at])) && at + 1 < m_text.size() ? 2 : 1));
}

void EditBox::SetSel(size_t start, size_t end) {
  m_selStart = Boundary(start);
  m_selEnd = Boundary(end);
  invalidate_picture(m_parent);
}

void EditBox::EraseSelection() {
  // The caret is m_selEnd and may lie before m_selStart, so the two are ordered first.
  const size_t a = std::min(m_selStart, m_selEnd), b = std::max(m_selStart, m_selEnd);
  m_text.erase(a, b - a);
  m_selStart = m_selEnd = a;
}

void EditBox::Insert(const std::string& sjis) {
  EraseSelection();
  m_text.insert(m_selEnd, sjis);
  m_selStart = m_selEnd = m_selEnd + sjis.size();
}

void EditBox::Changed() {
  invalidate_picture(m_parent);
  // The notification code goes in the high word and the identifier in the low one: identifier 5
  // gives 0x04000005.
  send_message(m_parent, WM_COMMAND, (uintptr_t(EN_UPDATE) << 16) | uint16_t(m_id), 0);
}

bool EditBox::HandleMessage(uint32_t msg, uintptr_t wp, intptr_t lp) {
  // While the IME composes, the keys are its own (choosing, committing, cancelling).
  if (m_composing && (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP)) return true;
  switch (msg) {
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt combinations belong to the game window (the menu, Alt+F4).
      send_message(m_parent, msg, wp, lp);
      return true;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_TAB:
        case VK_RETURN:
          send_message(m_parent, msg, wp, lp);
          return true;
        case VK_BACK:
        case VK_DELETE:
          // Nothing selected: the character before (Backspace) or after (Delete) the caret.
          if (m_selStart == m_selEnd) {
            if (wp == VK_BACK) m_selStart = PrevChar(m_selEnd);
            else m_selEnd = NextChar(m_selEnd);
          }
          // Still empty means the caret was at the start or end of the text; nothing changed, so
          // no EN_UPDATE is sent.
          if (m_selStart == m_selEnd) return true;
          EraseSelection();
          Changed();
          return true;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END: {
          // A selection collapses to its edge on that side; otherwise the caret moves by a character.
          const size_t a = std::min(m_selStart, m_selEnd), b = std::max(m_selStart, m_selEnd);
          size_t to = 0;
          if (wp == VK_LEFT) to = a != b ? a : PrevChar(m_selEnd);
          else if (wp == VK_RIGHT) to = a != b ? b : NextChar(m_selEnd);
          else if (wp == VK_END) to = m_text.size();
          m_selStart = m_selEnd = to;
          invalidate_picture(m_parent);
          return true;
        }
        default:
          // Every other key is the box's too (typing); the game reads its keys from the device.
          return true;
      }
    case WM_KEYUP:
      return true;
    case WM_CHAR: {
      const uint8_t c = uint8_t(wp);
      // The second byte completes the held lead byte before any other test, since a trail byte may
      // itself be in the lead range. Both go in together, so the parent is notified once per
      // character.
      if (m_pendingLead >= 0) {
        const std::string two{char(m_pendingLead), char(c)};
        m_pendingLead = -1;
        Insert(two);
        Changed();
        return true;
      }
      if (is_sjis_lead(c)) {
        m_pendingLead = c;
        return true;
      }
      // Control characters (Backspace, Tab, Enter, Escape as characters) type nothing.
      if (c < 0x20 || c == 0x7F) return true;
      Insert(std::string(1, char(c)));
      Changed();
      return true;
    }
    default:
      return false;
  }
}

EditBox* focused_edit_box() { return g_focused; }

void set_composition(const std::string& utf8) {
  EditBox* b = g_focused;
  if (!b) return;
  b->m_composition = utf8_to_sjis(utf8);
  b->m_composing = !b->m_composition.empty();
  invalidate_picture(b->m_parent);
}

bool route_to_edit_box(const Msg& msg) {
  EditBox* b = g_focused;
  // SetFocus does not ask whether the box is shown, so a hidden box can have the focus; its
  // parent's keys must then pass by.
  if (!b || !b->Visible() || msg.hwnd != b->Parent()) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return b->HandleMessage(msg.message, msg.wParam, msg.lParam);
    default:
      return false;
  }
}

}  // namespace plat
