/*
 * Runs the settings screen: Open builds the surfaces, runs the screen and restores the scene,
 * while Enter fills the working copy m_Work from the live globals and shows page 0. OnFrame keeps
 * m_nHover on the row under the cursor, and OnDecide hands a press to DrawControl, which updates
 * and draws the row and calls Act. Act writes the working copy and the live setting together,
 * except that the opacity stays in m_Work until ApplyTextLook and the speaker rows change just the
 * live values.
 */
#include "screens/config_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core/display_mode.h"
#include "app/core/win_hook_list.h"
#include "gfx/abm_decoder.h"
#include "gfx/anti_font.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/font_list.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/backlog.h"
#include "scene/msg_window.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "screens/config_apply.h"
#include "screens/msg_mode_table.h"
#include "screens/screen_sound.h"
#include "script/text_ops.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;
// The preview: the scene screen's rectangle under the message window and the frame's place in
// the window image come from the row's normal and hover points.
constexpr int32_t kPreviewWidth = 372;
constexpr int32_t kPreviewHeight = 80;

Look PlainLook(bool hovered, bool click) { return !hovered ? Look::kNormal : click ? Look::kPressed : Look::kHover; }
}  // namespace

int CConfigMode::Open(const ScreenContext& ctx) {
  if (!OpenBegin(ctx)) return -1;
  m_Ctx = ctx;
  ViewOf(ctx.previous, &m_PreviousView);
  ViewOf(ctx.scene, &m_SceneView);
  if (!MakeSurface(&m_Background, kVsWidth, kVsHeight, "Back Surface") ||
      !MakeSurface(&m_Chip, kConfigSheetWidth, kConfigSheetHeight, "Chip Surface") ||
      !MakeSurface(&m_WindowImage, kWindowImageWidth, kWindowImageHeight, "Chip Surface"))
    return -1;
  const int32_t in_frame = HoldFrame();
  m_Font.Select(m_Screen.dc, 24);
  // The previous picture shows until the first page is drawn.
  if (m_PreviousView.m_pcPix) CopyRect32(&m_PreviousView, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
  Run();
  StopVoiceQuietly();
  m_Font.Restore();
  m_bSettingsRunning = 0;
  ReleaseSurfaces();
  RestoreDisplay();
  // Comes after RestoreDisplay because it may redraw the backlog page or the message window; the
  // PaintAll below then shows the result.
  ApplyTextLook();
  PaintAll();
  RestoreFrame(in_frame);
  return m_nResult;
}

void CConfigMode::CopyLiveSettings() {
  SystemSettings& w = m_Work;
  w.szFontFace = g_szFontFace;
  w.nScreenMode = g_nScreenMode;
  w.bBgmOn = g_bBgmOn;
  w.bVoiceOn = g_bVoiceOn;
  w.bSeOn = g_bSeOn;
  w.bEffectsOff = g_bEffectsOff;
  w.bSkipReadOnly = g_bSkipReadOnly;
  w.nBgmVolume = g_nBgmVolume;
  w.nVoiceVolume = g_nVoiceVolume;
  w.nSeVolume = g_nSeVolume;
  std::memcpy(w.anSpeakerVolume, g_anSpeakerVolume, sizeof w.anSpeakerVolume);
  std::memcpy(w.abSpeakerVoiceOn, g_abSpeakerVoiceOn, sizeof w.abSpeakerVoiceOn);
  w.nTextSpeed = g_nTextSpeed;
  w.nAutoMsPerChar = g_nAutoMsPerChar;
  w.nAutoBaseSec = g_nAutoBaseSec;
  w.nAutoMinSec = g_nAutoMinSec;
  w.dwAutoDeadline = g_dwAutoDeadline;
  w.nWindowOpacity = g_nWindowOpacity;
  w.bSmoothCursor = g_bSmoothCursor;
  w.bSoundFades = g_bSoundFades;
  w.bVoiceDucking = g_bVoiceDucking;
  w.bStopVoiceOnClick = g_bStopVoiceOnClick;
  w.nVoiceGroupMask = g_nVoiceGroupMask;
}

void CConfigMode::Enter() {
  m_nHover = m_nPrevHover = kNoButton;
  BeginEnter();
  m_bSettingsRunning = 1;
  CopyLiveSettings();
  m_nPage = 0;
  // The rows need a writable copy: their values hold radio and toggle states and knob offsets. It
  // must be made before SetUpPage, whose SetKnob reads each slider's flag.
  std::copy(std::begin(kConfigRowsTable), std::end(kConfigRowsTable), m_aRows);
  if (!SetUpPage(true)) return;
  if (!LoadAbmToBuffer("cfm_cp.abm", &m_Chip) || !LoadAbmToBuffer("msgwnd1.abm", &m_WindowImage)) return FailEnter();
  DrawPage();
}

// The row stores a pixel offset, not the setting: with flag 0 a value of 50 becomes 50 * 306 / 100
// = 153. Flag 1 reverses the track, so 100 sits at offset 0 and 0 at offset 306.
void CConfigMode::SetKnob(int32_t row, int32_t value) {
  m_aRows[row].value = KnobOffset(std::clamp(value, 0, 100), m_aRows[row].flag);
}

// Undoes SetKnob: 30 on a reversed slider is stored as 306 - 91 = 215 and reads back as (91 * 100
// + 153) / 306 = 30. Without the added half track the division would give 29.
int32_t CConfigMode::KnobOf(int32_t row) const { return KnobValue(m_aRows[row].value, m_aRows[row].flag); }

// Leaves one row of the group at 1 and the rest at 0. It changes no setting, so a caller that
// wants the action must call Act too.
void CConfigMode::SelectRadio(int32_t row) {
  for (const RadioGroup& g : kRadioGroups)
    if (row >= g.first && row <= g.last)
      for (int32_t r = g.first; r <= g.last; ++r) m_aRows[r].value = r == row ? 1 : 0;
}

// Needs m_nPage and m_Work to be current. The other page's rows keep their old values until that
// page is opened and set up in turn.
bool CConfigMode::SetUpPage(bool first) {
  char name[16];
  std::snprintf(name, sizeof name, "cfm_bk%01d.bmp", m_nPage);
  if (!LoadBmpToBuffer(name, &m_Background)) {
    FailEnter();
    return false;
  }
  const SystemSettings& w = m_Work;
  if (m_nPage == 0) {
    SelectRadio(w.nScreenMode == 0 ? kDisplayWindow : kDisplayFull);
    SelectRadio(w.bEffectsOff == 1 ? kEffectsSkipped : kEffectsShown);
    SelectRadio(w.bSmoothCursor == 1 ? kGlideOn : kGlideOff);
    SelectRadio(kTextSpeed0 + std::clamp(w.nTextSpeed, 0, 3));
    SelectRadio(w.bSkipReadOnly == 1 ? kSkipReadOn : kSkipReadOff);
    SelectRadio(w.bStopVoiceOnClick == 1 ? kClickStopsOn : kClickStopsOff);
    SetKnob(kAutoSpeed, w.nAutoMsPerChar * 100 / 200);
    SetKnob(kOpacity, w.nWindowOpacity);
    // Later calls keep the working face, which may hold a choice that the live face receives only
    // at closing.
    if (first) m_Work.szFontFace = g_szFontFace;
    m_nFontIndex = FindFontIndex(m_Work.szFontFace);
  } else {
    SetKnob(kBgmLevel, w.nBgmVolume);
    SetKnob(kVoiceLevel, w.nVoiceVolume);
    SetKnob(kSeLevel, w.nSeVolume);
    // A toggle row holds 0 for on and 1 for off, the reverse of the setting; Act turns it back.
    m_aRows[kBgmSwitch].value = w.bBgmOn == 1 ? 0 : 1;
    m_aRows[kVoiceSwitch].value = w.bVoiceOn == 1 ? 0 : 1;
    m_aRows[kSeSwitch].value = w.bSeOn == 1 ? 0 : 1;
    SelectRadio(w.bVoiceDucking == 1 ? kDuckOn : kDuckOff);
    SelectRadio(w.nVoiceGroupMask & 1 ? kGroup0Set : kGroup0Clear);
    SelectRadio(w.nVoiceGroupMask & 2 ? kGroup1Set : kGroup1Clear);
    // The speaker rows are read from the live speakers, because Act does not record speaker
    // changes in m_Work.
    SyncVolumeSliders(m_aRows);
    SyncSwitchButtons(m_aRows);
  }
  return true;
}

void CConfigMode::DrawPage() {
  CopyRect32(&m_Background, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  for (int32_t row = 0; row < kConfigRows; ++row) DrawControl(&m_DisplayView, row, false);
  PaintAll();
}

void CConfigMode::DrawGroupOf(int32_t row) {
  for (const RadioGroup& g : kRadioGroups)
    if (row >= g.first && row <= g.last)
      for (int32_t r = g.first; r <= g.last; ++r) {
        const Look look = m_aRows[r].value == 1 ? Look::kPressed : r == m_nHover ? Look::kHover : Look::kNormal;
        DrawButtonLook(&m_DisplayView, &m_Background, &m_Chip, m_aRows[r], look);
      }
}

void CConfigMode::DrawSlider(CBuffer* target, int32_t row, bool click) {
  if (!target) return;
  const ModeButton& r = m_aRows[row];
  // Restores the whole track plus one knob width, 306 + 16 = 322 pixels, because the knob's
  // previous place is not recorded.
  CopyRect32(&m_Background, target, r.x, r.y, r.width + kTrackLength, r.height, r.x, r.y);
  ModeButton knob = r;
  knob.x += r.value;
  DrawButtonLook(target, nullptr, &m_Chip, knob, PlainLook(row == m_nHover, click));
}

void CConfigMode::DrawFontName(CBuffer* target) {
  // The name shows in the face it names.
  m_Font.Select(m_Screen.dc, 24, nullptr, m_Work.szFontFace.c_str());
  if (!target) return;
  const ModeButton& r = m_aRows[kFontName];
  CopyRect32(&m_Background, target, r.x, r.y, r.width, r.height, r.x, r.y);
  const std::string& face = m_Work.szFontFace;
  g_AntiFont.DrawString(face.c_str(), r.x + 2, target->m_pcPix, kWhite, r.y + 2, static_cast<int32_t>(face.size()));
}

void CConfigMode::DrawPreview(CBuffer* target) {
  if (!target) return;
  const ModeButton& r = m_aRows[kPreview];
  if (m_SceneView.m_pcPix)
    CopyRect32(&m_SceneView, target, r.x, r.y, kPreviewWidth, kPreviewHeight, r.normal_x, r.normal_y);
  // The percentage becomes an alpha of 0..255: 50 gives 50 * 255 / 100 = 127. The scene is copied
  // first so that the window image blends over it.
  BlendFadeRect32(target, r.x, r.y, kPreviewWidth, kPreviewHeight, &m_WindowImage, r.hover_x, r.hover_y,
                  m_Work.nWindowOpacity * 255 / 100);
}

void CConfigMode::DrawControl(CBuffer* target, int32_t row, bool click) {
  // Dropping rows that are out of range or on the other page lets DrawPage offer all 44 rows and
  // OnFrame pass a hover that holds no row.
  if (row < 0 || row >= kConfigRows || !RowOnPage(row, m_nPage)) return;
  ModeButton& r = m_aRows[row];
  const bool hovered = row == m_nHover;
  switch (KindOfRow(row)) {
    case ControlKind::kTab:
      if (!target) return;
      CopyRect32(&m_Background, target, r.x, r.y, r.width, r.height, r.x, r.y);
      // The background shows the current page's tab as selected.
      if (row != m_nPage) DrawButtonLook(target, nullptr, &m_Chip, r, PlainLook(hovered, click));
      return;
    case ControlKind::kRadio:
      if (click) {
        SelectRadio(row);
        Act(row, 1);
      }
      if (target) DrawGroupOf(row);
      return;
    case ControlKind::kToggle:
      if (hovered && click) {
        r.value ^= 1;
        Act(row, r.value);
      }
      if (target) {
        // Value 0, meaning on, uses the normal and hover looks; value 1 uses the pressed look and,
        // when hovered, the fourth.
        const Look look = r.value == 0 ? (hovered ? Look::kHover : Look::kNormal) : hovered ? Look::kFourth : Look::kPressed;
        DrawButtonLook(target, &m_Background, &m_Chip, r, look);
      }
      return;
    case ControlKind::kSlider:
      DrawSlider(target, row, click);
      if (click) Act(row, KnobOf(row));
      return;
    case ControlKind::kFontArrow:
      if (target) DrawButtonLook(target, &m_Background, &m_Chip, r, PlainLook(hovered, click));
      // An empty list has nothing to offer; a face the list cannot give stays as it was.
      if (click && g_nFontCount > 0) {
        // The chooser wraps at both ends: with 5 fonts, previous from 0 gives -1 and then 4, and
        // next from 4 gives 5 and then 0.
        int32_t index = m_nFontIndex + (row == kFontPrev ? -1 : 1);
        if (index < 0) index = g_nFontCount - 1;
        if (index > g_nFontCount - 1) index = 0;
        m_nFontIndex = index;
        std::string face;
        if (GetFontName(index, face)) m_Work.szFontFace = face;
        DrawFontName(target);
      }
      return;
    case ControlKind::kFontName:
      DrawFontName(target);
      return;
    case ControlKind::kPreview:
      DrawPreview(target);
      return;
    case ControlKind::kButton:
      if (target) DrawButtonLook(target, &m_Background, &m_Chip, r, PlainLook(hovered, click));
      return;
    case ControlKind::kNone:
      return;
  }
}

// `value` matters for sliders (0..100) and toggles (0 for on). Radio rows are decoded from the row
// number, as in kDisplayFull - kDisplayWindow = 1, so their order in ConfigRow must not change.
void CConfigMode::Act(int32_t row, int32_t value) {
  SystemSettings& w = m_Work;
  switch (row) {
    case kDisplayWindow:
    case kDisplayFull:
      w.nScreenMode = row - kDisplayWindow;
      ApplyScreenMode(w.nScreenMode);
      return;
    case kEffectsShown:
    case kEffectsSkipped:
      g_bEffectsOff = w.bEffectsOff = row - kEffectsShown;
      return;
    case kGlideOn:
    case kGlideOff:
      g_bSmoothCursor = w.bSmoothCursor = row == kGlideOn ? 1 : 0;
      if (m_pKeys) m_pKeys->SetSmoothCursor(g_bSmoothCursor);
      return;
    case kTextSpeed0:
    case kTextSpeed0 + 1:
    case kTextSpeed0 + 2:
    case kTextSpeed0 + 3:
      g_nTextSpeed = w.nTextSpeed = row - kTextSpeed0;
      return;
    case kAutoSpeed:
      // One slider sets both: 81 gives 162 ms per character and 81 * 4 / 100 = 3 seconds. The
      // seconds truncate, so they step at 25, 50, 75 and 100.
      g_nAutoMsPerChar = w.nAutoMsPerChar = std::min(value * 200 / 100, 200);
      g_nAutoBaseSec = w.nAutoBaseSec = std::min(value * 4 / 100, 4);
      return;
    case kSkipReadOn:
    case kSkipReadOff:
      g_bSkipReadOnly = w.bSkipReadOnly = row == kSkipReadOn ? 1 : 0;
      return;
    case kClickStopsOn:
    case kClickStopsOff:
      g_bStopVoiceOnClick = w.bStopVoiceOnClick = row == kClickStopsOn ? 1 : 0;
      return;
    case kOpacity:
      // Reaches the message window when the screen closes; the preview shows it meanwhile.
      w.nWindowOpacity = value;
      return;
    case kBgmLevel:
      ApplyBgmLevel(w.nBgmVolume = value);
      return;
    case kBgmSwitch:
      ApplyBgmSwitch(w.bBgmOn = value == 0 ? 1 : 0);
      return;
    case kVoiceLevel:
      ApplyVoiceLevel(w.nVoiceVolume = value);
      return;
    case kVoiceSwitch:
      ApplyVoiceSwitch(w.bVoiceOn = value == 0 ? 1 : 0);
      return;
    case kSeLevel:
      ApplySeLevel(w.nSeVolume = value);
      return;
    case kSeSwitch:
      ApplySeSwitch(w.bSeOn = value == 0 ? 1 : 0);
      return;
    case kDuckOn:
    case kDuckOff:
      g_bVoiceDucking = w.bVoiceDucking = row == kDuckOn ? 1 : 0;
      return;
    case kGroup0Set:
    case kGroup0Clear:
    case kGroup1Set:
    case kGroup1Clear: {
      // The group 0 rows own bit 1 and the group 1 rows bit 2: with a mask of 3, kGroup0Clear
      // leaves 3 & ~1 = 2.
      const int32_t bit = row < kGroup1Set ? 1 : 2;
      const bool set = row == kGroup0Set || row == kGroup1Set;
      w.nVoiceGroupMask = set ? (w.nVoiceGroupMask | bit) : (w.nVoiceGroupMask & ~bit);
      g_nVoiceGroupMask = w.nVoiceGroupMask;
      return;
    }
    case kSpeaker36:
    case kSpeaker38:
    case kSpeaker40:
      SetSpeakerVolume(value, row);
      return;
    case kSpeaker37:
    case kSpeaker39:
    case kSpeaker41:
      SetSpeakerVoiceOn(value == 0 ? 1 : 0, row);
      return;
    default:
      return;
  }
}

void CConfigMode::OnFrame() {
  // A slider is hit on its knob, not its track, so a copy of the row is shifted by the knob offset
  // before the test.
  auto holds = [&](int32_t row) {
    ModeButton r = m_aRows[row];
    if (KindOfRow(row) == ControlKind::kSlider) r.x += r.value;
    return HitTest(&r, 1, m_nMouseX, m_nMouseY) == 0;
  };
  int32_t hit = kNoButton;
  const int32_t first = m_nPage == 0 ? 2 : 24, last = m_nPage == 0 ? 23 : 43;
  for (int32_t row : {kTab0, kTab1})
    if (hit == kNoButton && holds(row)) hit = row;
  for (int32_t row = first; hit == kNoButton && row <= last; ++row)
    if (holds(row)) hit = row;
  if (hit == m_nHover) return;
  m_nPrevHover = m_nHover;
  // The new hover must be set before the two draws: DrawControl compares against m_nHover, so the
  // old row loses its highlight and the new one gains it.
  m_nHover = hit;
  DrawControl(&m_DisplayView, m_nPrevHover, false);
  DrawControl(&m_DisplayView, m_nHover, false);
  PaintAll();
}

void CConfigMode::DragStep() {
  // Doing nothing on other rows lets DragWhileHeld double as a plain wait for the release.
  if (KindOfRow(m_nHover) != ControlKind::kSlider) return;
  POINT pt{};
  QueryCursorGamePos(pt);
  const ModeButton& r = m_aRows[m_nHover];
  // Half the knob's width is taken off to centre the knob on the cursor: on the opacity row, a
  // cursor at 948 gives (948 - 8 - 787) * 100 / 306 = 50. Beyond the track the value stays at 0 or
  // 100.
  int32_t v = std::clamp((pt.x - r.width / 2 - r.x) * 100 / kTrackLength, 0, 100);
  if (r.flag == 1) v = 100 - v;
  SetKnob(m_nHover, v);
  DrawSlider(&m_DisplayView, m_nHover, true);
  if (m_nHover == kOpacity) DrawPreview(&m_DisplayView);
  PaintAll();
  Act(m_nHover, v);
}

void CConfigMode::DragWhileHeld(bool wait_for_move) {
  POINT start{};
  QueryCursorGamePos(start);
  // When waiting, the slider stays put until the cursor's x differs from its starting x; vertical
  // movement does not count.
  bool moved = !wait_for_move;
  while (KeyDown(KEY_DECIDE)) {
    if (!Pump()) return;
    if (!moved) {
      POINT now{};
      QueryCursorGamePos(now);
      moved = now.x != start.x;
    }
    if (moved) DragStep();
  }
}

void CConfigMode::ClickTrack() {
  const int32_t* sliders = m_nPage == 0 ? kPage0Sliders : kPage1Sliders;
  const size_t count = m_nPage == 0 ? std::size(kPage0Sliders) : std::size(kPage1Sliders);
  for (size_t i = 0; i < count; ++i) {
    const int32_t row = sliders[i];
    const ModeButton& r = m_aRows[row];
    // The clickable strip includes the knob's width: the opacity row takes x from 787 to 787 + 306
    // + 16 - 1 = 1108.
    if (m_nMouseX < r.x || m_nMouseX > r.x + kTrackLength + r.width - 1 || m_nMouseY < r.y ||
        m_nMouseY > r.y + r.height - 1)
      continue;
    m_aRows[row].value = m_nMouseX - r.x;
    m_nPrevHover = m_nHover;
    // DragStep and DragWhileHeld work on m_nHover, so the clicked slider must become the hover
    // before either runs.
    m_nHover = row;
    DragStep();
    PaintAll();
    DragWhileHeld(false);
    return;
  }
}

void CConfigMode::OnDecide() {
  const int32_t h = m_nHover;
  // Shows the pressed look and waits for the release, so tabs, return and initialise act when the
  // key comes up.
  const auto press = [&] {
    DrawControl(&m_DisplayView, h, true);
    PaintAll();
    DragWhileHeld(false);
  };
  if (h == kInit0 || h == kInit1) {
    press();
    ConfirmReset();
    // The page is rebuilt even when the reset was declined, which also clears the pressed look.
    if (!SetUpPage(false)) return;
    DrawPage();
  } else if (h == kTab0 || h == kTab1) {
    if (h != m_nPage) {
      press();
      m_nPage = h;
      if (!SetUpPage(false)) return;
      DrawPage();
    }
  } else if (h == kReturn0 || h == kReturn1) {
    press();
    m_bRunning = 0;
  } else if (h == kNoButton) {
    ClickTrack();
  } else {
    DrawControl(&m_DisplayView, h, true);
    PaintAll();
    // A click on a knob keeps its value; the knob follows once the cursor moves.
    DragWhileHeld(KindOfRow(h) == ControlKind::kSlider);
  }
  PaintAll();
  DragWhileHeld(false);
}

void CConfigMode::OnCancel() {
  // The screen stays open for as long as the key is held, since m_bRunning is cleared after the
  // release.
  WaitRelease(KEY_CANCEL);
  m_bRunning = 0;
  WaitRelease(KEY_CANCEL);
}

int32_t CConfigMode::OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == WM_SYSCOMMAND && (wParam == SC_MAXIMIZE || wParam == SC_MAXIMIZE_CAPTION)) {
    if (m_bRunning && m_nPage == 0) {
      SelectRadio(kDisplayFull);
      DrawGroupOf(kDisplayFull);
      PaintAll();
    }
    return 1;
  }
  if (msg == WM_KEYUP && wParam == VK_ESCAPE) {
    if (!m_bInEscape && m_bRunning && m_nPage == 0) {
      m_bInEscape = 1;
      SelectRadio(kDisplayWindow);
      DrawGroupOf(kDisplayWindow);
      PaintAll();
      m_bInEscape = 0;
    }
    return 0;
  }
  return IProgMode::OnMessage(hwnd, msg, wParam, lParam);
}

int CConfigMode::ConfirmReset() {
  if (m_bResetting) return 0;
  m_bResetting = 1;
  // 2 means there is nothing to act on: no defaults and no system box. An answer of -1 repeats the
  // question through the system box, and 1 is consent.
  int answer = 2;
  if (!m_bBoxBusy) {
    m_MsgBox.m_pMul = m_pMul;
    m_bBoxBusy = 1;
    ScreenContext box;
    box.hwnd = m_hWnd;
    box.hooks = m_pHookList;
    box.keys = m_pKeys;
    box.display = m_Ctx.display;
    answer = m_MsgBox.Open(kMsgReset, box, nullptr);
    if (m_pHookList) m_pHookList->Remove(&m_MsgBox);
    if (m_MsgBox.m_bQuit) {
      plat::post_message(m_hWnd, WM_CLOSE, 0, 0);
      // The window is closing: no second question.
      answer = 2;
    }
    m_bBoxBusy = 0;
  }
  if (answer == -1)
    answer = plat::message_box(m_hWnd, SJ("初期化してもよろしいですか？"), SJ("確認"), MB_OKCANCEL) == IDOK ? 1 : 0;
  if (answer == 1) ApplyDefaults();
  m_bResetting = 0;
  return answer == 1 ? 1 : 0;
}

void CConfigMode::ApplyDefaults() {
  // Replacing the whole copy also brings in the default face and opacity, which reach the message
  // window when ApplyTextLook runs. OnDecide then rebuilds the page from this copy.
  m_Work = g_DefaultSettings;
  const SystemSettings& w = m_Work;
  ApplyScreenMode(w.nScreenMode);
  g_bEffectsOff = w.bEffectsOff;
  g_bSmoothCursor = w.bSmoothCursor;
  if (m_pKeys) m_pKeys->SetSmoothCursor(g_bSmoothCursor);
  g_nTextSpeed = w.nTextSpeed;
  g_nAutoMsPerChar = w.nAutoMsPerChar;
  g_nAutoBaseSec = w.nAutoBaseSec;
  g_bSkipReadOnly = w.bSkipReadOnly;
  g_bStopVoiceOnClick = w.bStopVoiceOnClick;
  ApplyBgmLevel(w.nBgmVolume);
  ApplyBgmSwitch(w.bBgmOn);
  ApplyVoiceLevel(w.nVoiceVolume);
  ApplyVoiceSwitch(w.bVoiceOn);
  ApplySeLevel(w.nSeVolume);
  ApplySeSwitch(w.bSeOn);
  g_bVoiceDucking = w.bVoiceDucking;
  std::memcpy(g_anSpeakerVolume, w.anSpeakerVolume, sizeof g_anSpeakerVolume);
  g_nVoiceGroupMask = w.nVoiceGroupMask;
  std::memcpy(g_abSpeakerVoiceOn, w.abSpeakerVoiceOn, sizeof g_abSpeakerVoiceOn);
  // Must follow the two speaker copies above, since the rows are taken from the live speakers.
  SyncVolumeSliders(m_aRows);
  SyncSwitchButtons(m_aRows);
}

void CConfigMode::ApplyTextLook() {
  // The face is compared without regard to case; with the opacity unchanged too, nothing is
  // reselected or redrawn.
  if (EqualsNoCase(m_Work.szFontFace, g_szFontFace) && m_Work.nWindowOpacity == g_nWindowOpacity) return;
  g_nWindowOpacity = m_Work.nWindowOpacity;
  g_szFontFace = m_Work.szFontFace;
  CutOnCharBoundary(g_szFontFace, kFontFaceMax);
  g_nFontWidth = SelectMessageFont(g_szFontFace, g_nFontSize);
  // One view at most is redrawn: the backlog comes first, otherwise the message window if it is
  // shown.
  if (g_nPendState == PND_LOG) {
    DrawBacklogPage();
  } else if (const CMsgWindow* w = CurrentMsgWindow(); w && w->m_cState == kWndShown) {
    PrintWindowText(nullptr, 1);
  }
}
