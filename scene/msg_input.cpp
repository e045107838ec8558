#include "scene/msg_input.h"

#include "app/core/window.h"
#include "app/seams.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/scene_runner.h"
#include "scene/wait_state.h"

void OnMsgKey(uint32_t key) {
  switch (key) {
    case 0x80:
      // Skip while held; the input dispatch turns it back when the key is released.
      if (g_nMsgMode != MSG_NOSKIP) {
        g_nMsgMode = MSG_SKIPKEY;
        SkipWait();
      }
      break;
    case 0x100:
      plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0x10000u, 0);
      break;
    case 0x200:
      plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0xFFFF0000u, 0);
      break;
    case 0x2:
      OnMsgCancel();
      break;
    default:
      // Up and down move through the choices and buttons, Home and End page the backlog: they
      // come with those.
      break;
  }
}
