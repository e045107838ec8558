/*
 * Keeps the pending events and the waiter's state in one atomic word. Signal sets a bit and wakes
 * sleepers; WaitAny takes bits out by compare-exchange and, finding none, marks itself waiting
 * before it sleeps. Quiescent and WaitForWaiter read those marks from the other side.
 */
#include "platform/audio_events.h"

#include <bit>

namespace plat::audio {

void EventSet::Signal(unsigned i) noexcept {
  if (i >= kMaxEvents) return;
  m_word.fetch_or(1u << i, std::memory_order_acq_rel);
  m_word.notify_all();
}

unsigned EventSet::WaitAny() noexcept {
  uint32_t w = m_word.load(std::memory_order_acquire);
  for (;;) {
    if (w & kEventMask) {
      const unsigned i = unsigned(std::countr_zero(w & kEventMask));
      // Taking event 1 out of 0b1010 leaves 0b1000 and clears kWaiting in the same step; a failed
      // exchange reloads w and the choice is made again.
      if (m_word.compare_exchange_weak(w, (w & ~(1u << i)) & ~kWaiting, std::memory_order_acq_rel)) return i;
      continue;
    }
    if (!(w & kWaiting)) {
      if (!m_word.compare_exchange_weak(w, w | kWaiting | kStarted, std::memory_order_acq_rel)) continue;
      w |= kWaiting | kStarted;
      // A device waiting for this thread to settle looks again.
      m_word.notify_all();
    }
    m_word.wait(w, std::memory_order_acquire);
    w = m_word.load(std::memory_order_acquire);
  }
}

bool EventSet::Quiescent() const noexcept {
  const uint32_t w = m_word.load(std::memory_order_acquire);
  return (w & kEventMask) == 0 && ((w & kWaiting) || !(w & kStarted));
}

void EventSet::WaitForWaiter() const noexcept {
  for (uint32_t w = m_word.load(std::memory_order_acquire); !(w & kStarted); w = m_word.load(std::memory_order_acquire))
    m_word.wait(w, std::memory_order_acquire);
}

void EventSet::Reset() noexcept { m_word.store(0, std::memory_order_release); }

}  // namespace plat::audio
