#include "sound/avi_player.h"

#include "app/core/window.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/media/avi_device.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sound/sound_player.h"

int32_t g_nAviDevice = 0;

int32_t PlayAvi(HWND hwnd, int32_t* device, const std::string& path) {
  // One AVI at a time: one still recorded is ended first, so its device and child picture are
  // not lost.
  if (device == &g_nAviDevice && g_nAviDevice != 0)
    if (const int32_t e = StopAvi()) return e;
  uint32_t id = 0;
  if (const uint32_t e = plat::media::avi_open(hwnd, "avivideo", path, g_bSoundReady ? g_SoundPlayer.Device() : nullptr, &id))
    return int32_t(e);
  *device = int32_t(id);
  const RECT client = plat::get_client_rect(g_hWnd);
  if (const uint32_t e = plat::media::avi_put(id, client)) {
    // A device that cannot be placed is closed, not only forgotten.
    plat::media::avi_close(id);
    *device = 0;
    return int32_t(e);
  }
  return int32_t(plat::media::avi_play(id));
}

int32_t StopAvi() {
  if (g_nAviDevice == 0) return 0;
  const uint32_t id = uint32_t(g_nAviDevice);
  if (const uint32_t e = plat::media::avi_stop(id)) {
    plat::message_box(g_hWnd, SJ("AVI 再生の中断に失敗しました。"), SJ("警告"), MB_OK);
    return int32_t(e);
  }
  if (const uint32_t e = plat::media::avi_close(id)) {
    plat::message_box(g_hWnd, SJ("AVI デバイスのクローズに失敗しました。"), SJ("警告"), MB_OK);
    return int32_t(e);
  }
  g_nAviDevice = 0;
  return 0;
}
