/*
 * Drives the mixer by hand under one recursive lock. Advance alternates between signalling what is
 * due, waiting for the threads to settle and mixing up to the next notification, and Emit passes
 * each stretch to the capture and the WAV file. AdvanceToMs turns clock times into frame counts
 * for Advance, and NextNotificationMs goes the other way. Open must come first, since both
 * advances do nothing without a mixer.
 */
#include "platform/audio_manual.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/audio_format.h"
#include "platform/audio_mixer.h"

namespace plat::audio {
namespace {
// A thread that takes longer than this over one notification is stuck; the mix goes on.
constexpr auto kThreadTimeout = std::chrono::seconds(5);

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void wav_header(uint8_t* h, uint64_t frames) {
  // A frame is 4 bytes (two 16-bit samples). The cap keeps 36 + data, the RIFF size written below,
  // within 32 bits for very long recordings.
  const uint32_t data = uint32_t(std::min<uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
  const uint8_t fixed[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                             16,  0,   0,   0,   1, 0, 2, 0, 0,   0,   0,   0,   0,   0,   0,   0,
                             4,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  std::copy(std::begin(fixed), std::end(fixed), h);
  put_le32(h + 4, 36 + data);
  put_le32(h + 24, kOutputRate);
  put_le32(h + 28, kOutputRate * 4);
  put_le32(h + 40, data);
}
}  // namespace

ManualAudio::~ManualAudio() { Close(); }

bool ManualAudio::Open(Mixer& mixer) {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  if (!m_bAvailable) return false;
  m_pMixer = &mixer;
  m_qwFrames = 0;
  m_bTimed = false;
  return true;
}

void ManualAudio::Close() {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  m_pMixer = nullptr;
  if (m_pWav) {
    // The frame count is known only now, so the header SetWavFile wrote for 0 frames is
    // overwritten in place.
    uint8_t h[44];
    wav_header(h, m_qwWavFrames);
    std::fseek(m_pWav, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, m_pWav);
    std::fclose(m_pWav);
    m_pWav = nullptr;
  }
}

bool ManualAudio::SetWavFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  if (m_pWav) std::fclose(m_pWav);
  m_pWav = std::fopen(path.c_str(), "wb");
  if (!m_pWav) return false;
  uint8_t h[44];
  wav_header(h, 0);
  m_qwWavFrames = 0;
  return std::fwrite(h, 1, sizeof h, m_pWav) == sizeof h;
}

void ManualAudio::Emit(const int16_t* pcm, uint64_t frames) {
  if (m_bCapture) m_Captured.insert(m_Captured.end(), pcm, pcm + frames * 2);
  if (m_pWav) {
    std::fwrite(pcm, 4, size_t(frames), m_pWav);
    m_qwWavFrames += frames;
  }
}

// Polls the mixer: 64 yields first to catch quick answers, then sleeps of 50 microseconds to spare
// the processor.
void ManualAudio::WaitForThreads() {
  const auto until = std::chrono::steady_clock::now() + kThreadTimeout;
  for (int spins = 0; !m_pMixer->Quiescent(); ++spins) {
    if (std::chrono::steady_clock::now() > until) {
      std::fprintf(stderr, "audio: a sound thread did not answer its notification\n");
      return;
    }
    if (spins < 64) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

void ManualAudio::Advance(uint64_t frames) {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  if (!m_pMixer) return;
  while (frames) {
    m_pMixer->SignalDue();
    WaitForThreads();
    // Measured after the wait, since a thread may have changed its buffer meanwhile. If a buffer
    // is due again this is 0, and the next pass signals it before any frame is mixed.
    const uint64_t n = std::min<uint64_t>({frames, m_pMixer->FramesToNextNotification(), 4096});
    m_Scratch.resize(size_t(n) * 2);
    m_pMixer->Mix(m_Scratch.data(), uint32_t(n));
    Emit(m_Scratch.data(), n);
    m_qwFrames += n;
    frames -= n;
  }
  // What is due where the stretch ends is delivered too: after Advance(n) the threads have
  // seen every notification up to frame n.
  m_pMixer->SignalDue();
  WaitForThreads();
}

void ManualAudio::AdvanceToMs(uint64_t ms) {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  if (!m_pMixer) return;
  const uint64_t target = ms * kOutputRate / 1000;
  if (!m_bTimed) {
    m_bTimed = true;
    // The first call only fixes the starting frame; the mixer is not run for the time before it.
    m_qwTimeFrames = target;
    if (m_pWav && m_qwWavFrames == 0) {
      // The WAV file counts from time 0, so its frames line up with the log's milliseconds.
      std::vector<int16_t> silence(8192, 0);
      for (uint64_t left = target; left;) {
        const uint64_t n = std::min<uint64_t>(left, silence.size() / 2);
        Emit(silence.data(), n);
        left -= n;
      }
    }
    return;
  }
  // An equal or earlier time mixes nothing. Advance locks m_lock again, which needs the recursive
  // mutex.
  if (target > m_qwTimeFrames) {
    Advance(target - m_qwTimeFrames);
    m_qwTimeFrames = target;
  }
}

std::optional<uint64_t> ManualAudio::NextNotificationMs() {
  std::lock_guard<std::recursive_mutex> lk(m_lock);
  if (!m_pMixer || !m_bTimed) return std::nullopt;
  const uint64_t left = m_pMixer->FramesToNextNotification();
  if (left == UINT64_MAX) return std::nullopt;
  // AdvanceToMs(ms) mixes up to frame ms × 44.1 rounded down: the notification's frame is
  // reached at the first ms whose frame is not before it.
  const uint64_t frame = m_qwTimeFrames + left;
  // Rounds up: frame 45 gives (45000 + 44099) / 44100 = 2, because 1 ms reaches only frame 44
  // while 2 ms reaches frame 88.
  return (frame * 1000 + kOutputRate - 1) / kOutputRate;
}

}  // namespace plat::audio
