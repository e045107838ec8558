// The handlers of the command table, grouped by the file that holds them. A handler of a slot
// below 128 reads the rest of its line from g_RootContext.m_pszCursor and leaves it at the line's
// end; the others read the argument slots.
#pragma once
#include <string>

// cmd_vars.cpp: variables, constants, containers, globals, the debug box. DeclareGlobalVar, the
// body of `global`, is in script/global_data.h.
void CmdDebug();
void CmdDef();
void CmdVar();
void CmdArray();
void CmdQue();
void CmdStack();
void CmdPool();
void CmdEnque();
void CmdDeque();
void CmdPush();
void CmdPop();
void CmdGlobal();

// cmd_system.cpp: caption, script mode, waits, title, system functions, font, switches, results.
void CmdTitle();
void CmdMemo();
void CmdMode();
void CmdExit();
void CmdPause();
void CmdWait();
void CmdBackTitle();
void CmdFloat();
void CmdFnt();
void CmdSaveEnable();
void CmdSaveDisable();
void CmdLoadEnable();
void CmdLoadDisable();
void CmdSkipEnable();
void CmdSkipDisable();
void CmdMax();
void CmdMin();
void CmdNum();
void CmdStr();
void CmdRand();
void CmdClrBacklog();
void CmdReadal();

// cmd_scene.cpp: windows, buttons, sprites, backgrounds, gauges, exports.
void CmdWbl();
void CmdWnd();
void CmdBtn();
void CmdSpr();
void CmdCh();
void CmdBg();
void CmdGg();
void CmdCls();
void CmdFill();
void CmdMono();
void CmdWndOn();
void CmdWndOff();
void CmdChOn();
void CmdChOff();
void CmdBgOn();
void CmdBgOff();
void CmdCgOn();
void CmdBtnSet();
void CmdBtnReset();
void CmdBtnOn();
void CmdBtnOff();
void CmdBtnEnable();
void CmdBtnDisable();
void CmdRbtn();
void CmdGgOn();
void CmdGgOff();
void CmdBmp();
// A direction-0 gauge's bar drawn into the composition screen, as ggon draws it at once.
struct CGauge;
void DrawGaugeBar(const CGauge& g);

// cmd_sound.cpp: music, ambient sound, effects, voices, movies; cmd_transition.cpp: the
// transitions, fades and the raster wave; cmd_effect.cpp: the sprite effects, the frame sets'
// sequences, the weather and the overlay.
void CmdCv();
void CmdBgmOn();
void CmdBgmOff();
void CmdEnvOn();
void CmdEnvOff();
void CmdSeOn();
void CmdSeOff();
void CmdCvOn();
void CmdCvOff();
void CmdAvi();
void CmdMovie();
void CmdEf();
void CmdEfex();
void CmdBout();
void CmdBin();
void CmdWout();
void CmdWin();
void CmdUd();
void CmdAnmnum();
void CmdRaster();
void CmdFall();
void CmdFilter();

// The scene title of `memo` (at most 63 bytes), shown after the caption.
extern std::string g_szMemo;

// The script waits for the picture; saving and loading rest meanwhile (outside script modes).
void StartEffectWait();

// Moves the root context's cursor to the end of its line: a line-parsing handler is done with it.
void ConsumeCommandLine();
