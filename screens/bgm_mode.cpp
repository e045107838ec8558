#include "screens/bgm_mode.h"

#include <cstdio>

#include "gfx/abm_decoder.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "screens/screen_sound.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "script/system_data.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"

namespace {
constexpr int32_t kControlsWidth = 712, kControlsHeight = 168;
constexpr int32_t kTitlesWidth = 960, kTitlesHeight = 600;

bool is_track_row(int32_t row) { return row >= kBgmFirstTrack && row < kBgmRows; }
}  // namespace

std::string GetCurrentBgmName() {
  const CSymbol* bgm = SymFind(g_RootContext.m_pVars, "bgm");
  if (!bgm) return {};
  if (bgm->type == '$') return bgm->text;
  if (bgm->type == '%' && bgm->nValue > 1) return std::to_string(bgm->nValue);
  return {};
}

int CBGMMode::Open(const ScreenContext& ctx) {
  m_nResult = -1;
  if (!OpenBegin(ctx)) return -1;
  ViewOf(ctx.previous, &m_PrevView);
  if (!MakeSurface(&m_Background, kVsWidth, kVsHeight, "Back Surface") ||
      !MakeSurface(&m_Controls, kControlsWidth, kControlsHeight, "Chip Surface") ||
      !MakeSurface(&m_Titles, kTitlesWidth, kTitlesHeight, SJ("BGMボタン Surface").c_str()) ||
      !MakeSurface(&m_Compose, kVsWidth, kVsHeight, "Backup Surface"))
    return -1;
  const int32_t in_frame = HoldFrame();
  m_Font.Select(m_Screen.dc, 16);
  m_nResult = 0;
  if (m_PrevView.m_pcPix) CopyRect32(&m_PrevView, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
  Run();
  StopVoiceQuietly();
  m_Font.Restore();
  ReleaseSurfaces();
  if (m_PrevView.m_pcPix) CopyRect32(&m_PrevView, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
  RestoreFrame(in_frame);
  return m_nResult;
}

void CBGMMode::Enter() {
  BeginEnter();
  m_nHover = m_nPrevHover = kNoButton;
  m_nTrack = kNoTrack;
  m_nPlayMode = kBgmStopAtEnd;
  m_bPlaying = 0;
  m_nUnheard = 0;
  // A missing picture ends the room before the game's music is touched.
  if (!LoadBmpToBuffer("bgmm_bk.bmp", &m_Background) || !LoadAbmToBuffer("bgmm_cp.abm", &m_Controls) ||
      !LoadAbmToBuffer("bgmm000.abm", &m_Titles))
    return FailEnter();
  m_szGameBgm = GetCurrentBgmName();
  if (!FadeOutWithMusic(m_PrevView)) return;
  CopyRect32(&m_Background, &m_Compose, 0, 0, kVsWidth, kVsHeight, 0, 0);
  for (int32_t r = kBgmFirstTrack; r < kBgmRows; ++r) DrawLook(&m_Compose, r, Look::kNormal);
  for (int32_t r = 0; r < kBgmFirstTrack; ++r) DrawLook(&m_Compose, r, Look::kNormal);
  ScreenFadeIn(m_Compose);
}

bool CBGMMode::FadeOutWithMusic(const CBuffer& source) {
  if (g_bEffectsOff == 0) {
    const bool went_on = FadeSteps(7, [&](int k) {
      MultiplyToDisplay(source, 224 - 32 * k);
      SetRoomMusicLevel(31 + 32 * k);
    });
    if (!went_on) return false;
  }
  BlackDisplay();
  g_SoundPlayer.Stop(kMusicChannel);
  return true;
}

void CBGMMode::Leave() {
  CopyRect32(&m_DisplayView, &m_Compose, 0, 0, kVsWidth, kVsHeight, 0, 0);
  if (FadeOutWithMusic(m_Compose)) {
    // The room's last track is never left behind as the game's music (a save would record it
    // and a load play it): with no music of its own, or a name that plays nothing, the game has
    // none.
    g_szBgmName.clear();
    if (m_szGameBgm.empty()) g_nBgmMode = 0;
    else PlaySoundFile(0, m_szGameBgm, "bgm", 0);
    // The closing copies the previous picture in whole.
    if (m_PrevView.m_pcPix) ScreenFadeIn(m_PrevView, false);
  }
  m_bRunning = 0;
}

void CBGMMode::DrawLook(CBuffer* target, int32_t row, Look look) {
  const ModeButton& b = kBgmModeRows[row];
  if (!is_track_row(row)) return DrawButtonLook(target, &m_Background, &m_Controls, b, look);
  CopyRect32(&m_Background, target, b.x, b.y, b.width, b.height, b.x, b.y);
  const POINT o = LookOrigin(b, look);
  BufTintBlit(&m_Titles, target, b.x, b.y, b.width, b.height, o.x, o.y, 0, m_bTitleAlpha);
}

void CBGMMode::DrawButton(int32_t row, bool pressed) {
  if (row < 0 || row >= kBgmRows) return;
  const bool hovered = row == m_nHover;
  Look look;
  if (!is_track_row(row)) {
    const bool latched = (row == kBgmNextRow && m_nPlayMode == kBgmNextTrack) ||
                         (row == kBgmRepeatRow && m_nPlayMode == kBgmRepeatTrack);
    look = latched ? Look::kFourth : !hovered ? Look::kNormal : pressed ? Look::kPressed : Look::kHover;
  } else {
    const bool current = row - kBgmFirstTrack == m_nTrack;
    if (!hovered) look = current ? Look::kPressed : Look::kNormal;
    else look = !pressed && !current ? Look::kHover : Look::kPressed;
    if (current) m_bPlaying = 1;
  }
  DrawLook(&m_DisplayView, row, look);
}

void CBGMMode::DrawAllRows() {
  for (int32_t r = 0; r < kBgmRows; ++r) DrawButton(r, false);
}

void CBGMMode::PlayTrack(int32_t t) {
  if (t < 0 || t >= kBgmTracks) return;
  const int32_t previous = m_nTrack;
  m_nTrack = t;
  char name[8];
  std::snprintf(name, sizeof name, "bgm%02d", int(t + 1));
  PlaySoundFile(m_nPlayMode == kBgmRepeatTrack ? 0 : 1, name, "bgm", 0);
  m_nUnheard = g_SoundPlayer.Busy(kMusicChannel) ? 0 : m_nUnheard + 1;
  if (previous != kNoTrack) DrawButton(kBgmFirstTrack + previous, false);
  DrawButton(kBgmFirstTrack + t, false);
}

void CBGMMode::SetPlayMode(int32_t m) {
  m_nPlayMode = m_nPlayMode == m ? kBgmStopAtEnd : m;
  DrawButton(kBgmNextRow, false);
  DrawButton(kBgmRepeatRow, false);
}

void CBGMMode::StopTrack() {
  g_SoundPlayer.Stop(kMusicChannel);
  m_nTrack = kNoTrack;
  m_bPlaying = 0;
  DrawAllRows();
  PaintAll();
}

void CBGMMode::OnFrame() {
  const int32_t hover = HitTest(kBgmModeRows, kBgmRows, m_nMouseX, m_nMouseY);
  if (hover != m_nHover) {
    m_nPrevHover = m_nHover;
    m_nHover = hover;
    DrawButton(m_nPrevHover, false);
    DrawButton(m_nHover, false);
    PaintAll();
  }
  if (g_bBgmOn == 0 && m_nTrack != kNoTrack) {
    // With music switched off a track only remembers its name: the room falls back at once.
    m_nPlayMode = kBgmStopAtEnd;
    StopTrack();
  }
  // The channel falls idle when the end of its sound is handled; in play mode 2 the sound
  // engine starts the track again itself, so the channel never does.
  const bool ended = m_bPlaying == 1 && !g_SoundPlayer.Busy(kMusicChannel);
  switch (m_nPlayMode) {
    case kBgmStopAtEnd:
      if (g_nBgmMode == 2) g_nBgmMode = 1;
      if (ended) StopTrack();
      break;
    case kBgmNextTrack:
      if (g_nBgmMode == 2) g_nBgmMode = 1;
      if (!ended) break;
      // A track that cannot start (its file missing) is passed over; once a whole round of them
      // could not, the run ends, or the room would ask for the files for ever (with a box each
      // time where the game has a music archive) and never let the player leave.
      if (m_nUnheard >= kBgmTracks) {
        StopTrack();
        break;
      }
      PlayTrack(m_nTrack == kBgmTracks - 1 ? 0 : m_nTrack + 1);
      PaintAll();
      break;
    default:
      if (g_nBgmMode == 1) g_nBgmMode = 2;
      break;
  }
}

void CBGMMode::OnDecide() {
  const int32_t row = m_nHover;
  if (row != kNoButton) {
    DrawButton(row, true);
    PaintAll();
    WaitRelease(KEY_DECIDE);
  }
  if (row == kBgmNextRow) {
    SetPlayMode(kBgmNextTrack);
  } else if (row == kBgmRepeatRow) {
    SetPlayMode(kBgmRepeatTrack);
  } else if (row == kBgmStopRow) {
    // The play mode stays.
    g_SoundPlayer.Stop(kMusicChannel);
    m_bPlaying = 0;
    m_nTrack = kNoTrack;
    DrawAllRows();
  } else if (row == kBgmReturnRow) {
    Leave();
  } else if (is_track_row(row)) {
    // The current track starts again from its beginning.
    PlayTrack(row - kBgmFirstTrack);
  }
  PaintAll();
  WaitRelease(KEY_DECIDE);
}

void CBGMMode::OnCancel() {
  WaitRelease(KEY_CANCEL);
  Leave();
  WaitRelease(KEY_CANCEL);
}

int32_t CBGMMode::ArrowTarget(int32_t hover, uint32_t key) {
  constexpr int32_t kNone = -1;
  if (hover < 0 || hover >= kBgmRows) return kBgmFirstTrack;
  if (!is_track_row(hover)) {
    // The controls: up and down along them, right to the first track.
    if (key == KEY_UP) return hover == kBgmNextRow ? kNone : hover - 1;
    if (key == KEY_DOWN) return hover == kBgmReturnRow ? kNone : hover + 1;
    return key == KEY_RIGHT ? kBgmFirstTrack : kNone;
  }
  // The tracks: up and down along them, left to the first control.
  if (key == KEY_UP) return hover == kBgmFirstTrack ? kNone : hover - 1;
  if (key == KEY_DOWN) return hover == kBgmRows - 1 ? kNone : hover + 1;
  return key == KEY_LEFT ? kBgmNextRow : kNone;
}

void CBGMMode::Arrow(uint32_t key) {
  WaitRelease(key);
  const int32_t target = ArrowTarget(m_nHover, key);
  if (target >= 0) WarpCursorTo(kBgmModeRows[target]);
  WaitRelease(key);
}
