#include "screens/h_mode.h"

#include "gfx/virtual_screen.h"
#include "scene/choice.h"
#include "scene/wait_state.h"
#include "screens/screen_sound.h"
#include "script/commands.h"
#include "script/system_data.h"

int CHMode::Open(const ScreenContext& ctx) {
  if (m_nPage == -1) m_nCategory = 0;
  int32_t in_frame = 0;
  if (!OpenGallery(ctx, &in_frame)) return -1;
  m_bShown = 0;
  Run();
  CloseGallery();
  if (!m_bShown) {
    // The gallery never showed (a picture missing): the game goes on as it was, its picture and
    // its backlog kept.
    m_nPage = -1;
    RestoreDisplay();
    RestoreFrame(in_frame);
    return m_nResult;
  }
  // The replay starts from an empty backlog and window, whether or not a scene was chosen.
  CmdClrBacklog();
  if (!KeyDown(KEY_CTRL)) g_nMsgMode = MSG_NORMAL;
  if (!m_bChosen) m_nPage = -1;
  // The display stays as the fade left it, for the script to draw on.
  RestoreFrame(in_frame);
  return m_nResult;
}

void CHMode::Enter() {
  BeginEnter();
  if (m_nPage == -1) m_nPage = 0;
  m_bChosen = 0;
  m_nHover = m_nPrevHover = kNoButton;
  // A replay comes back to the page it left.
  if (LoadList() && m_nPage >= m_nPages) m_nPage = 0;
  ComputeFlags();
  if (!LoadFixedImages()) return FailEnter();
  m_bShown = 1;
  FadeInPage();
}

void CHMode::FadeOutWithMusic(bool music) {
  CopyRect32(&m_DisplayView, &m_Compose, 0, 0, kVsWidth, kVsHeight, 0, 0);
  bool went_on = true;
  if (g_bEffectsOff == 0) {
    went_on = TimedSteps(7, kFadeStepMs, [&](int k) {
      MultiplyToDisplay(m_Compose, 224 - 32 * k);
      if (music) SetMusicFadeLevel(31 + 32 * k);
    });
  }
  if (!went_on) return;
  BlackDisplay();
  if (music) SetMusicFadeLevel(255);
}

void CHMode::OnReturn() {
  SetResultInt(-1);
  FadeOutWithMusic(false);
  m_bRunning = 0;
}

void CHMode::OnThumbnail(int32_t row) {
  const AlbumItem& item = m_List.items[size_t(9 * m_nPage + row - kAlbumFirstSlot)];
  AlbumEntry& scene = m_List.rows[size_t(item.first)];
  if (!scene.unlocked) {
    DrawAllRows();
    return;
  }
  SetResultInt(scene.value);
  FadeOutWithMusic(true);
  m_bRunning = 0;
  m_bChosen = 1;
}

void CHMode::OnCancel() {
  WaitRelease(KEY_CANCEL);
  SetResultInt(-1);
  FadeOutWithMusic(false);
  m_bRunning = 0;
  WaitRelease(KEY_CANCEL);
}
