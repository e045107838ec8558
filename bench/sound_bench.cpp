// The sound's costs: decoding one second of music, of an effect and of a voice (as a multiple of
// real time), one 1,024-frame mix with all 19 channels playing (p50 and p99), the wake-ups of the
// channel threads while nothing plays, and starting a sound on the main thread.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/arc.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless.h"
#include "sound/sound_player.h"
#include "sound/sound_settings.h"
#include "sound/sound_streams.h"
#include "tools/writers/sound_writers.h"
#include "tools/writers/vkp_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Chords with a little noise: about what music, an effect and a voice give the decoder.
std::vector<int16_t> Signal(double seconds, uint32_t rate, int channels, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, 600);
  const size_t n = size_t(seconds * rate);
  std::vector<int16_t> s(n * size_t(channels));
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const double v = 4000 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) + std::sin(2 * M_PI * 329.6 * t) +
                             0.5 * std::sin(2 * M_PI * 880 * t + std::sin(2 * M_PI * 3 * t)));
    for (int c = 0; c < channels; ++c) s[i * size_t(channels) + size_t(c)] = int16_t(std::clamp(v + noise(rng), -32767.0, 32767.0));
  }
  return s;
}

struct Env {
  plat::headless::Runner runner{[] {
    plat::headless::Config c;
    c.clocked_audio = false;
    return c;
  }()};
  fs::path dir;
  CArc arc;
  Env() {
    runner.Install();
    dir = fs::temp_directory_path() / ("qor_sound_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<VkpMember> members;
    for (auto [name, rate, ch] : {std::tuple{"music", 44100u, 2}, {"effect", 22050u, 2}, {"voice", 44100u, 1}}) {
      Bytes ogg;
      std::string why;
      WriteOgg(rate, ch, Signal(10, rate, ch, rate + uint32_t(ch)), 0.4f, &ogg, &why);
      Put(std::string(name) + ".ogg", ogg);
      members.push_back({std::string(name) + ".ogg", ogg});
      Put(std::string(name) + ".wav", WriteWav(rate, uint16_t(ch), 16, Pcm16(Signal(3, rate, ch, 7))));
    }
    Bytes vkp;
    std::string why;
    WriteVkp(members, &vkp, &why);
    Put("SND.VKP", vkp);
    arc.Open((dir / "SND.VKP").c_str(), 0);
  }
  ~Env() { fs::remove_all(dir); }
  void Put(const std::string& name, const Bytes& b) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  std::string Loose(const std::string& name) const { return dir.string() + "\\" + name; }
};

Env& env() {
  static Env e;
  return e;
}

// One second of the channel's format decoded per iteration, as a refill does it.
void BM_DecodeOneSecond(benchmark::State& st) {
  static const char* names[] = {"music", "effect", "voice"};
  static const plat::audio::Format formats[] = {{44100, 2, 16}, {22050, 2, 16}, {44100, 1, 16}};
  const int k = int(st.range(0));
  CSoundChannel ch;
  ch.m_PlayFormat = formats[k];
  ch.m_dwBufferBytes = 2 * formats[k].BytesPerSec();
  ch.m_DecodeBuf.assign(529200, 0);
  ch.m_pArc = &env().arc;
  if (OggStreamOpen(ch, std::string(names[k]) + ".ogg") != 0) {
    st.SkipWithError("cannot open");
    return;
  }
  for (auto _ : st) {
    if (OggStreamFill(ch, 0, 0) < ch.m_dwBufferBytes / 2) {
      st.PauseTiming();
      OggStreamSeek(ch, 0);
      st.ResumeTiming();
    }
  }
  OggStreamClose(ch);
  st.SetLabel(names[k]);
  st.counters["x_realtime"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOneSecond)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A 1,024-frame callback with a buffer in each of the 19 channels' formats playing at an
// attenuated level; p50 and p99 over the iterations.
void BM_MixCallback(benchmark::State& st) {
  plat::audio::Mixer mixer;
  std::vector<std::unique_ptr<plat::audio::SoundBuffer>> buffers;
  const int playing = int(st.range(0));
  std::mt19937 rng(3);
  for (int ch = 0; ch < 19; ++ch) {
    const plat::audio::Format f = ch == 0 ? plat::audio::Format{44100, 2, 16}
                                  : ch == 2 ? plat::audio::Format{44100, 1, 16}
                                            : plat::audio::Format{22050, 2, 16};
    auto b = mixer.CreateBuffer(f, 2 * f.BytesPerSec());
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    b->Lock(0, 0, &p1, &n1, &p2, &n2, true);
    for (uint32_t i = 0; i < n1; ++i) p1[i] = uint8_t(rng() >> 3);
    b->Unlock(p1, n1, p2, n2);
    b->SetVolume(-1250);
    if (ch < playing) b->Play(true);
    buffers.push_back(std::move(b));
  }
  std::vector<int16_t> out(1024 * 2);
  std::vector<double> us;
  for (auto _ : st) {
    const auto a = Clock::now();
    mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  std::sort(us.begin(), us.end());
  st.counters["p50_us"] = us[us.size() / 2];
  st.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  st.counters["max_us"] = us.back();
}
BENCHMARK(BM_MixCallback)->Arg(0)->Arg(1)->Arg(4)->Arg(19)->Unit(benchmark::kMicrosecond);

std::set<int> Tasks() {
  std::set<int> out;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.insert(std::atoi(e->d_name));
    closedir(d);
  }
  return out;
}

long Switches(int tid) {
  std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  long n = 0;
  while (std::getline(f, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      n += std::atol(line.substr(line.find(':') + 1).c_str());
  return n;
}

// The 19 channel threads made, nothing playing: how often they run in a second of real time.
void BM_IdleChannelWakeups(benchmark::State& st) {
  env();
  const std::set<int> before = Tasks();
  g_bSoundReady = g_SoundPlayer.Create(nullptr);
  std::vector<int> threads;
  for (int t : Tasks())
    if (!before.count(t)) threads.push_back(t);
  double per_second = 0;
  for (auto _ : st) {
    long a = 0, b = 0;
    for (int t : threads) a += Switches(t);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int t : threads) b += Switches(t);
    per_second = double(b - a);
  }
  g_SoundPlayer.Release();
  g_bSoundReady = 0;
  st.counters["threads"] = double(threads.size());
  st.counters["wakeups_per_s"] = per_second;
}
BENCHMARK(BM_IdleChannelWakeups)->Iterations(2)->Unit(benchmark::kMillisecond);

// Play on the main thread: opening the file or member, the first second decoded or read, the
// buffer started. The stop after it is not timed.
void BM_StartSound(benchmark::State& st) {
  static const char* what[] = {"loose ogg", "archive ogg", "loose wav"};
  const int k = int(st.range(0));
  Env& e = env();
  g_nBgmVolume = 0;
  g_bSoundReady = g_SoundPlayer.Create(nullptr);
  for (auto _ : st) {
    g_SoundPlayer.m_aChannel[0].m_pArc = k == 1 ? &e.arc : nullptr;
    const int ok = g_SoundPlayer.Play(k == 0 ? e.Loose("music.ogg") : k == 1 ? "music.ogg" : e.Loose("music.wav"), 0);
    st.PauseTiming();
    if (!ok) st.SkipWithError("cannot play");
    g_SoundPlayer.Stop(0);
    st.ResumeTiming();
  }
  g_SoundPlayer.Release();
  g_bSoundReady = 0;
  st.SetLabel(what[k]);
}
BENCHMARK(BM_StartSound)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
