#include "platform/sdl/gpu_probe.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace plat::sdl {
namespace {

constexpr int kProbeMs = 3000;
// Longest the child stays on the display after its answer, waiting for the parent to connect.
constexpr int kHoldMs = 10000;
constexpr unsigned kGlRenderer = 0x1F01;

// In the child: nothing of the parent's state is touched, and it ends without running the
// parent's exit handlers. It leaves the display only once the parent is connected to it (or
// gone): an X server whose last client leaves resets itself, and would refuse the parent for
// that moment.
[[noreturn]] void run_child(int result_fd, int hold_fd) {
  std::string name;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w) {
      if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
        using GetString = const unsigned char* (*)(unsigned);
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
          if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
        SDL_GL_DeleteContext(c);
      }
      SDL_DestroyWindow(w);
    }
  }
  if (!name.empty()) (void)!write(result_fd, name.data(), name.size());
  close(result_fd);
  pollfd p{hold_fd, POLLIN, 0};
  while (poll(&p, 1, kHoldMs) < 0 && errno == EINTR) {
  }
  _exit(0);
}

}  // namespace

GpuProbe::~GpuProbe() { (void)Result(); }

void GpuProbe::Start() {
  if (m_pid >= 0 || m_done) return;
  // A child of a process whose SDL runs would speak on the parent's connection to the display.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    m_done = true;
    return;
  }
  int result[2], hold[2];
  if (pipe(result) != 0) {
    m_done = true;
    return;
  }
  if (pipe(hold) != 0) {
    close(result[0]);
    close(result[1]);
    m_done = true;
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(result[0]);
    close(hold[1]);
    run_child(result[1], hold[0]);
  }
  close(result[1]);
  close(hold[0]);
  if (pid < 0) {
    close(result[0]);
    close(hold[1]);
    m_done = true;
    return;
  }
  m_pid = pid;
  m_fd = result[0];
  m_holdFd = hold[1];
}

void GpuProbe::Connected() {
  if (m_holdFd >= 0) close(m_holdFd);
  m_holdFd = -1;
}

const std::string& GpuProbe::Result() {
  if (m_done) return m_result;
  m_done = true;
  if (m_pid < 0) return m_result;
  std::string got;
  bool finished = false;
  const uint32_t start = SDL_GetTicks();
  for (;;) {
    const int left = kProbeMs - int(SDL_GetTicks() - start);
    if (left <= 0) break;
    pollfd p{m_fd, POLLIN, 0};
    const int r = poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[256];
    const ssize_t n = read(m_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      finished = true;
      break;
    }
    got.append(buf, size_t(n));
  }
  close(m_fd);
  m_fd = -1;
  Connected();
  // A child that hangs in a driver is not waited for.
  if (!finished) kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
  if (finished) m_result = got;
  return m_result;
}

bool GpuProbe::IsHardware(const std::string& renderer) {
  if (renderer.empty()) return false;
  std::string s = renderer;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "lavapipe", "swrast", "software"})
    if (s.find(soft) != std::string::npos) return false;
  return true;
}

}  // namespace plat::sdl
