// The hover of every main-loop pass: the menu bar in full screen, the system buttons of the
// current window, the choice highlight, the script buttons and the backlog.
#pragma once

void UpdateMsgHover();
