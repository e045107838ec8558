// The sound device standing in for the platform's: notifications (the start position counts),
// volumes in hundredths of a decibel, resampling, locks that keep what is not written, and a
// manual output that mixes exactly up to each notification.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio_events.h"
#include "platform/audio_manual.h"
#include "platform/audio_mixer.h"
#include "platform/backend.h"

using namespace plat::audio;

namespace {

// A channel thread in miniature: records which event came at which output frame until event 3.
class Listener {
 public:
  explicit Listener(ManualAudio& out) : m_out(out), m_thread([this] { Run(); }) {}
  ~Listener() {
    events.Signal(3);
    m_thread.join();
  }
  std::vector<std::pair<unsigned, uint64_t>> Log() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_log;
  }
  EventSet events;

 private:
  void Run() {
    for (;;) {
      unsigned i = events.WaitAny();
      if (i == 3) return;
      std::lock_guard<std::mutex> lk(m_lock);
      m_log.push_back({i, m_out.FramePos()});
    }
  }
  ManualAudio& m_out;
  std::mutex m_lock;
  std::vector<std::pair<unsigned, uint64_t>> m_log;
  std::thread m_thread;
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out.SetCapture(true);
    ASSERT_TRUE(out.Open(mixer));
  }
  void TearDown() override { out.Close(); }

  // A buffer of `seconds` in the format, filled with `fill(frame, channel)`.
  std::unique_ptr<SoundBuffer> Buffer(Format f, uint32_t frames, int16_t (*fill)(uint32_t, int)) {
    auto b = mixer.CreateBuffer(f, frames * f.BlockAlign());
    EXPECT_TRUE(b);
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    EXPECT_TRUE(b->Lock(0, 0, &p1, &n1, &p2, &n2, true));
    for (uint32_t i = 0; i < frames; ++i)
      for (int c = 0; c < f.channels; ++c) {
        const int16_t v = fill(i, c);
        if (f.bits == 16) std::memcpy(p1 + (size_t(i) * f.channels + c) * 2, &v, 2);
        else p1[size_t(i) * f.channels + c] = uint8_t((v >> 8) + 128);
      }
    EXPECT_TRUE(b->Unlock(p1, n1, p2, n2));
    return b;
  }
  int16_t L(size_t frame) const { return out.Captured()[frame * 2]; }
  int16_t R(size_t frame) const { return out.Captured()[frame * 2 + 1]; }

  Mixer mixer;
  ManualAudio out;
};

int16_t Ramp(uint32_t i, int c) { return int16_t(c == 0 ? int32_t(i % 32768) : -int32_t(i % 32768)); }
int16_t Tone(uint32_t i, int) { return int16_t(std::lround(20000 * std::sin(i * 2 * M_PI * 1000 / 44100.0))); }

}  // namespace

TEST_F(AudioTest, NotificationsComeAtTheStartTheHalvesAndTheStopOnly) {
  Listener t(out);
  auto b = Buffer({44100, 2, 16}, 88200, Ramp);
  const uint32_t half = 88200 * 4 / 2;
  Notify n[] = {{0, &t.events, 0}, {half, &t.events, 1}, {kOffsetStop, &t.events, 2}};
  ASSERT_TRUE(b->SetNotificationPositions(n, 3));
  ASSERT_TRUE(b->Play(true));
  EXPECT_FALSE(b->SetNotificationPositions(n, 3));  // not while playing
  out.Advance(150000);
  b->Stop();
  b->Stop();  // stopping a stopped buffer signals nothing
  out.Advance(100000);
  // Let the listener take the stop before reading its log.
  while (!t.events.Quiescent()) std::this_thread::yield();
  using E = std::vector<std::pair<unsigned, uint64_t>>;
  EXPECT_EQ(t.Log(), (E{{0, 0}, {1, 44100}, {0, 88200}, {1, 132300}, {2, 150000}}));
  // Played as it is, in a loop.
  for (size_t f : {0u, 1u, 44099u, 88199u, 88200u, 149999u}) {
    EXPECT_EQ(L(f), Ramp(uint32_t(f % 88200), 0)) << f;
    EXPECT_EQ(R(f), Ramp(uint32_t(f % 88200), 1)) << f;
  }
  EXPECT_EQ(L(150000), 0);  // stopped: silence
}

TEST_F(AudioTest, VolumesAreHundredthsOfADecibel) {
  auto b = Buffer({44100, 2, 16}, 44100, Tone);
  ASSERT_TRUE(b->Play(true));
  EXPECT_FALSE(b->SetVolume(1));
  EXPECT_FALSE(b->SetVolume(-10001));
  double ref = 0;
  for (int32_t v : {0, -4, -1250, -1800, -4900, -10000}) {
    ASSERT_TRUE(b->SetVolume(v));
    out.ClearCaptured();
    out.Advance(44100);
    double sum = 0;
    bool exact = true;
    for (size_t i = 0; i < 44100; ++i) {
      sum += double(L(i)) * L(i);
      if (L(i) != Tone(uint32_t(i), 0)) exact = false;
    }
    if (v == 0) {
      EXPECT_TRUE(exact);
      ref = sum;
    } else if (v == -10000) {
      EXPECT_EQ(sum, 0);
    } else {
      EXPECT_NEAR(10 * std::log10(sum / ref), v / 100.0, v < -4000 ? 0.1 : 0.05) << v;
    }
  }
}

TEST_F(AudioTest, OtherRatesAreResampledAndMonoGoesToBothSides) {
  // 22,050 Hz: even output frames are the source frames, odd ones lie halfway (rounded down).
  auto slow = Buffer({22050, 2, 16}, 22050, Ramp);
  ASSERT_TRUE(slow->Play(true));
  out.Advance(1000);
  for (size_t f = 0; f < 998; f += 2) {
    EXPECT_EQ(L(f), Ramp(uint32_t(f / 2), 0));
    EXPECT_EQ(L(f + 1), int16_t(std::floor((Ramp(uint32_t(f / 2), 0) + Ramp(uint32_t(f / 2 + 1), 0)) / 2.0)));
    EXPECT_EQ(R(f + 1), int16_t(std::floor((Ramp(uint32_t(f / 2), 1) + Ramp(uint32_t(f / 2 + 1), 1)) / 2.0)));
  }
  slow->Stop();
  out.ClearCaptured();
  auto mono = Buffer({44100, 1, 16}, 4410, Ramp);
  ASSERT_TRUE(mono->Play(true));
  out.Advance(500);
  for (size_t f = 0; f < 500; ++f) {
    EXPECT_EQ(L(f), Ramp(uint32_t(f), 0));
    EXPECT_EQ(R(f), L(f));
  }
  // Two loud sounds together are clipped, not wrapped.
  out.ClearCaptured();
  auto loud = Buffer({44100, 1, 16}, 4410, [](uint32_t, int) { return int16_t(30000); });
  auto loud2 = Buffer({44100, 1, 16}, 4410, [](uint32_t, int) { return int16_t(30000); });
  mono->Stop();
  loud->Play(true);
  loud2->Play(true);
  out.Advance(10);
  EXPECT_EQ(L(5), 32767);
}

TEST_F(AudioTest, FastRatesPassTheirNotificationsToo) {
  // Above the output rate the cursor moves several frames per output frame; a notification is
  // signalled when it passes, never skipped.
  struct Case {
    uint32_t rate;
  } cases[] = {{48000}, {96000}, {192000}, {8000}};
  for (const Case& c : cases) {
    Listener t(out);
    auto b = Buffer({c.rate, 2, 16}, 2 * c.rate, Ramp);
    Notify n[] = {{0, &t.events, 0}, {c.rate * 4, &t.events, 1}};
    ASSERT_TRUE(b->SetNotificationPositions(n, 2));
    ASSERT_TRUE(b->Play(true));
    const uint64_t start = out.FramePos();
    out.Advance(44100 * 5 + 10);
    b->Stop();
    auto log = t.Log();
    ASSERT_EQ(log.size(), 6u) << c.rate;
    for (size_t k = 0; k < log.size(); ++k) {
      EXPECT_EQ(log[k].first, k % 2) << c.rate;
      // One second of the buffer's frames is 44,100 output frames, give or take the rounding.
      EXPECT_NEAR(double(log[k].second - start), 44100.0 * k, 1.0) << c.rate << " " << k;
    }
  }
}

TEST_F(AudioTest, ABufferPlayedOnceStopsAtItsEnd) {
  Listener t(out);
  auto b = Buffer({44100, 2, 16}, 1000, Ramp);
  Notify n[] = {{kOffsetStop, &t.events, 2}};
  ASSERT_TRUE(b->SetNotificationPositions(n, 1));
  ASSERT_TRUE(b->Play(false));
  out.Advance(3000);
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_EQ(L(999), Ramp(999, 0));
  EXPECT_EQ(L(1000), 0);
  while (!t.events.Quiescent()) std::this_thread::yield();
  ASSERT_EQ(t.Log().size(), 1u);
  EXPECT_EQ(t.Log()[0].first, 2u);
}

// A clock that sleeps until the sound's next notification must stop on the very millisecond
// whose stretch of the mix reaches it, not one before (nothing to answer yet) nor one after.
TEST_F(AudioTest, TheNextNotificationsMillisecondIsTheFirstThatReachesIt) {
  Listener t(out);
  EXPECT_FALSE(out.NextNotificationMs());  // the clock has not begun
  out.AdvanceToMs(7);
  EXPECT_FALSE(out.NextNotificationMs());  // nothing plays
  auto b = Buffer({44100, 2, 16}, 88200, Ramp);
  const uint32_t half = 88200 * 4 / 2;
  Notify n[] = {{0, &t.events, 0}, {half, &t.events, 1}};
  ASSERT_TRUE(b->SetNotificationPositions(n, 2));
  ASSERT_TRUE(b->Play(true));
  out.AdvanceToMs(8);
  // The mix began at frame 308 (7 ms); the half is 44,100 frames on, at frame 44,408, which
  // the stretch up to 1,007 ms (frame 44,408) reaches and the one up to 1,006 ms (44,364) not.
  ASSERT_EQ(out.NextNotificationMs(), std::optional<uint64_t>(1007));
  out.AdvanceToMs(1006);
  while (!t.events.Quiescent()) std::this_thread::yield();
  EXPECT_EQ(t.Log().size(), 1u);
  out.AdvanceToMs(1007);
  while (!t.events.Quiescent()) std::this_thread::yield();
  ASSERT_EQ(t.Log().size(), 2u);
  EXPECT_EQ(t.Log()[1].first, 1u);
  b->Stop();
  EXPECT_FALSE(out.NextNotificationMs());
}

TEST_F(AudioTest, ALockKeepsWhatIsNotWrittenAndWrapsInTwoSpans) {
  auto b = Buffer({44100, 1, 16}, 100, Ramp);
  uint8_t *p1, *p2;
  uint32_t n1, n2;
  // Locked and left as it was.
  ASSERT_TRUE(b->Lock(20, 40, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(b->Lock(0, 2, &p1, &n1, &p2, &n2));  // one lock at a time
  EXPECT_EQ(n1, 40u);
  EXPECT_EQ(n2, 0u);
  int16_t first;
  std::memcpy(&first, p1, 2);
  EXPECT_EQ(first, 10);
  ASSERT_TRUE(b->Unlock(p1, 0, p2, 0));
  // Past the end the lock wraps to the start.
  ASSERT_TRUE(b->Lock(190, 20, &p1, &n1, &p2, &n2));
  EXPECT_EQ(n1, 10u);
  EXPECT_EQ(n2, 10u);
  std::memset(p1, 0x11, n1);
  std::memset(p2, 0x22, 4);  // only part of the second span
  ASSERT_TRUE(b->Unlock(p1, n1, p2, 4));
  EXPECT_FALSE(b->Lock(200, 2, &p1, &n1, &p2, &n2));  // outside the ring
  ASSERT_TRUE(b->Play(true));
  out.Advance(100);
  EXPECT_EQ(L(0), 0x2222);
  EXPECT_EQ(L(1), 0x2222);
  EXPECT_EQ(L(2), 2);
  EXPECT_EQ(L(10), 10);
  EXPECT_EQ(L(95), 0x1111);
  EXPECT_EQ(L(94), 94);
}

TEST(AudioEvents, TheLowestEventComesFirstAndSignalsAreKept) {
  EventSet e;
  e.Signal(2);
  e.Signal(0);
  e.Signal(2);
  EXPECT_TRUE(e.Quiescent() == false);
  EXPECT_EQ(e.WaitAny(), 0u);
  EXPECT_EQ(e.WaitAny(), 2u);
  std::atomic<bool> going{false};
  std::thread t([&] {
    going = true;
    EXPECT_EQ(e.WaitAny(), 1u);
  });
  while (!going) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(e.Quiescent());  // waiting, nothing to do
  e.Signal(1);
  t.join();
  EXPECT_FALSE(e.Quiescent());  // took an event and never came back to wait
}

TEST(AudioDevice, NoOutputMeansNoDevice) {
  plat::Backend none;
  plat::install_backend(none);
  EXPECT_EQ(open_sound_device(), nullptr);
  ManualAudio out;
  out.SetAvailable(false);
  none.audio = &out;
  plat::install_backend(none);
  EXPECT_EQ(open_sound_device(), nullptr);
  out.SetAvailable(true);
  auto m = open_sound_device();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->CreateBuffer({44100, 6, 16}, 1000));
  EXPECT_FALSE(m->CreateBuffer({44100, 2, 24}, 1000));
  EXPECT_TRUE(m->CreateBuffer({192000, 2, 16}, 192000 * 8));
  plat::install_backend(plat::Backend{});
}
