// Files a channel cannot take as they are: other rates and channel counts, compressed or odd WAV
// formats, broken chunks, cut or damaged Ogg streams, names too long for a channel. None may
// crash, write past a buffer or hang; each plays what it can or is refused with its box.
#include "tests/sound/sound_fixture.h"

namespace {

using OddFilesTest = SoundTest;
using qor_test::Tone;

bool Silent(size_t from, size_t to) {
  for (size_t f = from; f < to; ++f)
    if (SoundTest::L(f) != 0 || SoundTest::R(f) != 0) return false;
  return true;
}

Bytes Cut(Bytes b, size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}

}  // namespace

TEST_F(OddFilesTest, SoundsInAnotherFormatPlayInTheirOwnOrAreRefused) {
  struct Case {
    const char* what;
    std::string name;
    Bytes file;
    bool plays;
    double seconds;  // how long it sounds when it plays
  } cases[] = {
      {"6 channels at 48 kHz", "six.ogg", Ogg(48000, 6, Tone(1.2, 48000, 6, 440)), false, 0},
      {"stereo at 192 kHz", "fast.ogg", Ogg(192000, 2, Tone(1.2, 192000, 2, 440)), true, 1.2},
      {"stereo at 48 kHz", "dvd.ogg", Ogg(48000, 2, Tone(1.2, 48000, 2, 440)), true, 1.2},
      {"mono at 22.05 kHz", "mono.ogg", Ogg(22050, 1, Tone(0.7, 22050, 1, 440)), true, 0.7},
      {"8-bit mono WAV at 11,025 Hz", "old.wav", WriteWav(11025, 1, 8, Bytes(11025, 0xC0)), true, 1.0},
      {"ADPCM WAV", "adpcm.wav",
       WriteRiff("WAVE", {{"fmt ", WavFormat(2, 2, 22050, 4, [] {
                             Bytes e = {32, 0};
                             e.resize(34, 7);
                             return e;
                           }())},
                          {"data", Bytes(20000, 0x5A)}}),
       false, 0},
      {"24-bit WAV", "deep.wav", WriteWav(44100, 2, 24, Bytes(44100 * 6, 0x11)), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.name, c.file);
    Out().ClearCaptured();
    const size_t boxes = Logged("box").size();
    EXPECT_EQ(Play(0, c.name), c.plays ? 1 : 0);
    Advance(44100 * 3);
    if (c.plays) {
      const size_t sounding = size_t(c.seconds * 44100);
      EXPECT_FALSE(Silent(0, sounding / 2));
      EXPECT_TRUE(Silent(sounding + 8, 44100 * 2));
      EXPECT_EQ(Ends(), std::vector<int>{0});
      g_SoundPlayer.Stop(0);
    } else {
      ASSERT_EQ(Logged("box").size(), boxes + 1);
      EXPECT_EQ(Logged("box").back(),
                "デバッグ\t指定サウンドファイル：" + m_dir.string() + "\\" + c.name + " は不正なファイルです。\tok");
      EXPECT_FALSE(g_SoundPlayer.Busy(0));
      EXPECT_TRUE(Silent(0, 44100 * 3));
    }
  }
  // After another format the channel's own plays sample for sample again.
  const auto own = Tone(0.5, 44100, 2);
  Put("own.wav", WriteWav(44100, 2, 16, Pcm16(own)));
  Out().ClearCaptured();
  ASSERT_EQ(Play(0, "own.wav"), 1);
  Advance(44100);
  for (size_t f = 0; f < own.size() / 2; f += 97) EXPECT_EQ(L(f), own[f * 2]) << f;
}

TEST_F(OddFilesTest, BrokenWavFilesOpenOnlyWhenTheirChunksHoldWhatTheyNeed) {
  const Bytes pcm = Pcm16(Tone(0.5, 44100, 2));
  Bytes fmt14 = WavFormat(1, 2, 44100, 16);
  fmt14.resize(14);
  Bytes riff_lies = WriteWav(44100, 2, 16, pcm);
  riff_lies[4] = riff_lies[5] = riff_lies[6] = 0xFF;  // a RIFF size far past the file
  Bytes data_lies = WriteWav(44100, 2, 16, pcm);
  data_lies[40] = data_lies[41] = 0xFF;  // a data size past the file
  struct Case {
    const char* what;
    Bytes file;
    bool plays;
  } cases[] = {
      {"a fmt of 14 bytes", WriteRiff("WAVE", {{"fmt ", fmt14}, {"data", pcm}}), false},
      {"not WAVE", WriteRiff("WAVX", {{"fmt ", WavFormat(1, 2, 44100, 16)}, {"data", pcm}}), false},
      {"no data chunk", WriteRiff("WAVE", {{"fmt ", WavFormat(1, 2, 44100, 16)}}), false},
      {"a few bytes", Bytes{'R', 'I', 'F', 'F', 4, 0}, false},
      {"LIST first, an odd chunk before data",
       WriteRiff("WAVE", {{"LIST", Bytes(9, 'x')}, {"fmt ", WavFormat(1, 2, 44100, 16)}, {"junk", Bytes(3, 1)}, {"data", pcm}}),
       true},
      {"data before fmt", WriteRiff("WAVE", {{"data", pcm}, {"fmt ", WavFormat(1, 2, 44100, 16)}}), true},
      {"sizes past the file", riff_lies, true},
      {"a data size past the file", data_lies, true},
      {"no samples", WriteWav(44100, 2, 16, {}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("odd.wav", c.file);
    Out().ClearCaptured();
    EXPECT_EQ(Play(0, "odd.wav"), c.plays ? 1 : 0);
    Advance(44100 * 3);
    if (c.plays) {
      EXPECT_EQ(Ends(), std::vector<int>{0});
      EXPECT_TRUE(Silent(22050 + 8, 44100));
      g_SoundPlayer.Stop(0);
    } else {
      EXPECT_FALSE(g_SoundPlayer.Busy(0));
    }
  }
}

TEST_F(OddFilesTest, CutAndDamagedOggStreamsPlayWhatTheyHoldAndEnd) {
  // Long enough for many pages, so that the cut leaves some whole ones.
  const Bytes ogg = Ogg(44100, 2, Tone(6.0, 44100, 2, 500));
  Bytes damaged = ogg;
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 400; ++i) damaged[i] = uint8_t(i * 37);
  struct Case {
    const char* what;
    Bytes file;
    int repeat;
  } cases[] = {
      {"cut in half", Cut(ogg, ogg.size() / 2), 0},
      {"cut in half, repeating", Cut(ogg, ogg.size() / 2), 2},
      {"damaged in the middle", damaged, 0},
      {"damaged, repeating", damaged, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("cut.ogg", c.file);
    g_nBgmMode = c.repeat;
    Out().ClearCaptured();
    ASSERT_EQ(Play(0, "cut.ogg"), 1);
    Advance(44100 * 9);
    EXPECT_FALSE(Silent(0, 44100));
    if (c.repeat == 0) EXPECT_EQ(Ends(), std::vector<int>{0});
    else EXPECT_TRUE(Ends().empty());
    g_SoundPlayer.Stop(0);
    g_nBgmMode = 0;
  }
  // Only the first bytes of a stream: nothing to open, the box says so.
  Put("stub.ogg", Cut(ogg, 30));
  EXPECT_EQ(Play(0, "stub.ogg"), 0);
  EXPECT_EQ(Logged("box").back(), "エラー\tPCMデータのオープンに失敗しました。\tok");
}

TEST_F(OddFilesTest, NamesLongerThanAChannelHoldsAreCutAfterAWarning) {
  const std::string longname(40, 'n');
  Put("se/" + std::string(27, 'n') + ".wav", WriteWav(22050, 2, 16, Pcm16(Tone(0.2, 22050, 2))));
  EXPECT_EQ(PlaySoundFile(0, longname, "se", 0), 1);
  EXPECT_EQ(Logged("box").back(), "QOR\tファイル名の指定が長すぎます\\n「 " + longname + " 」\tok");
  EXPECT_EQ(Logged("sound").back(), "3\tplay\t" + std::string(27, 'n') + ".wav");
  EXPECT_EQ(g_szSeName, std::string(27, 'n') + ".wav");
  // With an extension the cut is at 31 bytes, never inside a two-byte character.
  const std::string sjis = std::string(30, 'w') + "\x82\xA0" + ".wav";
  EXPECT_EQ(PlaySoundFile(1, sjis, "bgm", 0), 1);  // nothing of that name anywhere
  EXPECT_EQ(Logged("box").back().find("QOR\tファイル名の指定が長すぎます"), 0u);
  // A loose file whose name is longer than the channel's field plays under its last bytes.
  const std::string file = std::string(50, 'f') + ".wav";
  Put(file, WriteWav(44100, 2, 16, Pcm16(Tone(0.2, 44100, 2))));
  ASSERT_EQ(Play(0, file), 1);
  EXPECT_EQ(Logged("sound").back(), "0\tplay\t" + std::string(32, 'f') + ".wav");
  Advance(44100 * 2);
  auto ends = Ends();
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (std::vector<int>{0, 3}));
}
