#include "script/commands.h"

// The system commands (caption, script mode, waits, the title, system functions, the font, the
// save/load/skip switches and the result commands) come with the system-commands work; their
// arguments are already parsed into the argument slots.
void CmdTitle() {}
void CmdMemo() {}
void CmdMode() {}
void CmdExit() {}
void CmdPause() {}
void CmdWait() {}
void CmdBackTitle() {}
void CmdFloat() {}
void CmdFnt() {}
void CmdSaveEnable() {}
void CmdSaveDisable() {}
void CmdLoadEnable() {}
void CmdLoadDisable() {}
void CmdSkipEnable() {}
void CmdSkipDisable() {}
void CmdMax() {}
void CmdMin() {}
void CmdNum() {}
void CmdStr() {}
void CmdRand() {}
void CmdClrBacklog() {}
void CmdReadal() {}
