// Whether the display offers a GPU: a child process makes an OpenGL context and reports the
// renderer's name, so that a software GL (llvmpipe and the like, with its threads and tens of
// megabytes of code) never loads into the game's own process.
#pragma once
#include <string>
#include <sys/types.h>

namespace plat::sdl {

class GpuProbe {
 public:
  GpuProbe() = default;
  ~GpuProbe();
  GpuProbe(const GpuProbe&) = delete;
  GpuProbe& operator=(const GpuProbe&) = delete;
  // Starts the child; only before SDL's video starts in this process (after it, the probe finds
  // nothing).
  void Start();
  // This process is connected to the display now: the child may leave it.
  void Connected();
  // The OpenGL renderer's name; empty when there is no GL, the child failed or took too long.
  const std::string& Result();

  // A renderer name that is a GPU's (not a software rasteriser's, not empty).
  static bool IsHardware(const std::string& renderer);

 private:
  pid_t m_pid = -1;
  int m_fd = -1;
  int m_holdFd = -1;
  bool m_done = false;
  std::string m_result;
};

}  // namespace plat::sdl
