// The message window commands: the window table and its properties, the backlog's layout
// window, clearing a window, and fading the current window in and out.
#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/key_manager.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/window.h"
#include "archive/arc.h"
#include "gfx/blit.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/compose.h"
#include "scene/graphics_loader.h"
#include "scene/msg_window.h"
#include "scene/sprite_draw.h"
#include "scene/trans_primitives.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/script_state.h"
#include "script/system_data.h"

namespace {

bool given(int n) { return g_anArgType[n - 1] != 0; }
bool is_text(int n) { return g_anArgType[n - 1] == '$'; }
int32_t arg(int n) { return given(n) && !is_text(n) ? ArgInt(n - 1) : 0; }
std::string text(int n) { return is_text(n) ? std::string(ArgText(n - 1)) : std::string(); }

// Positions and sizes are 16-bit in saved games; counts and spacings stay in the same range.
int32_t coord(int n) { return std::clamp(arg(n), -32768, 32767); }

template <class F>
void for_each_window(int32_t index, F f) {
  if (index == -1) {
    for (auto& w : g_ppMsgWindow) f(*w);
  } else if (CMsgWindow* w = MsgWindowAt(index)) {
    f(*w);
  }
}

void set_text_layout(CMsgWindow& w, int first) {
  w.m_sHomeX = w.m_sCurX = coord(first);
  w.m_sHomeY = w.m_sCurY = coord(first + 1);
  w.m_cLineSpacing = coord(first + 2);
  w.m_cCharSpacing = coord(first + 3);
}

void set_tint_area(CMsgWindow& w, int first) {
  w.m_sAreaX = coord(first);
  w.m_sAreaY = coord(first + 1);
  w.m_sAreaW = coord(first + 2);
  w.m_sAreaH = coord(first + 3);
  const uint32_t rgb = static_cast<uint32_t>(arg(first + 4));
  w.m_byTintR = static_cast<uint8_t>(rgb >> 16);
  w.m_byTintG = static_cast<uint8_t>(rgb >> 8);
  w.m_byTintB = static_cast<uint8_t>(rgb);
}

// The frame of one window: the image at its offset, the window grown to hold it.
void set_frame(CMsgWindow& w, bool load, const std::string& name, int32_t x, int32_t y) {
  if (load) {
    w.m_Frame.m_sX = static_cast<int16_t>(x);
    w.m_Frame.m_sY = static_cast<int16_t>(y);
    if (!LoadWindowFrame(&w.m_Frame, name)) return;
  } else {
    ClearSpriteImage(&w.m_Frame);
    return;
  }
  w.m_sWidth = std::max<int32_t>(w.m_sWidth, w.m_Frame.m_sWidth);
  w.m_sHeight = std::max<int32_t>(w.m_sHeight, w.m_Frame.m_sHeight);
}

// Loads the image into the first addressed window only, so that a missing image gives one box;
// the others then take it from the files again, or stay empty with it.
template <class Load>
void load_for_each(int32_t index, Load load) {
  bool first = true, ok = false;
  for_each_window(index, [&](CMsgWindow& w) {
    ok = load(w, first || ok);
    first = false;
  });
}

void wnd_property(int32_t prop, int32_t index) {
  switch (prop) {
    case 1:
      for_each_window(index, [](CMsgWindow& w) {
        w.m_sWidth = coord(3);
        w.m_sHeight = coord(4);
      });
      break;
    case 2:
      for_each_window(index, [](CMsgWindow& w) {
        w.m_sX = coord(3);
        w.m_sY = coord(4);
      });
      break;
    case 4:
      for_each_window(index, [](CMsgWindow& w) {
        set_text_layout(w, 3);
        w.m_cLinesPerPage = coord(7);
        w.m_cCharsPerLine = coord(8);
      });
      break;
    case 5:
      for_each_window(index, [](CMsgWindow& w) {
        set_tint_area(w, 3);
        w.m_cOpacity = g_nWindowOpacity;
      });
      break;
    case 6: {
      const std::string name = text(3);
      if (name.empty()) {
        if (index != -1) for_each_window(index, [](CMsgWindow& w) { set_frame(w, false, {}, 0, 0); });
        break;
      }
      load_for_each(index, [&](CMsgWindow& w, bool load) {
        set_frame(w, load, name, coord(4), coord(5));
        return w.HasFrame();
      });
      break;
    }
    case 7:
    case 8: {
      const std::string name = text(3);
      load_for_each(index, [&](CMsgWindow& w, bool load) {
        CSprite& icon = prop == 7 ? w.m_PageIcon : w.m_LineIcon;
        if (prop == 7) {
          icon.m_sX = static_cast<int16_t>(coord(4));
          icon.m_sY = static_cast<int16_t>(coord(5));
          w.m_nPageIconMode = arg(4) == -1 || arg(5) == -1 ? -1 : 0;
        }
        if (name.empty() || !load) {
          ClearSpriteImage(&icon);
          return false;
        }
        return LoadWaitIcon(&icon, name);
      });
      break;
    }
    case 9: {
      CMsgWindow* w = index == -1 ? nullptr : MsgWindowAt(index);
      if (!w) break;
      const std::string image = text(3);
      if (image.empty()) {
        w->m_Buttons.clear();
        break;
      }
      if (auto b = MakeWindowButton(image, text(4), coord(5), coord(6), text(7), coord(8), coord(9)))
        w->m_Buttons.push_back(std::move(b));
      break;
    }
    default: break;
  }
}

void present_all() { PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight, nullptr); }

void set_save_load(int32_t on) {
  if (g_nScriptMode != 0) return;
  if (CQorBase* q = g_App.m_pQorBase) q->m_bSaveEnabled = q->m_bLoadEnabled = on;
}

CMsgWindow* current_or_box() {
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) ScriptBox(SJ("カレントウィンドウが指定されていません。"), SJ("デバッグ"));
  return w;
}

// wndon's duration: 0 or none means 100 ms, and so does a negative one, which would otherwise
// never end.
uint32_t fade_ms(int32_t ms) { return ms <= 0 ? 100u : static_cast<uint32_t>(ms); }

bool skip_key_down() { return g_App.m_pKeyManager && g_App.m_pKeyManager->IsDown(KEY_CTRL); }

// Runs the fade inside the command: step(p) draws one picture at progress p (0..255); finish()
// runs once at the end. Ends early only when the program ends or the step is aborted.
template <class Step, class Finish>
void run_fade(uint32_t ms, Step step, Finish finish) {
  CQorBase* q = g_App.m_pQorBase;
  const uint32_t start = plat::time_ms();
  while (g_App.PumpModal() && !(q && q->m_bAbortStep == 1)) {
    const uint32_t now = plat::time_ms();
    if (q) {
      if (now - q->m_dwLastTick33 < 33) continue;
      q->m_dwLastTick33 = now;
    }
    uint64_t p = (uint64_t(now - start) * 256) / ms;
    if (IsSkipping() || g_bEffectsOff == 1) p = 256;
    if (skip_key_down() || p > 255) {
      finish();
      return;
    }
    step(static_cast<int32_t>(p));
  }
}

}  // namespace

void CmdWnd() {
  const int32_t prop = given(2) ? arg(2) : 0;
  switch (prop) {
    case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 9: wnd_property(prop, arg(1)); break;
    default: MakeMsgWindowTable(arg(1)); break;
  }
}

void CmdWbl() {
  CMsgWindow* w = g_pLogWindow.get();
  const int32_t prop = arg(1);
  switch (prop) {
    case 0: plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0x10000, 0); break;
    case 1:
      if (!w) break;
      w->m_sWidth = coord(2);
      w->m_sHeight = coord(3);
      break;
    case 2:
      if (!w) break;
      w->m_sX = coord(2);
      w->m_sY = coord(3);
      break;
    case 4: {
      if (!w) break;
      set_text_layout(*w, 2);
      w->m_cCharsPerLine = coord(7);
      // A line of no height would divide by 0: the page keeps its line count then.
      const int64_t line = int64_t(w->m_cLineSpacing) + g_nFontSize;
      const int64_t room = int64_t(w->m_sHeight) - 2 * int64_t(w->m_sHomeY);
      if (line > 0) w->m_cLinesPerPage = int32_t(std::clamp<int64_t>(room / line, 1, 32767));
      break;
    }
    case 5:
      if (!w) break;
      set_tint_area(*w, 2);
      w->m_cOpacity = arg(7);
      break;
    case 6: {
      const std::string name = text(2);
      if (w && !name.empty()) set_frame(*w, true, name, coord(3), coord(4));
      break;
    }
    case 9: {
      const int32_t n = arg(3);
      if (n < 0 || size_t(n) >= g_ppLogButton.size()) break;
      CButtonSprite* b = g_ppLogButton[size_t(n)].get();
      if (!LoadGraphic(b, text(2), 3, g_pArcGrp, 0, 0)) break;
      b->m_sX = static_cast<int16_t>(coord(4));
      b->m_sY = static_cast<int16_t>(coord(5));
      b->m_cCellsM1 = 2;
      b->m_cCell = 0;
      b->m_nPress = 0;
      break;
    }
    default: break;
  }
}

void CmdCls() {
  g_nCmdIndex = -1;
  CMsgWindow* w = MsgWindowAt(arg(1));
  if (!w) return;
  w->Home();
  RedrawMsgWindow(w, kScrCompose, 1);
}

void CmdWndOn() {
  CMsgWindow* w = current_or_box();
  if (!w || w->m_cState != kWndDefined) return;
  if (!g_pVsScene || !g_pVsCompose || !g_pVsPrevious || !g_pVsDisplay) return;
  const uint32_t ms = fade_ms(arg(1));
  w->m_cState = kWndShown;
  VsCopyScreen(g_pVsScene, g_pVsPrevious);
  DrawSprites();
  DrawMsgWindowFrame(kScrScene, w, kScrCompose);
  g_nPendState = PND_EFFECT;
  set_save_load(0);
  CBuffer display, previous, compose;
  VsView(g_pVsDisplay, &display);
  VsView(g_pVsPrevious, &previous);
  VsView(g_pVsCompose, &compose);
  run_fade(
      ms,
      [&](int32_t p) {
        CopyRect32(&previous, &display, 0, 0, kVsWidth, kVsHeight, 0, 0);
        FadeRect32(&display, 0, 0, kVsWidth, kVsHeight, &compose, 0, 0, p);
        present_all();
        PresentScreen();
      },
      [&] {
        VsCopyScreen(g_pVsCompose, g_pVsDisplay);
        DrawSprites();
        VsCopyScreen(g_pVsCompose, g_pVsPrevious);
        ResumeWait();
        set_save_load(1);
        g_bFrameGate = 0;
        present_all();
      });
}

void CmdWndOff() {
  CMsgWindow* w = current_or_box();
  if (!w || w->m_cState != kWndShown) return;
  if (!g_pVsScene || !g_pVsCompose || !g_pVsPrevious || !g_pVsDisplay) return;
  w->m_cState = kWndDefined;
  // A negative time would never end: it takes the window off at once, as 0 does.
  if (arg(1) <= 0) {
    VsCopyScreen(g_pVsScene, g_pVsDisplay);
    if (g_pfnDrawPixLayer) g_pfnDrawPixLayer(g_pVsDisplay, 1);
    present_all();
    return;
  }
  const uint32_t ms = fade_ms(arg(1));
  VsCopyScreen(g_pVsDisplay, g_pVsPrevious);
  DrawSprites();
  g_nPendState = PND_EFFECT;
  set_save_load(0);
  CBuffer display, previous, compose;
  VsView(g_pVsDisplay, &display);
  VsView(g_pVsPrevious, &previous);
  VsView(g_pVsCompose, &compose);
  run_fade(
      ms,
      [&](int32_t p) {
        TransBlendOver(&previous, &display, &compose, static_cast<float>(std::max(p, 1)) / 256.0f);
        present_all();
      },
      [&] {
        // The fade may end before its last step (the skip key, or time running past it): the
        // display takes the picture without the window, as wndon's end shows the one with it.
        VsCopyScreen(g_pVsCompose, g_pVsDisplay);
        VsCopyScreen(g_pVsCompose, g_pVsPrevious);
        ResumeWait();
        CmdSaveEnable();
        CmdLoadEnable();
        g_bFrameGate = 0;
        present_all();
      });
}
