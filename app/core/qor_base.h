// The main game object: one instance, reached through CAppBase::m_pQorBase. It ties the main
// loop, the scene and the modal screens together and owns the pixel code's lookup tables. Its
// state is the process core's; its members are the shell's (app/), which the layers below reach
// only through the contracts (scene_contract.h, screen_contract.h).
#pragma once
#include <cstdint>
#include <string>

#include "app/core/path_name.h"
#include "archive/arc.h"
#include "gfx/buffer.h"
#include "platform/types.h"
#include "platform/win_hook.h"

class CKeyManager;
class CWindow;
struct CCellSurface;

class CQorBase : public IWinHook {
 public:
  static constexpr int kMaxStepsPerFrame = 10000;

  CQorBase();
  CQorBase(const CQorBase&) = delete;
  CQorBase& operator=(const CQorBase&) = delete;

  // Both virtual operations are defined here, so that the class has no virtual function defined
  // elsewhere: its type information is then made wherever a layer below reads the object (the
  // sanitizer's checks of member access need it), while its table, and with it the hook's code,
  // is made only where the shell constructs the object.
  ~CQorBase() override {
    if (m_pBackBuffer) {
      CBuffer::Release(m_pBackBuffer);
      delete m_pBackBuffer;
      m_pBackBuffer = nullptr;
    }
  }
  int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
    return HandleWindowMessage(hwnd, msg, wParam, lParam);
  }
  // The hook's handling: destruction, activation, painting, close, Esc, menu and system
  // commands, the end-of-sound message.
  int32_t HandleWindowMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

  int Init(CKeyManager* keys, CWindow* window, void* hInstance);
  void Run();
  int Pump();
  void Frame();
  void Teardown();
  void FirstSetup();
  int SetupFolders();
  void CheckOs();
  int EnsureSaveFolder(const char* sub);
  // Defined with the script's global variables, which it writes and whose commands call it.
  void SyncMode01Menu();

  // How long the main loop may block before its next pass (0: the 1-ms pacing); see
  // app/core/idle_wait.h.
  uint32_t IdleWaitMs(uint32_t now);

  // Input dispatch: the first held key runs its action, most of them on release.
  void DispatchInput();
  void DispatchInputSkipping();
  int WaitKeyRelease(uint32_t mask, int dispatch);
  void OnKeyCtrl();
  void OnKeyPage(uint32_t mask);
  void OnKeySave();
  void OnKeyLoad();
  void OnKeyBacklog();
  void OnKeySkip();
  // Modal screens and their fallbacks.
  int RunEndMode();
  // 1 when the settings screen's result is non-zero.
  int RunConfigMode();
  int RunCGMode();
  int RunHMode();
  int RunBGMMode();
  // The heroine-parameter screen in a mode; 1 when its result is non-zero.
  int RunStigmaMode(int mode);
  void RunBrandLogo();
  int RunSaveMode();
  int RunLoadMode();
  // The movie file at the path, its picture at (x, y); returns once it has ended.
  void RunMovieMode(const std::string& path, int32_t x, int32_t y);
  int QuickSave();
  int QuickLoad();
  int WriteBmpFile(const std::string& name, const void* data, size_t size);

  // Window commands.
  int ConfirmClose(HWND hwnd);
  void OnCommand(uint32_t command);
  int OnSysCommand(HWND hwnd, uint32_t command);
  int OnActivate(uint32_t kind);
  void LockMenu(int unlock);
  int RunMsgMode(int kind);

  HWND m_hWnd = nullptr;
  CKeyManager* m_pKeyManager = nullptr;
  CWindow* m_pWindow = nullptr;
  int32_t m_bInModal = 0;
  int32_t m_bInModalSaved = 0;
  int32_t m_bLogOpen = 0;
  int32_t m_bFillPending = 0;
  int32_t m_bWindowsHiddenByEf = 0;
  CBuffer* m_pBackBuffer = nullptr;
  CCellSurface* m_pNameWindow = nullptr;
  CCellSurface* m_pMsgCell = nullptr;
  CCellSurface* m_pNameCell = nullptr;
  CPathName m_pathModule;
  CPathName m_pathModule2;
  int32_t m_bSaveEnabled = 0;
  int32_t m_bLoadEnabled = 0;
  int32_t m_bQuit = 0;
  int32_t m_bAbortStep = 0;
  POINT m_ptCursor{};
  int32_t m_bInFrame = 0;
  int32_t m_bRepeatStep = 0;
  std::string m_szCvArchive;
  // The five archives; g_pArcGrp and the others point at them once set-up has opened them.
  CArc m_arcGrp;
  CArc m_arcScr;
  CArc m_arcBgm;
  CArc m_arcSe;
  CArc m_arcCv;
  uint32_t m_dwLastTick33 = 0;
  int32_t m_nRasterState = 0;
  int32_t m_nRasterKind = 0;
  int32_t m_bReadal = 1;
  int32_t m_nRbtn = -1;
  int32_t m_nTransitionMark = 0;
  int32_t m_bWinNT = 1;
  int32_t m_bMsgModeBusy = 0;
  int32_t m_bMode01 = 0;
  // mul[a][v] = (v * (a + 1)) >> 8.
  uint8_t m_abyMul[256][256];
  // blend[a][s][d] = min(255, mul[a][s] + mul[255 - a][d]).
  uint8_t m_abyBlend[256][256][256];
  uint32_t m_dwLastPumpTick = 0;
  // The last frame did nothing that running it again would change (no refresh, no line, no
  // message, no change on the window); the count of handled messages when it ended.
  int32_t m_bQuietFrame = 0;
  uint64_t m_nMessagesSeen = 0;
};
