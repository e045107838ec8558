/*
 * Boxes raised on the main thread open at once; other threads append them to a locked queue and
 * post a message whose handler shows them in order. SetSoundMainThread decides which thread counts
 * as main.
 */
#include "sound/sound_errors.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/window.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace {
std::mutex s_lock;
std::vector<std::pair<std::string, std::string>> s_queued;
std::thread::id s_main = std::this_thread::get_id();
}  // namespace

void SetSoundMainThread() { s_main = std::this_thread::get_id(); }

void SoundBox(const std::string& text, const std::string& caption) {
  if (std::this_thread::get_id() == s_main) {
    plat::message_box(g_hWnd, text, caption, MB_OK);
    return;
  }
  {
    std::lock_guard<std::mutex> lk(s_lock);
    s_queued.emplace_back(text, caption);
  }
  plat::post_message(g_hWnd, WM_SOUND_ERROR, 0, 0);
}

void ShowQueuedSoundBoxes() {
  std::vector<std::pair<std::string, std::string>> boxes;
  {
    std::lock_guard<std::mutex> lk(s_lock);
    // Swapped out under the lock and shown after it, so an open box never blocks a thread that
    // queues another.
    boxes.swap(s_queued);
  }
  for (const auto& [text, caption] : boxes) plat::message_box(g_hWnd, text, caption, MB_OK);
}

std::string FormatSjis(const std::string& format, const std::string& arg) {
  // '%' is never the second byte of a CP932 character, so the first one found is the marker.
  const size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  // "a%sb" with "X" gives "aXb"; a second marker would stay.
  return format.substr(0, at) + arg + format.substr(at + 2);
}
