// One secondary buffer of the sound device: a ring of PCM in its own format that the mixer plays
// in a loop, locked and unlocked by the engine to write the next second, with position
// notifications (the start position counts as reached when play starts) and a volume in
// hundredths of a decibel.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio_format.h"

namespace plat::audio {

class EventSet;
class Mixer;

// Event `index` of `events` is signalled when play reaches byte `offset` of the ring, or when
// the buffer stops for kOffsetStop.
struct Notify {
  uint32_t offset = 0;
  EventSet* events = nullptr;
  unsigned index = 0;
};

class SoundBuffer {
 public:
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  Format GetFormat();
  uint32_t Size();
  // Another format and size for a stopped buffer; the ring becomes silence and the notifications
  // are dropped. False while playing or locked, or for a format the device cannot play.
  bool Reformat(const Format& fmt, uint32_t bytes);

  // The region [offset, offset + bytes) of the ring (the whole ring with `entire`), as one span,
  // or two when it wraps past the end. What is written shows when the region is unlocked; what
  // is not written keeps its content. One lock at a time.
  bool Lock(uint32_t offset, uint32_t bytes, uint8_t** p1, uint32_t* n1, uint8_t** p2, uint32_t* n2,
            bool entire = false);
  bool Unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2);

  // Only while stopped; offsets inside the ring (aligned down to a frame) or kOffsetStop.
  bool SetNotificationPositions(const Notify* list, size_t count);
  bool Play(bool looping);
  // Stopping a playing buffer signals its stop notifications once; afterwards nothing is signalled.
  bool Stop();
  bool IsPlaying();
  bool SetCurrentPosition(uint32_t byte_offset);
  uint32_t GetCurrentPosition();
  // Volumes outside [kVolumeMin, kVolumeMax] are refused.
  bool SetVolume(int32_t hundredths_db);
  int32_t GetVolume() const { return m_nVolume.load(std::memory_order_relaxed); }

 private:
  friend class Mixer;
  SoundBuffer(Mixer* mixer, const Format& fmt, uint32_t bytes);

  struct Mark {
    uint32_t frame;  // UINT32_MAX: on stop
    EventSet* events;
    unsigned index;
  };
  void SignalStopLocked();
  void SignalAtLocked(uint32_t frame);
  bool HasMarkAtLocked(uint32_t frame) const;
  // Output frames until play enters the next notification position; UINT64_MAX when none.
  uint64_t FramesToNextMarkLocked(uint32_t* mark = nullptr) const;
  uint64_t FramesToEndLocked() const;
  // Mixes `frames` frames into the stereo accumulator (fewer when a buffer played once ends),
  // signalling the notifications it reaches.
  uint32_t MixLocked(int32_t* acc, uint32_t frames);
  void MixRun(int32_t* acc, uint32_t frames, int32_t gain);

  Mixer* m_pMixer;
  std::mutex m_lock;
  Format m_fmt;
  uint32_t m_dwBytes = 0;
  uint32_t m_dwFrames = 0;  // ring length in frames of the buffer's format
  std::vector<uint8_t> m_Ring;
  std::vector<uint8_t> m_Staging;
  bool m_bLocked = false;
  uint32_t m_dwLockOffset = 0, m_dwLockBytes = 0;
  std::vector<Mark> m_Marks;
  bool m_bPlaying = false;
  bool m_bLooping = false;
  // The cursor sits at a notification position whose event has not been signalled yet.
  bool m_bDue = false;
  uint32_t m_dwDueFrame = 0;
  uint64_t m_qwPos = 0;   // source frames, 32.32 fixed point
  uint64_t m_qwStep = 0;  // source frames per output frame, 32.32
  std::atomic<int32_t> m_nVolume{0};
  std::atomic<int32_t> m_nGain{65536};  // Q16 amplitude factor of the volume
};

// The amplitude factor (Q16) of a volume in hundredths of a decibel: 65536 at 0, 0 at kVolumeMin.
int32_t volume_gain(int32_t hundredths_db);

}  // namespace plat::audio
