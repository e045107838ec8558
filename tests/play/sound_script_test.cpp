// A script with music, a waited effect, a voice and a faded end, run through qor-headless with
// its sound written out: the sounds in their order, the fade's wait ending at its time, and the
// music lowered under the voice (ducking on).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/files.h"
#include "script/system_data.h"
#include "tests/archive/run_tool.h"
#include "tests/sound/sound_env.h"
#include "tools/writers/vkp_writer.h"

namespace {

namespace fs = std::filesystem;

struct Line {
  int ms;
  std::string kind, rest;
};

std::vector<Line> ReadLog(const fs::path& p) {
  std::vector<Line> out;
  std::istringstream in(slurp(p));
  std::string l;
  while (std::getline(in, l)) {
    const size_t a = l.find('\t'), b = l.find('\t', a + 1);
    if (a == std::string::npos) continue;
    out.push_back({std::stoi(l.substr(0, a)), l.substr(a + 1, b == std::string::npos ? b : b - a - 1),
                   b == std::string::npos ? "" : l.substr(b + 1)});
  }
  return out;
}

// The strength of one frequency in the left channel over [from, to) ms of a 44.1 kHz stereo WAV.
double Strength(const std::string& wav, double hz, int from_ms, int to_ms) {
  const size_t first = size_t(from_ms) * 441 / 10, last = size_t(to_ms) * 441 / 10;
  double re = 0, im = 0;
  for (size_t f = first; f < last && 44 + f * 4 + 2 <= wav.size(); ++f) {
    const int16_t s = int16_t(uint8_t(wav[44 + f * 4]) | uint8_t(wav[44 + f * 4 + 1]) << 8);
    re += s * std::cos(2 * M_PI * hz * double(f) / 44100);
    im += s * std::sin(2 * M_PI * hz * double(f) / 44100);
  }
  return std::sqrt(re * re + im * im) / double(last - first);
}

}  // namespace

TEST(SoundScript, MusicAWaitedEffectAVoiceAndAFadedEnd) {
  char tmpl[] = "/tmp/qor_sound_script_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl, game = dir / "game";
  const std::string script =
      "::START\n"
      "\n"
      "bgmon(\"music\",0)\n"
      "wait(2000)\n"
      "memo(\"effect\")\n"
      "seon(\"ding\",1,0)\n"
      "memo(\"voice\")\n"
      "cvon(\"voice\")\n"
      "wait(3000)\n"
      "memo(\"fade\")\n"
      "bgmoff(0,1200)\n"
      "memo(\"faded\")\n"
      "wait(1000)\n";
  std::string crlf;
  for (char c : script) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  qor_test::PutFile(game / "txt" / "START.TXT", Bytes(crlf.begin(), crlf.end()));
  Bytes music;
  std::string why;
  ASSERT_TRUE(WriteOgg(44100, 2, qor_test::Tone(4, 44100, 2, 441, 8000), 0.5f, &music, &why)) << why;
  Bytes bgm;
  ASSERT_TRUE(WriteVkp({{"music.ogg", music}}, &bgm, &why)) << why;
  qor_test::PutFile(game / "BGM.VKP", bgm);
  qor_test::PutFile(game / "se" / "ding.wav", WriteWav(22050, 2, 16, Pcm16(qor_test::Tone(0.3, 22050, 2, 2000))));
  qor_test::PutFile(game / "cv" / "voice.wav", WriteWav(44100, 1, 16, Pcm16(qor_test::Tone(1.5, 44100, 1, 1000))));
  // The player's settings: everything as on a first start, with the music lowered under voices.
  ApplyDefaultSettings();
  g_bVoiceDucking = 1;
  qor_test::PutFile(game / "save" / "system.dat", BuildSystemData());

  std::ofstream(dir / "input.txt") << "";
  const ToolRun r = run_tool("qor-headless",
                             {"--ms", "12000", "--log", (dir / "log.txt").string(), "--audio-out",
                              (dir / "out.wav").string(), game.string()},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR: AddressSanitizer"), std::string::npos) << r.err;
  const std::vector<Line> log = ReadLog(dir / "log.txt");

  // What was heard and what the script said, in order.
  std::vector<std::string> order;
  int fade_at = -1, faded_at = -1, stop_at = -1, voice_at = -1, voice_end = -1;
  for (const Line& l : log) {
    if (l.kind == "sound") order.push_back(l.rest);
    if (l.kind == "box") ADD_FAILURE() << l.rest;
    if (l.kind != "caption" && l.kind != "sound") continue;
    if (l.kind == "caption") order.push_back(l.rest.substr(l.rest.rfind(' ') + 1));
    if (l.rest.find("fade") != std::string::npos && l.rest.find("faded") == std::string::npos) fade_at = l.ms;
    if (l.rest.find("faded") != std::string::npos) faded_at = l.ms;
    if (l.rest == "0\tstop\tmusic.ogg") stop_at = l.ms;
    if (l.rest == "2\tplay\tvoice.wav") voice_at = l.ms;
    if (l.rest == "2\tend\tvoice.wav") voice_end = l.ms;
  }
  const std::vector<std::string> want = {"0\tplay\tmusic.ogg", "effect",           "3\tplay\tding.wav",
                                         "3\tend\tding.wav",   "voice",            "2\tplay\tvoice.wav",
                                         "2\tend\tvoice.wav",  "fade",             "0\tstop\tmusic.ogg",
                                         "faded"};
  // The first caption is the game's title line before any memo.
  ASSERT_GE(order.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(order.end() - long(want.size()), order.end()), want);
  // The fade's wait ends at the first refresh at or after its 1,200 ms, and the script goes on
  // in that frame.
  EXPECT_GE(stop_at, fade_at + 1200);
  EXPECT_LT(stop_at, fade_at + 1200 + 34 + 25);
  EXPECT_GE(faded_at, stop_at);
  EXPECT_LT(faded_at, stop_at + 34);

  // The music at its setting (60) before the voice, 14 dB lower (the level halfway to silence,
  // 80) while the voice plays, and back after it.
  const std::string wav = slurp(dir / "out.wav");
  ASSERT_GT(wav.size(), 44u + 44100u * 4 * 10);
  const double before = Strength(wav, 441, voice_at - 1000, voice_at - 100);
  const double during = Strength(wav, 441, voice_at + 100, voice_at + 1400);
  const double after = Strength(wav, 441, voice_end + 100, fade_at);
  EXPECT_NEAR(20 * std::log10(during / before), -14.0, 1.0);
  EXPECT_NEAR(20 * std::log10(after / before), 0.0, 0.5);
  // The voice itself is heard meanwhile.
  EXPECT_GT(Strength(wav, 1000, voice_at + 100, voice_at + 1400), 10 * Strength(wav, 1000, voice_at - 1000, voice_at - 100));
  // After the fade the music is gone.
  EXPECT_LT(Strength(wav, 441, stop_at + 50, stop_at + 900), before / 1000);
  fs::remove_all(dir);
}
