#include "app/app_init.h"

#include <memory>

#include "app/core/app_base.h"
#include "sound/chara_check.h"
#include "app/core/direct_draw.h"
#include "app/core/display_mode.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/screen_presenter.h"
#include "app/core/window.h"
#include "gfx/draw_rect.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/font_list.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/random.h"
#include "script/global_data.h"
#include "script/read_data.h"
#include "script/save_slot.h"
#include "script/system_data.h"

namespace {
plat::Menu* g_pInitMenu = nullptr;  // the menu the window was created with

template <class T>
void release_and_delete(T*& p) {
  if (!p) return;
  p->Release();
  delete p;
  p = nullptr;
}
}  // namespace

bool CheckSingleInstance() {
  auto lock = std::make_unique<plat::InstanceLock>();
  if (!lock->Acquire("_Q_O_R_Z_A_")) return false;
  g_App.m_hMutex = lock.release();
  return true;
}

int AppInit(void* hInstance) {
  // 1. One instance at a time; a second one ends at once, told so on standard error.
  if (!CheckSingleInstance()) return 0;

  // 2. Module, time source, processor.
  g_App.m_hInstance = hInstance;
  g_App.m_tc.wPeriodMin = plat::clock().MinPeriod();
  g_App.m_tc.wPeriodMax = 1000000;
  g_App.m_bUseTickCount = g_App.m_tc.wPeriodMin <= 9 ? 0 : 1;
  // Every processor this runs on has what the pixel paths ask for.
  g_App.m_nUseMmx = 1;
  // The engine's one generator, seeded once from the time source.
  EngineSrand(plat::time_ms());

  // 3. The private heap and COM have no counterpart here.

  // 4-5. The window, with the application object as its first hook.
  g_App.m_pWindow = new CWindow;
  g_App.m_pWindow->HookList().Add(&g_App);
  g_pInitMenu = LoadMainMenu();
  CWindowDesc desc;
  desc.hInstance = hInstance;
  desc.hMenu = g_pInitMenu;
  desc.nHeight = 720;
  desc.nWidth = 1280;
  desc.dwStyle = 0x82CB0000u;
  desc.szTitle = DefaultCaption();
  desc.szClassName = "QOR";
  desc.dwExStyle = WS_EX_TOPMOST;
  if (g_App.m_pWindow->Create(desc) != 0) {
    ShowWarning(SJ("ウィンドウの作成に失敗しました。"));
    return 0;
  }

  // 6.
  CentreMainWindow();

  // 7.
  g_App.m_pDirectDraw = new CDirectDraw;
  if (!g_App.m_pDirectDraw->Create(g_App.m_pWindow->Handle())) {
    ShowWarning(SJ("DirectDrawクラスの初期化に失敗しました。"));
    return 0;
  }

  // 8.
  g_App.m_pKeyManager = new CKeyManager;
  if (!g_App.m_pKeyManager->Init(g_App.m_pWindow)) {
    ShowWarning(SJ("キーマネージャークラスの初期化に失敗しました。"));
    return 0;
  }
  g_App.m_pKeyManager->SetBounds(1280, 720);

  // 9-11.
  g_App.m_pCharaCheck = new CCharaCheck;
  g_App.m_pDrawRect = new CDrawRect;
  g_App.m_pQorBase = new CQorBase;

  // 12. It shows its own messages.
  if (!g_App.m_pQorBase->Init(g_App.m_pKeyManager, g_App.m_pWindow, hInstance)) return 0;

  // 13.
  g_App.m_pWindow->HookList().Add(g_App.m_pQorBase);
  g_App.m_pWindow->HookList().Add(g_App.m_pKeyManager);

  // 14. The window's own IME stays off: SDL text input is only started for the edit boxes.
  g_App.m_pWindow->Show(SW_SHOW);
  g_App.m_pWindow->SetForeground();
  g_App.m_pWindow->SetFocus();

  // 15.
  g_App.m_nAppState = APP_ACTIVE;
  return 1;
}

void AppShutdown() {
  if (g_App.m_pWindow) {
    HWND h = g_App.m_pWindow->Handle();
    delete g_App.m_pWindow;
    g_App.m_pWindow = nullptr;
    if (h) plat::release_window(h);
  }
  release_and_delete(g_App.m_pPresenter);
  release_and_delete(g_App.m_pDirectDraw);
  release_and_delete(g_App.m_pKeyManager);
  release_and_delete(g_App.m_hMutex);
  delete g_App.m_pQorBase;
  g_App.m_pQorBase = nullptr;
  delete g_App.m_pCharaCheck;
  g_App.m_pCharaCheck = nullptr;
  delete g_App.m_pDrawRect;
  g_App.m_pDrawRect = nullptr;
  if (g_hMenu) {
    DestroyMainMenu(g_hMenu);
    g_hMenu = nullptr;
  }
  if (g_pInitMenu) {
    DestroyMainMenu(g_pInitMenu);
    g_pInitMenu = nullptr;
  }
  // The process ends here; a clean slate also lets one process start the program again.
  g_App = CAppBase();
  g_bMenuShown = 0;
  g_hWnd = nullptr;
  g_dmDesktop = DevModeA{};
}

int InitEnvironment(HWND hwnd, void* hInstance) {
  // 1. The program folder (the game folder here).
  g_szProgramDir = plat::program_dir();

  // 2.
  g_nDesktopWidth = plat::system_metric(plat::Metric::ScreenWidth);
  g_nDesktopHeight = plat::system_metric(plat::Metric::ScreenHeight);
  g_nMenuHeight = plat::system_metric(plat::Metric::MenuHeight);
  g_nFrameWidth = 1280 + 2 * plat::system_metric(plat::Metric::DlgFrameX);
  g_nFrameHeight = 720 + 2 * plat::system_metric(plat::Metric::DlgFrameY) + plat::system_metric(plat::Metric::CaptionHeight);

  // 3.
  g_szCaption = DefaultCaption();

  // 4.
  if (plat::desktop_bits_per_pixel() == 8) {
    plat::message_box(nullptr, SJ("65536色以上のカラーモードでお楽しみ下さい。"), SJ("中止"), MB_OK);
    return 0;
  }

  // 5.
  LoadSystemData();
  LoadGlobalData();
  LoadReadData();

  // 6. A desktop exactly as wide as the picture starts scaled.
  if (g_nScreenMode == 0 && g_nDesktopWidth == 1280) g_nScreenMode = 1;

  // 7.
  g_hInstance = hInstance;
  g_hMenu = LoadMainMenu();
  if (g_nScreenMode == 0) {
    plat::set_menu(hwnd, g_hMenu);
    plat::draw_menu_bar(hwnd);
    g_bMenuShown = 1;
  } else {
    plat::set_menu(hwnd, nullptr);
  }

  // 8.
  EnumJapaneseFonts();
  ScanSaveSlots();

  // 9.
  g_bFrameGate = 0;
  return 1;
}

int QorMain() {
  if (AppInit(nullptr) == 1) g_App.m_pQorBase->Run();
  AppShutdown();
  return 0;
}
