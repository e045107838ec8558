#include "platform/dialogs.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/messages.h"
#include "platform/trace.h"

extern char** environ;

namespace plat {
namespace {
std::atomic<uint32_t> g_boxes{0};
}

uint32_t message_box_count() { return g_boxes.load(); }

int message_box(HWND owner, std::string_view text, std::string_view caption, uint32_t type, int if_unshown) {
  g_boxes.fetch_add(1);
  IDialogs* d = backend().dialogs;
  if (!d) return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  const std::string text_utf8 = sjis_to_utf8(text), caption_utf8 = sjis_to_utf8(caption);
  if (int answer = d->MessageBox(owner, text_utf8, caption_utf8, type)) return answer;
  // Nobody can see the box: the player still reads what it said where the program was started.
  std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, caption_utf8.c_str(), text_utf8.c_str());
  if (if_unshown) return if_unshown;
  switch (type & 0xF) {
    case MB_YESNO: return IDNO;
    case MB_OKCANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

bool open_with_desktop(std::string_view target) {
  std::string t(target);
  if (IDialogs* d = backend().dialogs) return d->Open(sjis_to_utf8(t));
  return false;
}

// The desktop opener for the interactive backend: xdg-open with the target as one argument.
bool spawn_desktop_opener(const std::string& target_utf8) {
  pid_t pid;
  const char* argv[] = {"xdg-open", target_utf8.c_str(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return false;
  // The opener hands the target to the desktop and ends; it is waited for aside, so that each link
  // opened leaves no process behind.
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace plat
