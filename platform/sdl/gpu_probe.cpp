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
constexpr unsigned kGlRenderer = 0x1F01;

// In the child: nothing of the parent's state is touched, and it ends without running the
// parent's exit handlers.
[[noreturn]] void run_child(int fd) {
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
  if (!name.empty()) (void)!write(fd, name.data(), name.size());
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
  int fds[2];
  if (pipe(fds) != 0) {
    m_done = true;
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    run_child(fds[1]);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    m_done = true;
    return;
  }
  m_pid = pid;
  m_fd = fds[0];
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
