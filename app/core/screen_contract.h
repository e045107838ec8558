// The contract between the scene and the script below and the modal screens above: the float
// command and the message window's system buttons ask the main game object to run a screen.
// The runners (CQorBase::RunCGMode and the others) and the screens they run sit above the scene,
// so those calls go through these pointers, which the shell points at its runners. A screen that
// is not built keeps the stand-in here: it refuses (-1) and the log names the screen asked for.
#pragma once
#include <cstdint>
#include <string>

using ScreenRunFn = int (*)();
extern ScreenRunFn g_pfnRunCGMode;
extern ScreenRunFn g_pfnRunHMode;
extern ScreenRunFn g_pfnRunBGMMode;
extern ScreenRunFn g_pfnRunEndMode;
// 1 when the screen's result is non-zero.
extern ScreenRunFn g_pfnRunConfigMode;
// The heroine-parameter screen in mode 0, 1 or 2; 1 when the screen's result is non-zero.
extern int (*g_pfnRunStigmaMode)(int mode);
// The save and load screens (CQorBase::RunSaveMode, RunLoadMode), which the shell sets when it
// starts: save 1 when it ran, load 1 when a game was loaded, 0 when saving or loading is not
// allowed.
extern ScreenRunFn g_pfnRunSaveMode;
extern ScreenRunFn g_pfnRunLoadMode;
// The quick save of the display screen into slot 100 (CQorBase::QuickSave), which the shell sets
// when it starts; the stand-in writes nothing and answers 0, as the runner does until the save
// screen is built.
extern ScreenRunFn g_pfnQuickSave;

// The yes/no box of a kind (0 quick load, 1 quit, 2 back to title, 3 settings reset) as
// CQorBase::RunMsgMode runs it, which the shell sets when it starts: 1 yes, 2 no, -1 not shown
// (the asking code then asks with a system box), as the stand-in answers.
extern int (*g_pfnRunMsgMode)(int kind);

// The movie screen playing the movie file at the path with its picture at (x, y), as
// CQorBase::RunMovieMode runs it, which the shell sets when it starts; it returns when the movie
// has ended. The stand-in plays nothing.
extern void (*g_pfnRunMovieMode)(const std::string& path, int32_t x, int32_t y);

// The stand-in of a screen that is not part of this build: -1, and the log says which was
// asked for.
int RefuseScreen(const char* name);
