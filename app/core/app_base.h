// The application object: one instance for the whole process, the first window hook, and the
// process-wide values every layer reads.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/instance.h"
#include "platform/menu.h"
#include "platform/types.h"
#include "platform/win_hook.h"

class CWindow;
class CDirectDraw;
class CKeyManager;
class CScreenPresenter;
class CQorBase;
class CCharaCheck;
class CDrawRect;
class CScreenPresenter;

struct TimerCaps {
  uint32_t wPeriodMin = 0;
  uint32_t wPeriodMax = 0;
};

class CAppBase : public IWinHook {
 public:
  CAppBase() = default;
  ~CAppBase() override;
  int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  // One pass of the waiting loops outside the main loop; 0 once the window is destroyed.
  int PumpModal();

  void* m_hInstance = nullptr;
  CWindow* m_pWindow = nullptr;
  plat::InstanceLock* m_hMutex = nullptr;
  int32_t m_bUseTickCount = 0;
  TimerCaps m_tc;
  int32_t m_nAppState = 0;
  CDirectDraw* m_pDirectDraw = nullptr;
  CKeyManager* m_pKeyManager = nullptr;
  CScreenPresenter* m_pPresenter = nullptr;
  CQorBase* m_pQorBase = nullptr;
  CCharaCheck* m_pCharaCheck = nullptr;
  CDrawRect* m_pDrawRect = nullptr;
  int32_t m_nUseMmx = 0;
  int32_t m_bAboutOpen = 0;
  int32_t m_bMinimisedFromFull = 0;
  int32_t m_nRestoreMode = 0;
  void* m_hHeap = nullptr;
  uint32_t m_dwLastPumpTick = 0;
  // The first WM_ERASEBKGND of the process erases; later ones are swallowed.
  int32_t m_bErasedOnce = 0;
};

// Application states.
constexpr int32_t APP_STARTING = 0;
constexpr int32_t APP_ACTIVE = 1;
constexpr int32_t APP_INACTIVE = 2;
constexpr int32_t APP_QUITTING = 3;
constexpr int32_t APP_DESTROYED = 4;

extern CAppBase g_App;

// Program folder without a trailing separator: the first part of every data and save path.
extern std::string g_szProgramDir;
// Window caption and about-box title line (CP932).
extern std::string g_szCaption;
extern int32_t g_nDesktopWidth, g_nDesktopHeight;
extern int32_t g_nFrameWidth, g_nFrameHeight, g_nMenuHeight;
extern void* g_hInstance;
extern plat::Menu* g_hMenu;
extern int32_t g_bMenuShown;

// One pass of a message pump: at most one message, then the pacing sleep (1 ms when at most
// 33 ms passed since the last pass, else 0; 30 ms while no window of the program is active).
void PumpPass(uint32_t& last_tick);
// The two halves of a pass: at most one message (true when one was dispatched), the sleep.
bool PumpMessage();
void PacePass(uint32_t& last_tick);
// Called at the start of every pump pass (in PumpMessage): the saved files that the steps since
// the last pass asked for are written here, once each.
extern void (*g_pfnBeforePumpPass)();

// The common error box: the text, caption "QOR", warning icon, owned by the main window.
void ShowWarning(const std::string& text_sjis);
// Shows "LastErrorコード No.%d" when the last system error is set.
void ShowLastError();
// The about box (menu command 111).
int ShowAboutDialog(HWND hwnd);

// The caption of the trial edition, CP932.
const std::string& DefaultCaption();
