// A set of auto-reset events with one waiting thread, standing in for the notify events of a sound
// buffer and the wait for any of them. Signalling never blocks (the mixer signals from the audio
// callback); the waiter takes the lowest signalled event first. A device that mixes by hand can
// tell when the waiter has dealt with everything and blocks again.
#pragma once
#include <atomic>
#include <cstdint>

namespace plat::audio {

class EventSet {
 public:
  static constexpr unsigned kMaxEvents = 8;

  // Sets event i (below kMaxEvents); a set event stays set until the waiter takes it.
  void Signal(unsigned i) noexcept;
  // Blocks until some event is set, clears the lowest one and returns its index.
  unsigned WaitAny() noexcept;
  // No event is set and the waiter is blocked in WaitAny (or has not come to it yet).
  bool Quiescent() const noexcept;
  // Forgets every event and the waiter; only while no thread waits.
  void Reset() noexcept;
  // Returns once a thread has come to WaitAny for the first time.
  void WaitForWaiter() const noexcept;

 private:
  static constexpr uint32_t kEventMask = (1u << kMaxEvents) - 1;
  static constexpr uint32_t kWaiting = 1u << 31;
  static constexpr uint32_t kStarted = 1u << 30;
  // The events and the waiting mark in one word, so that taking an event and leaving the wait
  // are one change: a device never sees the waiter idle while it still has work.
  std::atomic<uint32_t> m_word{0};
};

}  // namespace plat::audio
