// Message boxes, the about box and the desktop opener.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace plat {

// A modal box; text and caption are CP932. Returns IDOK, IDCANCEL, IDYES or IDNO. A box that
// cannot be shown writes its caption and text to standard error and returns if_unshown, or, when
// that is 0, the cautious answer (IDNO, IDCANCEL or IDOK).
int message_box(HWND owner, std::string_view text, std::string_view caption, uint32_t type, int if_unshown = 0);
// How many boxes have been asked for so far (wrapping): a run of script steps ends after one.
uint32_t message_box_count();
// Hands an address or a file to the desktop's opener (never through a shell).
bool open_with_desktop(std::string_view target);

}  // namespace plat
