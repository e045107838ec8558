#include "platform/dialogs.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <string>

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

int message_box(HWND owner, std::string_view text, std::string_view caption, uint32_t type) {
  g_boxes.fetch_add(1);
  IDialogs* d = backend().dialogs;
  if (!d) return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  return d->MessageBox(owner, sjis_to_utf8(text), sjis_to_utf8(caption), type);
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
  return true;
}

}  // namespace plat
