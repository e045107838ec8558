// The base of every modal screen. A screen runs on the main thread in a loop of its own while the
// main loop waits: a runner of the main game object hands it the window, the hook list, the key
// manager and the screen buffers, and calls the screen's Open, which prepares the screen, runs it
// with Run until it ends, tidies up and returns its result.
//
// What every screen shares lives here: the pump and the loop with their key handlers, painting,
// the fades through the multiply table, waiting for a key's release, the hover test and the cursor
// warp, the click sounds, and the steps every Open follows (OpenBegin, MakeSurface, HoldFrame,
// the font, CloseSurfaces, RestoreDisplay).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "app/core/key_manager.h"
#include "gfx/buffer.h"
#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/types.h"
#include "platform/win_hook.h"
#include "screens/mode_button.h"
#include "screens/screen_font.h"
#include "screens/surface_desc.h"

class CWinHookList;

// What a runner hands a screen's Open; each screen takes the buffers its runner gives.
struct ScreenContext {
  HWND hwnd = nullptr;
  CWinHookList* hooks = nullptr;
  CKeyManager* keys = nullptr;
  SurfaceDesc display;
  SurfaceDesc back;
  SurfaceDesc previous;
  SurfaceDesc scene;
};

// Each step of a screen fade lasts at least this long.
constexpr uint32_t kFadeStepMs = 15;

class IProgMode : public IWinHook {
 public:
  IProgMode() = default;
  ~IProgMode() override = default;
  IProgMode(const IProgMode&) = delete;
  IProgMode& operator=(const IProgMode&) = delete;

  // WM_PAINT repaints from the display screen; WM_CLOSE (which reaches a screen only once the
  // player confirmed quitting) and WM_DESTROY end it with -1 and set the quit flag for good.
  // Always 0: the message goes on to later hooks.
  int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  // The mouse at (0, 0), Enter, then Loop; the result.
  int Run();
  // The rectangle to the window (nothing while the result is -1), then the scaled presenter's
  // present. `dc` is the target window, null for the window of the screens. Every caller here
  // paints a rectangle from the same place of the display (WM_PAINT repaints the whole picture),
  // so a PaintWindow (the source point at the destination) would be this very call.
  virtual void Paint(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy, HWND dc);
  // While the pump says running: OnFrame, the sound fades, the handler of the first held key
  // (decide, cancel, up, down, left, right, Ctrl) with the cursor mapped into m_nMouseX/Y, and
  // the present of display mode 1 while m_bPresent is set.
  int Loop();

  // Sets running 1 and result 0 first (BeginEnter); a screen that cannot load its images ends
  // with FailEnter: result -1, running 0, nothing drawn.
  virtual void Enter() {}
  virtual void OnFrame() {}
  virtual void OnDecide() {}
  virtual void OnCancel() {}
  virtual void OnUp() {}
  virtual void OnDown() {}
  virtual void OnLeft() {}
  virtual void OnRight() {}
  virtual void OnSkip() {}

  // One modal tick: at most one message, the full-screen menu bar by the cursor, the pacing
  // sleep. Returns m_bRunning.
  int Pump();
  // The whole picture: what the screens paint after every change.
  void PaintAll() { Paint(0, 0, 1280, 720, 0, 0, nullptr); }
  // Pumps while the key (one key bit) is held; stops early when the pump ends the screen.
  void WaitRelease(uint32_t key);
  // CKeyManager::IsDown of one key bit, the cursor refreshed; false without a key manager.
  bool KeyDown(uint32_t key);

  // The screen fades over the display, from and to the source: seven steps of 32 through the
  // multiply table, each at least `step_ms` (15 ms unless a screen keeps its own pace), Ctrl
  // cutting them short, none while screen effects are off. Out ends on black; in ends on a copy
  // of the source unless `final_copy` is false.
  void ScreenFadeOut(const CBuffer& source, uint32_t step_ms = kFadeStepMs);
  void ScreenFadeIn(const CBuffer& source, bool final_copy = true, uint32_t step_ms = kFadeStepMs);

  // The click sound rule: played only while the screen runs and Ctrl is not held.
  void PlayClick(const char* name);
  // The cursor to a row's centre at once (the arrow keys), or gliding there.
  void WarpCursorTo(const ModeButton& row);
  void GlideCursorTo(POINT logical);

  HWND m_hWnd = nullptr;
  int32_t m_bRunning = 0;
  int32_t m_nResult = -1;
  int32_t m_nMouseX = 0, m_nMouseY = 0;
  int32_t m_bQuit = 0;
  int32_t m_bPresent = 1;
  CWinHookList* m_pHookList = nullptr;
  CKeyManager* m_pKeys = nullptr;
  SurfaceDesc m_Screen;
  CCriticalSection m_Lock;
  // The multiply table (row m at m * 256), set by the runner before each run.
  const uint8_t* m_pMul = nullptr;
  uint32_t m_dwLastTick = 0;

 protected:
  // Open's first steps: false (the screen does not run) once the quit flag is set; otherwise the
  // context is stored, the screen joins the end of the hook list, the display and the back
  // buffer are wrapped in views and the display is copied into the back buffer.
  bool OpenBegin(const ScreenContext& ctx, bool copy_to_back = true);
  // One of the screen's own surfaces, in the screen's fixed order; on failure the box names it
  // and every surface made so far is released.
  bool MakeSurface(CBuffer* surface, int32_t width, int32_t height, const char* name);
  void ReleaseSurfaces();
  // The main object's frame flag, cleared while the screen runs; what it was.
  int32_t HoldFrame();
  void RestoreFrame(int32_t saved);
  // The game picture back: the back buffer over the whole display, painted.
  void RestoreDisplay();
  void BeginEnter() {
    m_bRunning = 1;
    m_nResult = 0;
  }
  void FailEnter() {
    m_nResult = -1;
    m_bRunning = 0;
  }

  // Timed fade steps: for each i below `count`, pump, draw(i), paint the whole screen and pump
  // until 15 ms have passed; then Ctrl leaves the steps, and with `cancel_stops` the cancel key
  // too, ending the screen. False when a pump ended the screen (the picture is left as it is).
  template <class Draw>
  bool FadeSteps(int count, Draw&& draw, bool cancel_stops = false) {
    return TimedSteps(count, kFadeStepMs, std::forward<Draw>(draw), cancel_stops);
  }
  // The same steps, each at least `step_ms` long.
  template <class Draw>
  bool TimedSteps(int count, uint32_t step_ms, Draw&& draw, bool cancel_stops = false);
  // Every display byte through one row of the multiply table.
  void MultiplyToDisplay(const CBuffer& source, int32_t factor);
  // The display all zero bytes (black), painted.
  void BlackDisplay();

  CBuffer m_DisplayView;
  CBuffer m_BackView;
  CScreenFont m_Font;

 private:
  std::vector<CBuffer*> m_Surfaces;
};

template <class Draw>
bool IProgMode::TimedSteps(int count, uint32_t step_ms, Draw&& draw, bool cancel_stops) {
  for (int i = 0; i < count; ++i) {
    if (!Pump()) return false;
    const uint32_t start = plat::time_ms();
    draw(i);
    PaintAll();
    while (plat::time_ms() - start < step_ms)
      if (!Pump()) return false;
    KeyDown(KEY_DECIDE);  // only refreshes the key state
    if (KeyDown(KEY_CTRL)) break;
    if (cancel_stops && KeyDown(KEY_CANCEL)) {
      m_bRunning = 0;
      break;
    }
  }
  return true;
}
