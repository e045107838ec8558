// What the yes/no box asks of a movie playing behind it: paused while the box is up, its current
// frame shown undimmed behind the box, resumed afterwards.
#pragma once

class CBuffer;

class IPausedMovie {
 public:
  virtual ~IPausedMovie() = default;
  virtual bool IsRunning() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // The frame now shown, into a 1280 x 720 buffer.
  virtual void CopyFrame(CBuffer* dst) = 0;
};
