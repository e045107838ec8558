#include "script/commands.h"

// The scene object commands (windows, buttons, sprites, backgrounds, gauges, exports) come with
// the scene work; their arguments are already parsed into the argument slots.
void CmdWbl() {}
void CmdWnd() {}
void CmdBtn() {}
void CmdSpr() {}
void CmdCh() {}
void CmdBg() {}
void CmdGg() {}
void CmdCls() {}
void CmdFill() {}
void CmdMono() {}
void CmdWndOn() {}
void CmdWndOff() {}
void CmdChOn() {}
void CmdChOff() {}
void CmdBgOn() {}
void CmdBgOff() {}
void CmdCgOn() {}
void CmdBtnSet() {}
void CmdBtnReset() {}
void CmdBtnOn() {}
void CmdBtnOff() {}
void CmdBtnEnable() {}
void CmdBtnDisable() {}
void CmdRbtn() {}
void CmdGgOn() {}
void CmdGgOff() {}
void CmdBmp() {}
