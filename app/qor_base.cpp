#include "app/core/qor_base.h"

#include <algorithm>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/idle_wait.h"
#include "app/core/key_manager.h"
#include "app/core/scene_contract.h"
#include "app/core/screen_contract.h"
#include "app/core/window.h"
#include "app/game_data.h"
#include "app/screen_set.h"
#include "gfx/buffer.h"
#include "gfx/draw_rect.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/action_queue.h"
#include "scene/backlog.h"
#include "scene/hover.h"
#include "scene/msg_window.h"
#include "scene/refresh.h"
#include "scene/weather.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/system_data.h"

CQorBase::CQorBase() {
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; ++v) m_abyMul[a][v] = static_cast<uint8_t>((v * (a + 1)) >> 8);
  for (int a = 0; a < 256; ++a)
    for (int s = 0; s < 256; ++s) {
      const int ms = m_abyMul[a][s];
      const uint8_t* md = m_abyMul[255 - a];
      uint8_t* out = m_abyBlend[a][s];
      for (int d = 0; d < 256; ++d) out[d] = static_cast<uint8_t>(std::min(255, ms + md[d]));
    }
}

void CQorBase::CheckOs() {
  // Always an NT platform here; the support warning has nothing to warn about.
  m_bWinNT = 1;
}

int CQorBase::SetupFolders() {
  // The module path of the original: a program file inside the game folder.
  m_pathModule.SetPath(plat::program_dir() + "/qor");
  m_pathModule2.SetPath(m_pathModule.Full());
  return 1;
}

int CQorBase::EnsureSaveFolder(const char* sub) {
  std::string path = m_pathModule.GetFolder() + "save";
  if (sub && *sub) path += std::string("\\") + sub;
  if (!plat::dir_exists(path) && !plat::create_dir(path)) {
    ShowWarning(SJ("指定のフォルダ ") + path + SJ(" が作成できません。"));
    return 0;
  }
  // What a copy that was killed in the middle of a write left behind.
  plat::remove_stale_temporaries(path);
  return 1;
}

int CQorBase::Init(CKeyManager* keys, CWindow* window, void* hInstance) {
  // The layers below reach the quick-save runner through the screen contract.
  g_pfnQuickSave = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->QuickSave() : 0; };
  g_pfnRunMsgMode = [](int kind) { return g_App.m_pQorBase ? g_App.m_pQorBase->RunMsgMode(kind) : -1; };
  g_pfnRunEndMode = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->RunEndMode() : -1; };
  g_pfnRunConfigMode = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->RunConfigMode() : -1; };
  g_pfnRunCGMode = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->RunCGMode() : -1; };
  g_pfnRunHMode = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->RunHMode() : -1; };
  g_pfnRunBGMMode = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->RunBGMMode() : -1; };
  g_pfnRunStigmaMode = [](int mode) { return g_App.m_pQorBase ? g_App.m_pQorBase->RunStigmaMode(mode) : -1; };
  g_pfnRunSaveMode = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->RunSaveMode() : 0; };
  g_pfnRunLoadMode = [] { return g_App.m_pQorBase ? g_App.m_pQorBase->RunLoadMode() : 0; };
  g_pfnRunMovieMode = [](const std::string& path, int32_t x, int32_t y) {
    if (g_App.m_pQorBase) g_App.m_pQorBase->RunMovieMode(path, x, y);
  };
  m_pWindow = window;
  m_hWnd = window ? window->Handle() : nullptr;
  m_pKeyManager = keys;
  CreateScreens();
  CheckOs();
  SetupFolders();
  m_szCvArchive = m_pathModule2.GetFolder() + "\\CV.VKP";
  EnsureSaveFolder(nullptr);
  if (CScreenSet* screens = Screens()) {
    screens->save.CreateEditWindows(m_hWnd, plat::system_metric(plat::Metric::ScreenWidth),
                                    plat::system_metric(plat::Metric::ScreenHeight));
    g_pfnSwitchEditWindow = [](int to_box_100) {
      if (CScreenSet* s = Screens()) s->save.SwitchEditWindow(to_box_100);
    };
  }
  if (!InitEnvironment(m_hWnd, hInstance)) return 0;
  if (!InitGameData(m_hWnd, m_szCvArchive)) return 0;
  if (CScreenSet* screens = Screens()) screens->movie.StartThread(m_hWnd);

  m_pBackBuffer = new CBuffer;
  if (m_pBackBuffer->Create(1, 720, 1280, &g_App.m_nUseMmx) != 0) {
    ShowWarning(SJ("各モードのセカンダリサーフェース生成に失敗しました"));
    Teardown();
    return 0;
  }
  if (m_pKeyManager) m_pKeyManager->SetSmoothCursor(g_bSmoothCursor);
  m_bMode01 = g_bMode01Setting == 1 ? 1 : 0;
  SyncMode01Menu();
  CreatePixLayers();
  m_bQuit = 0;
  return 1;
}

void CQorBase::FirstSetup() {
  LoadFirstSetupImages();
  RunBrandLogo();
}

void CQorBase::Run() {
  FirstSetup();
  while (Pump() == 1) {
    DispatchInput();
    Frame();
  }
  Teardown();
}

int CQorBase::Pump() {
  PumpMessage();
  const uint32_t now = plat::time_ms();
  const uint32_t wait = IdleWaitMs(now);
  if (wait == 0) {
    PacePass(m_dwLastPumpTick);
  } else {
    plat::wait_for_messages(wait);
    const uint32_t woke = plat::time_ms();
    // The passes slept through, as the 1-ms pacing would have run them: each frame would only
    // have found the gate the other way round.
    const uint32_t skipped = woke - now > 1 ? woke - now - 1 : 0;
    if (skipped & 1) g_bFrameGate = g_bFrameGate == 1 ? 0 : 1;
    m_dwLastPumpTick = woke;
  }
  return m_bQuit == 1 ? 0 : 1;
}

void CQorBase::Frame() {
  // Calm: the scene only waits and nothing reached the program since the last frame, so this
  // frame can change nothing a repeat of it would not. Known before it runs.
  const uint64_t handled = plat::messages_handled();
  const bool calm = g_pfnSceneIdle && g_pfnSceneIdle(plat::time_ms()) >= 0 && handled == m_nMessagesSeen &&
                    !(m_pKeyManager && m_pKeyManager->m_nWheel != 0) && !plat::any_input_down();
  if (!calm) ++g_nSceneEpoch;
  auto quiet = [&](bool refreshed) {
    m_bQuietFrame = calm && !refreshed && plat::messages_handled() == handled && !plat::window_has_changes(m_hWnd) &&
                    (!g_App.m_pDrawRect || g_App.m_pDrawRect->Empty());
    m_nMessagesSeen = plat::messages_handled();
  };
  m_bInFrame = 1;
  if (m_pKeyManager) {
    if (!m_pKeyManager->m_bDecideHeld && !m_pKeyManager->m_bCancelHeld) {
      POINT pt;
      if (plat::get_cursor_pos_screen(pt)) {
        plat::screen_to_client(m_hWnd, pt);
        m_pKeyManager->m_ptCursor = pt;
      }
    }
    m_ptCursor = m_pKeyManager->m_ptCursor;
    if (m_pKeyManager->m_nWheel != 0) {
      OnMsgWheel(m_pKeyManager->m_nWheel);
      m_pKeyManager->m_nWheel = 0;
    }
  }
  UpdateMsgHover();
  m_bInFrame = 0;

  // The gate: a pass that finds it clear sets it and ends here.
  if (g_bFrameGate != 1) {
    g_bFrameGate = 1;
    quiet(false);
    return;
  }
  g_bFrameGate = 0;
  // A script loop without a waiting line must not freeze the window: after this many steps (the
  // work of costly ones counted as more), or after a box, the frame ends and the steps go on in
  // the next one.
  size_t steps = 0;
  ResetStepWork();
  do {
    if (++steps + StepWork() > size_t(kMaxStepsPerFrame)) {
      m_bRepeatStep = 0;
      g_bFrameGate = 1;
      break;
    }
    const uint32_t boxes = plat::message_box_count();
    m_bRepeatStep = 0;
    m_bInFrame = 1;
    if (g_pfnSceneStep) g_pfnSceneStep();
    m_bInFrame = 0;
    if (m_bAbortStep == 1 || g_App.m_nAppState == APP_QUITTING || g_App.m_nAppState == APP_DESTROYED) {
      m_bAbortStep = 0;
      m_bRepeatStep = 0;
    }
    if (m_bRepeatStep == 1 && plat::message_box_count() != boxes) {
      m_bRepeatStep = 0;
      g_bFrameGate = 1;
    }
  } while (m_bRepeatStep == 1);

  uint32_t now = plat::time_ms();
  const bool refreshed = now - m_dwLastTick33 >= 33;
  if (refreshed) {
    m_dwLastTick33 = plat::time_ms();
    RefreshScreen();
  }

  if (SceneHeadActionType() == 75 && g_nPendState != PND_PROMPT && g_nPendState != PND_FPROMPT &&
      g_nPendState != PND_LOG) {
    g_bFrameGate = 1;
    UpdateMessageText();
  }

  PresentScreen();
  quiet(refreshed);
}

void CQorBase::Teardown() {
  g_pfnSwitchEditWindow = nullptr;
  ReleaseScreens();
  ReleaseGameData();
  ReleasePixLayers();
  ReleaseFirstSetupImages();
  if (m_pBackBuffer) {
    CBuffer::Release(m_pBackBuffer);
    delete m_pBackBuffer;
    m_pBackBuffer = nullptr;
  }
}
