// A sound output that mixes only when told to: tests advance it frame by frame, and the headless
// backend advances it as its virtual clock moves. Each stretch is mixed exactly up to every
// notification, and the mix goes on only when the threads waiting on the notifications have done
// their work and wait again, as if they were infinitely fast; so what comes out depends only on
// what the engine did and when. The output can be kept in memory or written to a WAV file.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_output.h"

namespace plat::audio {

class ManualAudio : public IAudio {
 public:
  ManualAudio() = default;
  ~ManualAudio() override;

  bool Open(Mixer& mixer) override;
  void Close() override;
  // Whether Open succeeds (a machine without a sound device).
  void SetAvailable(bool available) { m_bAvailable = available; }

  // Mixes `frames` output frames and delivers the notifications reached, the one at the new
  // position included; nothing while closed.
  void Advance(uint64_t frames);
  // Mixes up to the frame of `ms` milliseconds after time 0 (frame ms × 44.1, rounded down); the
  // first call after opening starts from there, with silence before it in the WAV file.
  void AdvanceToMs(uint64_t ms);
  // The first millisecond (after time 0, as AdvanceToMs counts) whose AdvanceToMs reaches the
  // next notification of a playing buffer; none while nothing plays or the clock has not begun.
  std::optional<uint64_t> NextNotificationMs();
  // Frames mixed since the output was opened.
  uint64_t FramePos() const { return m_qwFrames.load(); }

  // Keeps every mixed frame (interleaved stereo) in memory.
  void SetCapture(bool on) { m_bCapture = on; }
  const std::vector<int16_t>& Captured() const { return m_Captured; }
  void ClearCaptured() { m_Captured.clear(); }
  // Writes the output to a 44.1 kHz 16-bit stereo WAV file, completed when the output closes.
  bool SetWavFile(const std::string& path);

 private:
  void Emit(const int16_t* pcm, uint64_t frames);
  void WaitForThreads();

  std::recursive_mutex m_lock;
  Mixer* m_pMixer = nullptr;
  bool m_bAvailable = true;
  bool m_bCapture = false;
  std::vector<int16_t> m_Captured;
  std::vector<int16_t> m_Scratch;
  std::atomic<uint64_t> m_qwFrames{0};
  bool m_bTimed = false;
  uint64_t m_qwTimeFrames = 0;  // the clock's frame the mix has reached
  std::string m_strWavPath;
  FILE* m_pWav = nullptr;
  uint64_t m_qwWavFrames = 0;
};

}  // namespace plat::audio
