/*
 * Sums the playing buffers into a 32-bit accumulator and clips the result to 16 bits. The mixer
 * keeps plain pointers to buffers that the callers of CreateBuffer own, and Remove takes one out
 * of the list. Methods that need both locks take m_lock first and then the buffer's own; the
 * opposite order could deadlock against a running mix.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cstring>

#include "platform/audio_events.h"
#include "platform/audio_output.h"
#include "platform/backend.h"

namespace plat::audio {
namespace {
// Frames mixed per pass of the accumulator (a callback asks for 1,024 to 2,048).
constexpr uint32_t kChunk = 4096;
}  // namespace

Mixer::Mixer() : m_Acc(size_t(kChunk) * 2) {}

Mixer::~Mixer() {
  // Closed before m_lock is taken: Close returns only once no mix runs, and a running Mix needs
  // that lock to finish.
  if (m_pOutput) m_pOutput->Close();
  std::lock_guard<std::mutex> lk(m_lock);
  // Buffers the engine still holds play nothing from now on.
  for (SoundBuffer* b : m_Buffers) b->m_pMixer = nullptr;
  m_Buffers.clear();
}

std::unique_ptr<SoundBuffer> Mixer::CreateBuffer(const Format& fmt, uint32_t bytes) {
  if (!format_supported(fmt) || bytes < fmt.BlockAlign()) return nullptr;
  std::unique_ptr<SoundBuffer> b(new SoundBuffer(this, fmt, bytes));
  std::lock_guard<std::mutex> lk(m_lock);
  m_Buffers.push_back(b.get());
  return b;
}

void Mixer::Remove(SoundBuffer* b) {
  std::lock_guard<std::mutex> lk(m_lock);
  m_Buffers.erase(std::remove(m_Buffers.begin(), m_Buffers.end(), b), m_Buffers.end());
}

// The caller holds m_lock and passes at most kChunk frames, which is what m_Acc has room for.
void Mixer::MixChunk(int16_t* out, uint32_t frames) {
  int32_t* acc = m_Acc.data();
  std::fill(acc, acc + size_t(frames) * 2, 0);
  for (SoundBuffer* b : m_Buffers) {
    std::lock_guard<std::mutex> bl(b->m_lock);
    if (b->m_bPlaying) b->MixLocked(acc, frames);
  }
  // Two samples of 20000 sum to 40000 and come out as 32767 instead of wrapping to a negative
  // value.
  for (size_t i = 0; i < size_t(frames) * 2; ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard<std::mutex> lk(m_lock);
  while (frames) {
    const uint32_t n = std::min(frames, kChunk);
    MixChunk(out, n);
    out += size_t(n) * 2;
    frames -= n;
  }
}

bool Mixer::SignalDue() {
  std::lock_guard<std::mutex> lk(m_lock);
  bool any = false;
  for (SoundBuffer* b : m_Buffers) {
    std::lock_guard<std::mutex> bl(b->m_lock);
    if (b->m_bPlaying && b->m_bDue) {
      b->m_bDue = false;
      b->SignalAtLocked(b->m_dwDueFrame);
      any = true;
    }
  }
  return any;
}

uint64_t Mixer::FramesToNextNotification() {
  std::lock_guard<std::mutex> lk(m_lock);
  uint64_t best = UINT64_MAX;
  for (SoundBuffer* b : m_Buffers) {
    std::lock_guard<std::mutex> bl(b->m_lock);
    if (!b->m_bPlaying) continue;
    if (b->m_bDue) return 0;
    best = std::min(best, b->FramesToNextMarkLocked());
    // A looping buffer has no end to stop at. With nothing playing, best stays UINT64_MAX.
    if (!b->m_bLooping) best = std::min(best, b->FramesToEndLocked());
  }
  return best;
}

bool Mixer::Quiescent() {
  std::lock_guard<std::mutex> lk(m_lock);
  for (SoundBuffer* b : m_Buffers) {
    std::lock_guard<std::mutex> bl(b->m_lock);
    // Stopped buffers count too, as their threads may still be working on an earlier signal.
    for (const SoundBuffer::Mark& m : b->m_Marks)
      if (!m.events->Quiescent()) return false;
  }
  return true;
}

bool Mixer::AnyPlaying() {
  std::lock_guard<std::mutex> lk(m_lock);
  for (SoundBuffer* b : m_Buffers) {
    std::lock_guard<std::mutex> bl(b->m_lock);
    if (b->m_bPlaying) return true;
  }
  return false;
}

std::unique_ptr<Mixer> open_sound_device() {
  IAudio* out = backend().audio;
  if (!out) return nullptr;
  auto m = std::make_unique<Mixer>();
  if (!out->Open(*m)) return nullptr;
  // Set only after Open succeeds, so the destructor does not close an output that failed to open.
  m->m_pOutput = out;
  return m;
}

}  // namespace plat::audio
