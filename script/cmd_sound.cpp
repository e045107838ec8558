#include "script/commands.h"

// The sound, movie, effect and transition commands come with the sound and effect work; their
// arguments are already parsed into the argument slots.
void CmdCv() {}
void CmdBgmOn() {}
void CmdBgmOff() {}
void CmdEnvOn() {}
void CmdEnvOff() {}
void CmdSeOn() {}
void CmdSeOff() {}
void CmdCvOn() {}
void CmdCvOff() {}
void CmdAvi() {}
void CmdMovie() {}
void CmdEf() {}
void CmdEfex() {}
void CmdAnmnum() {}
void CmdFall() {}
void CmdFilter() {}
