/*
 * Plays a ring of PCM into a stereo accumulator, converting its rate and applying its volume.
 * Writers work on a staging copy between Lock and Unlock, and Unlock copies their bytes into the
 * ring that MixLocked reads. The play cursor counts source frames in 32.32 fixed point, and
 * MixLocked cuts a block into runs that end at the next notification position or at the end of the
 * sound. The methods ending in Locked take no lock themselves but use the state that m_lock
 * guards, so the caller must hold it; volume and gain are atomics and need no lock.
 */
#include "platform/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio_events.h"
#include "platform/audio_mixer.h"

namespace plat::audio {

// A factor of ten per 2000 units: -2000 gives 65536 / 10, rounded to 6554. Values above zero are
// held at full gain, and at kVolumeMin the result is exactly zero, which MixRun takes as its
// silent case.
int32_t volume_gain(int32_t v) {
  if (v <= kVolumeMin) return 0;
  if (v >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, v / 2000.0)));
}

namespace {
// Widened to 64 bits before the shift, which would otherwise lose the rate. Half the output rate
// gives 0x80000000, half a source frame per output frame.
uint64_t step_of(uint32_t rate) { return (uint64_t(rate) << 32) / kOutputRate; }
}  // namespace

SoundBuffer::SoundBuffer(Mixer* mixer, const Format& fmt, uint32_t bytes) : m_pMixer(mixer) {
  m_fmt = fmt;
  // A trailing partial frame is dropped: 10 bytes of 4-byte frames make 2 frames and a ring of 8
  // bytes.
  m_dwFrames = bytes / fmt.BlockAlign();
  m_dwBytes = m_dwFrames * fmt.BlockAlign();
  // 8-bit PCM is unsigned, with silence at 0x80; 16-bit silence is 0.
  m_Ring.assign(m_dwBytes, fmt.bits == 8 ? 0x80 : 0);
  m_qwStep = step_of(fmt.rate);
}

SoundBuffer::~SoundBuffer() {
  if (m_pMixer) m_pMixer->Remove(this);
}

Format SoundBuffer::GetFormat() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_fmt;
}

uint32_t SoundBuffer::Size() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_dwBytes;
}

bool SoundBuffer::Reformat(const Format& fmt, uint32_t bytes) {
  if (!format_supported(fmt) || bytes < fmt.BlockAlign()) return false;
  std::lock_guard<std::mutex> lk(m_lock);
  // The pointers of a locked region lead into m_Staging, which is freed below.
  if (m_bPlaying || m_bLocked) return false;
  m_fmt = fmt;
  m_dwFrames = bytes / fmt.BlockAlign();
  m_dwBytes = m_dwFrames * fmt.BlockAlign();
  m_Ring.assign(m_dwBytes, fmt.bits == 8 ? 0x80 : 0);
  m_Staging.clear();
  m_Staging.shrink_to_fit();
  m_Marks.clear();
  m_qwPos = 0;
  m_qwStep = step_of(fmt.rate);
  m_bDue = false;
  return true;
}

bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** p1, uint32_t* n1, uint8_t** p2, uint32_t* n2,
                       bool entire) {
  std::lock_guard<std::mutex> lk(m_lock);
  if (m_bLocked || !p1 || !n1) return false;
  if (entire) {
    offset = 0;
    bytes = m_dwBytes;
  }
  if (offset >= m_dwBytes || bytes == 0 || bytes > m_dwBytes) return false;
  if (m_Staging.size() != m_Ring.size()) m_Staging.resize(m_Ring.size());
  // With a ring of 100 bytes, offset 80 and 50 bytes, the first span holds 20 and the second the
  // 30 left, from the ring's start.
  const uint32_t first = std::min(bytes, m_dwBytes - offset);
  const uint32_t second = bytes - first;
  if (second && (!p2 || !n2)) return false;
  // The engine writes into a copy, so that a long decode never holds up the mixer.
  std::memcpy(m_Staging.data() + offset, m_Ring.data() + offset, first);
  if (second) std::memcpy(m_Staging.data(), m_Ring.data(), second);
  *p1 = m_Staging.data() + offset;
  *n1 = first;
  if (p2) *p2 = second ? m_Staging.data() : nullptr;
  if (n2) *n2 = second;
  m_bLocked = true;
  m_dwLockOffset = offset;
  m_dwLockBytes = bytes;
  return true;
}

bool SoundBuffer::Unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2) {
  std::lock_guard<std::mutex> lk(m_lock);
  if (!m_bLocked) return false;
  m_bLocked = false;
  const uint32_t first = std::min(m_dwLockBytes, m_dwBytes - m_dwLockOffset);
  const uint32_t second = m_dwLockBytes - first;
  // The span must be the one Lock gave out; a smaller n1 commits only that many bytes.
  if (p1 != m_Staging.data() + m_dwLockOffset || n1 > first) return false;
  std::memcpy(m_Ring.data() + m_dwLockOffset, p1, n1);
  if (p2 && n2) {
    if (p2 != m_Staging.data() || n2 > second) return false;
    std::memcpy(m_Ring.data(), p2, n2);
  }
  return true;
}

bool SoundBuffer::SetNotificationPositions(const Notify* list, size_t count) {
  std::lock_guard<std::mutex> lk(m_lock);
  if (m_bPlaying || (count && !list)) return false;
  // Collected aside, so a bad entry leaves the marks in force untouched.
  std::vector<Mark> marks;
  for (size_t i = 0; i < count; ++i) {
    const Notify& n = list[i];
    if (!n.events || n.index >= EventSet::kMaxEvents) return false;
    if (n.offset == kOffsetStop) {
      marks.push_back({UINT32_MAX, n.events, n.index});
    } else {
      if (n.offset >= m_dwBytes) return false;
      marks.push_back({n.offset / m_fmt.BlockAlign(), n.events, n.index});
    }
  }
  m_Marks = std::move(marks);
  return true;
}

bool SoundBuffer::HasMarkAtLocked(uint32_t frame) const {
  for (const Mark& m : m_Marks)
    if (m.frame == frame) return true;
  return false;
}

void SoundBuffer::SignalAtLocked(uint32_t frame) {
  for (const Mark& m : m_Marks)
    if (m.frame == frame) m.events->Signal(m.index);
}

void SoundBuffer::SignalStopLocked() {
  for (const Mark& m : m_Marks)
    if (m.frame == UINT32_MAX) m.events->Signal(m.index);
}

bool SoundBuffer::Play(bool looping) {
  std::lock_guard<std::mutex> lk(m_lock);
  // On a buffer already playing only the loop flag changes, and the cursor stays where it is.
  m_bLooping = looping;
  if (!m_bPlaying) {
    m_bPlaying = true;
    // The position the buffer starts at counts as reached at the first mix.
    m_dwDueFrame = uint32_t(m_qwPos >> 32);
    m_bDue = HasMarkAtLocked(m_dwDueFrame);
  }
  return true;
}

bool SoundBuffer::Stop() {
  std::lock_guard<std::mutex> lk(m_lock);
  if (m_bPlaying) {
    m_bPlaying = false;
    // A start position not yet signalled is dropped. The cursor stays, and the next Play goes on
    // from it.
    m_bDue = false;
    SignalStopLocked();
  }
  return true;
}

bool SoundBuffer::IsPlaying() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_bPlaying;
}

bool SoundBuffer::SetCurrentPosition(uint32_t byte_offset) {
  std::lock_guard<std::mutex> lk(m_lock);
  if (byte_offset >= m_dwBytes) return false;
  m_qwPos = uint64_t(byte_offset / m_fmt.BlockAlign()) << 32;
  m_dwDueFrame = byte_offset / m_fmt.BlockAlign();
  m_bDue = m_bPlaying && HasMarkAtLocked(m_dwDueFrame);
  return true;
}

uint32_t SoundBuffer::GetCurrentPosition() {
  std::lock_guard<std::mutex> lk(m_lock);
  return uint32_t(m_qwPos >> 32) * m_fmt.BlockAlign();
}

bool SoundBuffer::SetVolume(int32_t v) {
  if (v < kVolumeMin || v > kVolumeMax) return false;
  // The gain is worked out once here, and atomics spare the caller a wait for a running mix.
  m_nVolume.store(v, std::memory_order_relaxed);
  m_nGain.store(volume_gain(v), std::memory_order_relaxed);
  return true;
}

uint64_t SoundBuffer::FramesToNextMarkLocked(uint32_t* mark) const {
  uint64_t best = UINT64_MAX;
  const uint32_t cur = uint32_t(m_qwPos >> 32);
  const uint64_t frac = m_qwPos & 0xFFFFFFFFu;
  for (const Mark& m : m_Marks) {
    if (m.frame == UINT32_MAX) continue;
    // In a ring of 1000 frames, from frame 900 to a mark at 100 is 200 frames.
    uint64_t d = m.frame >= cur ? m.frame - cur : uint64_t(m.frame) + m_dwFrames - cur;
    // A mark under the cursor was dealt with as due, so it comes up again after a full lap.
    if (d == 0) d = m_dwFrames;
    // Without looping, a position past the end is never reached.
    if (!m_bLooping && uint64_t(cur) + d >= m_dwFrames) continue;
    const uint64_t need = (d << 32) - frac;
    // Rounded up: at two source frames per output frame, a mark 5 frames ahead takes 3 output
    // frames and the cursor passes it by one.
    const uint64_t n = (need + m_qwStep - 1) / m_qwStep;
    if (n < best) {
      best = n;
      if (mark) *mark = m.frame;
    }
  }
  return best;
}

uint64_t SoundBuffer::FramesToEndLocked() const {
  const uint64_t need = (uint64_t(m_dwFrames) << 32) - m_qwPos;
  return (need + m_qwStep - 1) / m_qwStep;
}

void SoundBuffer::MixRun(int32_t* acc, uint32_t frames, int32_t gain) {
  const uint64_t ring = uint64_t(m_dwFrames) << 32;
  if (gain == 0) {
    // Silent: only the position moves.
    m_qwPos = (m_qwPos + uint64_t(frames) * m_qwStep) % ring;
    return;
  }
  const uint8_t* d = m_Ring.data();
  const uint32_t ba = m_fmt.BlockAlign();
  const bool stereo = m_fmt.channels == 2;
  const bool wide = m_fmt.bits == 16;
  auto sample = [&](uint32_t i, int ch) -> int32_t {
    const uint8_t* p = d + size_t(i) * ba + (stereo ? ch * (wide ? 2 : 1) : 0);
    // Both widths come out in the 16-bit range: the 8-bit 0x80 becomes 0 and 255 becomes 32512.
    return wide ? int32_t(int16_t(uint16_t(p[0] | (p[1] << 8)))) : (int32_t(p[0]) - 128) * 256;
  };
  uint64_t pos = m_qwPos;
  const uint64_t step = m_qwStep;
  if ((step & 0xFFFFFFFFu) == 0 && (pos & 0xFFFFFFFFu) == 0 && wide) {
    // A whole number of source frames per output frame: the samples as they are.
    const uint32_t adv = uint32_t(step >> 32);
    uint32_t i = uint32_t(pos >> 32);
    for (uint32_t k = 0; k < frames; ++k) {
      const int16_t* s = reinterpret_cast<const int16_t*>(d + size_t(i) * ba);
      const int32_t l = s[0], r = stereo ? s[1] : l;
      // At full gain -32768 * 65536 is exactly the lowest int32_t, so the product still fits.
      acc[2 * k] += (l * gain) >> 16;
      acc[2 * k + 1] += (r * gain) >> 16;
      i += adv;
      if (i >= m_dwFrames) i %= m_dwFrames;
    }
    m_qwPos = uint64_t(i) << 32;
    return;
  }
  for (uint32_t k = 0; k < frames; ++k) {
    const uint32_t i = uint32_t(pos >> 32);
    uint32_t j = i + 1;
    // The last frame blends into the first in a loop; played once, it has no successor and blends
    // with itself.
    if (j >= m_dwFrames) j = m_bLooping ? 0 : i;
    const int32_t f = int32_t((pos >> 16) & 0xFFFF);
    int32_t l = sample(i, 0), r;
    // The difference can reach 65535 and so can f, so the product needs 64 bits.
    l += int32_t((int64_t(sample(j, 0) - l) * f) >> 16);
    if (stereo) {
      r = sample(i, 1);
      r += int32_t((int64_t(sample(j, 1) - r) * f) >> 16);
    } else {
      r = l;
    }
    acc[2 * k] += (l * gain) >> 16;
    acc[2 * k + 1] += (r * gain) >> 16;
    pos += step;
    if (pos >= ring) pos %= ring;
  }
  m_qwPos = pos;
}

uint32_t SoundBuffer::MixLocked(int32_t* acc, uint32_t frames) {
  uint32_t done = 0;
  while (done < frames && m_bPlaying) {
    // Signalled at the start of a run, so a mark reached at the very end of a block waits for the
    // next call.
    if (m_bDue) {
      m_bDue = false;
      SignalAtLocked(m_dwDueFrame);
    }
    uint32_t mark = 0;
    const uint64_t to_mark = FramesToNextMarkLocked(&mark);
    const uint64_t to_end = m_bLooping ? UINT64_MAX : FramesToEndLocked();
    const uint32_t run = uint32_t(std::min<uint64_t>({frames - done, to_mark, to_end}));
    if (run == 0) break;
    MixRun(acc + 2 * size_t(done), run, m_nGain.load(std::memory_order_relaxed));
    done += run;
    if (run == to_end) {
      // A buffer played once stops at its end.
      m_bPlaying = false;
      m_qwPos = 0;
      SignalStopLocked();
      break;
    }
    if (run == to_mark) {
      // Reached (or, faster than the output, passed) the position.
      m_bDue = true;
      // Kept as the mark's own frame, because the cursor may already stand past it.
      m_dwDueFrame = mark;
    }
  }
  return done;
}

}  // namespace plat::audio
