/*
 * Carries a modal screen from opening to restored picture. A derived Open calls OpenBegin and
 * MakeSurface, then Run, which enters the screen and loops on Pump until m_bRunning is 0, and
 * afterwards releases and restores what it took. Messages arrive inside a pump, so OnMessage can
 * end the screen in the middle of a fade or a key wait; code that pumps has to check the outcome
 * before it goes on.
 */
#include "screens/prog_mode.h"

#include <algorithm>
#include <cstring>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "app/core/win_hook_list.h"
#include "gfx/virtual_screen.h"
#include "platform/messages.h"
#include "scene/msg_input.h"
#include "script/system_data.h"
#include "screens/screen_sound.h"
#include "screens/screen_surface.h"
#include "sound/sound_fade.h"

int32_t IProgMode::OnMessage(HWND, uint32_t msg, uintptr_t, intptr_t) {
  switch (msg) {
    case WM_PAINT:
      // The platform keeps the bars around the picture black; the picture is the display's.
      Paint(0, 0, kVsWidth, kVsHeight, 0, 0, nullptr);
      break;
    case WM_CLOSE:
    // The window can also go without a close request (a quit signal, the end of a headless run):
    // the screen ends as after a confirmed close, or its loop would outlive the window.
    case WM_DESTROY:
      // The three work together: -1 stops further painting, running 0 ends the loop, and m_bQuit
      // makes OpenBegin refuse later openings.
      m_nResult = -1;
      m_bRunning = 0;
      m_bQuit = 1;
      break;
    default:
      break;
  }
  return 0;
}

int IProgMode::Run() {
  // OnFrame runs once before Loop first reads the cursor, and would otherwise hover-test the
  // position left by the previous run.
  m_nMouseX = 0;
  m_nMouseY = 0;
  Enter();
  return Loop();
}

void IProgMode::Paint(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy, HWND dc) {
  if (m_nResult == -1) return;
  CLockGuard lock(&m_Lock);
  if (width > 0 && height > 0) PresentRect(x, y, sx, sy, width, height, dc);
  PresentScreen();
}

int IProgMode::Pump() {
  PumpPass(m_dwLastTick);
  int32_t x = 0, y = 0;
  UpdateMenuBarByCursor(m_hWnd, &x, &y);
  // Read after the message was handled, so a close request taken in this pass ends the caller's
  // loop at once.
  return m_bRunning;
}

int IProgMode::Loop() {
  // The handlers in the order the keys are tested; the first one held runs.
  static constexpr struct {
    uint32_t key;
    void (IProgMode::*handler)();
  } kKeys[] = {{KEY_DECIDE, &IProgMode::OnDecide}, {KEY_CANCEL, &IProgMode::OnCancel}, {KEY_UP, &IProgMode::OnUp},
               {KEY_DOWN, &IProgMode::OnDown},     {KEY_LEFT, &IProgMode::OnLeft},     {KEY_RIGHT, &IProgMode::OnRight},
               {KEY_CTRL, &IProgMode::OnSkip}};
  while (Pump()) {
    OnFrame();
    SoundFadeTick();
    void (IProgMode::*held)() = nullptr;
    POINT pt{};
    for (const auto& k : kKeys) {
      if (m_pKeys && m_pKeys->IsDown(k.key, &pt)) {
        held = k.handler;
        break;
      }
    }
    WindowToGame(pt);
    // Stored before the handler runs, so it sees this turn's cursor, while OnFrame above worked
    // with the last turn's.
    m_nMouseX = pt.x;
    m_nMouseY = pt.y;
    if (held) (this->*held)();
    if (m_bPresent == 1) PresentScreen();
  }
  return m_nResult;
}

// Loop tests keys as held, not as newly pressed, so a handler that skips this wait runs again on
// the next turn of the same press. A return does not prove the key is up: the screen may have
// ended.
void IProgMode::WaitRelease(uint32_t key) {
  while (KeyDown(key))
    if (!Pump()) return;
}

bool IProgMode::KeyDown(uint32_t key) {
  if (!m_pKeys) return false;
  POINT pt{};
  return m_pKeys->IsDown(key, &pt) != 0;
}

void IProgMode::MultiplyToDisplay(const CBuffer& source, int32_t factor) {
  if (!m_pMul || !source.m_pcPix || !m_DisplayView.m_pcPix) return;
  // Factor 224 picks the row at byte 224 * 256 = 57344. The mask would wrap 256 to row 0, so full
  // brightness needs a plain copy instead.
  const uint8_t* row = m_pMul + size_t(factor & 0xFF) * 256;
  // The source's rows, but never more than the display holds.
  const size_t bytes = std::min(size_t(source.Height()) * size_t(source.m_nPitch),
                                size_t(m_DisplayView.Height()) * size_t(m_DisplayView.m_nPitch));
  const uint8_t* s = source.m_pcPix;
  uint8_t* d = m_DisplayView.m_pcPix;
  // Bytes run straight through both buffers, padding included, so source and display need the same
  // pitch for their rows to line up.
  for (size_t i = 0; i < bytes; ++i) d[i] = row[s[i]];
}

void IProgMode::BlackDisplay() {
  if (m_DisplayView.m_pcPix)
    std::memset(m_DisplayView.m_pcPix, 0, size_t(m_DisplayView.Height()) * size_t(m_DisplayView.m_nPitch));
  PaintAll();
}

void IProgMode::ScreenFadeOut(const CBuffer& source, uint32_t step_ms) {
  if (g_bEffectsOff == 0) {
    // The factors run 224, 192 and so on down to 32; black itself comes from BlackDisplay, also
    // when Ctrl cut the steps short or effects are off.
    if (!TimedSteps(7, step_ms, [&](int i) { MultiplyToDisplay(source, 224 - 32 * i); })) return;
  }
  BlackDisplay();
}

void IProgMode::ScreenFadeIn(const CBuffer& source, bool final_copy, uint32_t step_ms) {
  if (g_bEffectsOff == 0) {
    // The factors run 32, 64 and so on up to 224; the full picture is the copy below.
    if (!TimedSteps(7, step_ms, [&](int i) { MultiplyToDisplay(source, 32 + 32 * i); })) return;
  }
  // Without the copy the display stays at the last step drawn, or untouched with effects off, and
  // the caller has to finish the picture.
  if (!final_copy) return;
  CopyRect32(&source, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
}

void IProgMode::PlayClick(const char* name) {
  if (m_bRunning != 1 || KeyDown(KEY_CTRL)) return;
  PlayScreenSound(name);
}

void IProgMode::WarpCursorTo(const ModeButton& row) { SetCursorGamePos(ButtonCentre(row)); }

void IProgMode::GlideCursorTo(POINT logical) { StartCursorGlide(logical); }

bool IProgMode::OpenBegin(const ScreenContext& ctx, bool copy_to_back) {
  if (m_bQuit) return false;
  m_hWnd = ctx.hwnd;
  m_pKeys = ctx.keys;
  m_pHookList = ctx.hooks;
  m_Screen = ctx.display;
  if (m_pHookList) m_pHookList->Add(this);
  ViewOf(ctx.display, &m_DisplayView);
  ViewOf(ctx.back, &m_BackView);
  // RestoreDisplay reads this copy back. A screen that passes false must keep the picture itself,
  // as the yes/no box does in m_Saved.
  if (copy_to_back && m_BackView.m_pcPix)
    CopyRect32(&m_DisplayView, &m_BackView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  return true;
}

bool IProgMode::MakeSurface(CBuffer* surface, int32_t width, int32_t height, const char* name) {
  if (!MakeScreenSurface(surface, width, height, name, m_hWnd)) {
    // The surfaces made earlier go too, so an Open can simply return -1.
    ReleaseSurfaces();
    return false;
  }
  // Only the pointer is kept, so the buffer must stay in place until ReleaseSurfaces.
  m_Surfaces.push_back(surface);
  return true;
}

void IProgMode::ReleaseSurfaces() {
  for (CBuffer* s : m_Surfaces) CBuffer::Release(s);
  // Emptied so that the next opening does not release the same buffers twice.
  m_Surfaces.clear();
}

int32_t IProgMode::HoldFrame() {
  CQorBase* q = g_App.m_pQorBase;
  if (!q) return 0;
  // Returned rather than assumed, because screens can nest: a box opened over a movie finds 0 here
  // and must put 0 back.
  const int32_t saved = q->m_bInFrame;
  q->m_bInFrame = 0;
  return saved;
}

void IProgMode::RestoreFrame(int32_t saved) {
  if (CQorBase* q = g_App.m_pQorBase) q->m_bInFrame = saved;
}

void IProgMode::RestoreDisplay() {
  if (m_BackView.m_pcPix) CopyRect32(&m_BackView, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
}
