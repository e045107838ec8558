// Sounds asked for by kind and name: which channel and file a request takes, the switches, the
// remembered names and modes, the search order, effects while skipping, the waited effect, the
// voices' speakers, and what an end message does.
#include "tests/sound/sound_fixture.h"

namespace {

using RequestTest = SoundTest;
using qor_test::Tone;

// The defaults, 22.05 kHz stereo, are what the effects here use; music passes 44100, and voices
// 44100 with one channel. No pitch is given to Tone, so the samples are its counting ramp.
Bytes Wav(double s, uint32_t rate = 22050, uint16_t ch = 2) { return WriteWav(rate, ch, 16, Pcm16(Tone(s, rate, ch))); }

}  // namespace

// For music and ambience, type 0 leaves mode 2 and the other types tried leave 1. Effects keep
// types 0, 2 and 7 as modes 1, 2 and 0; their type 1, the waited effect, has a test of its own
// below.
TEST_F(RequestTest, EachKindTakesItsChannelModeAndFolder) {
  Put("bgm/m.wav", Wav(0.5, 44100));
  Put("se/e.wav", Wav(0.5));
  Put("cv/v.wav", Wav(0.5, 44100, 1));
  struct Case {
    int32_t type;
    const char* name;
    const char* kind;
    // Effects count their channels from 3, with the slot held to 0..15: 4 gives channel 7, 20
    // gives 3 + 15 = 18, and -3 gives 3.
    int32_t slot;
    int channel;              // -1: nothing plays
    int32_t bgm, env, se;     // the modes after
    const char* remembered;   // the name the kind keeps
  } cases[] = {
      {0, "m", "bgm", 0, 0, 2, 0, 0, "m.wav"},    {1, "m.wav", "BGM", 0, 0, 1, 0, 0, "m.wav"},
      {0, "e", "env", 0, 1, 0, 2, 0, "e.wav"},    {5, "e", "Env", 0, 1, 0, 1, 0, "e.wav"},
      {0, "e", "se", 20, 18, 0, 0, 1, "e.wav"},   {2, "e", "se", -3, 3, 0, 0, 2, "e.wav"},
      {7, "e", "se", 4, 7, 0, 0, 0, "e.wav"},     {0, "v", "cv", 0, 2, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.name << " type " << c.type);
    // Cleared for each row, so a mode or name left by the row before cannot pass for the work of
    // this request.
    g_nBgmMode = g_nEnvMode = g_nSeMode = 0;
    g_szBgmName.clear();
    g_szEnvName.clear();
    g_szSeName.clear();
    EXPECT_EQ(PlaySoundFile(c.type, c.name, c.kind, c.slot), 1);
    // The names are one letter long, so the first letter plus ".wav" is the file expected for both
    // "m" and "m.wav".
    EXPECT_EQ(qor_test::Started(Logged("sound")).back(), std::to_string(c.channel) + " " + std::string(c.name).substr(0, 1) + ".wav");
    EXPECT_EQ(g_nBgmMode, c.bgm);
    EXPECT_EQ(g_nEnvMode, c.env);
    EXPECT_EQ(g_nSeMode, c.se);
    const std::string& kept = c.channel == 0 ? g_szBgmName : c.channel == 1 ? g_szEnvName : g_szSeName;
    // Voices keep no name in these three strings, and for channel 2 the choice above falls through
    // to the effect's name.
    if (c.channel != 2) {
      EXPECT_EQ(kept, c.remembered);
    }
    g_SoundPlayer.Stop(c.channel);
  }
  EXPECT_EQ(PlaySoundFile(0, "m", "voice", 0), 0);
  EXPECT_EQ(Logged("box").back(), "デバッグ\tサウンドのディレクトリ指定が間違っています。\tok");
}

TEST_F(RequestTest, ASwitchedOffKindPlaysNothingButMusicAndAmbienceAreRemembered) {
  Put("bgm/m.wav", Wav(0.5, 44100));
  Put("se/e.wav", Wav(0.5));
  Put("cv/v.wav", Wav(0.5, 44100, 1));
  g_bBgmOn = g_bSeOn = g_bVoiceOn = 0;
  EXPECT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  // The name stays as asked, without the ".wav" it gains when a file is found and played.
  EXPECT_EQ(g_szBgmName, "m");
  EXPECT_EQ(g_nBgmMode, 2);
  EXPECT_EQ(PlaySoundFile(0, "e", "env", 0), 1);
  EXPECT_EQ(g_szEnvName, "e");
  EXPECT_EQ(PlaySoundFile(0, "e", "se", 0), 1);
  EXPECT_EQ(g_szSeName, "");
  EXPECT_EQ(PlaySoundFile(0, "v", "cv", 0), 1);
  EXPECT_TRUE(Logged("sound").empty());
  EXPECT_TRUE(Logged("box").empty());
}

TEST_F(RequestTest, LooseOggThenLooseWavThenTheArchiveThenABox) {
  CArc* se = Archive("SE.VKP", {{"both.ogg", Ogg(22050, 2, Tone(0.3, 22050, 2, 300))},
                                {"both.wav", Wav(0.3)},
                                {"arc.wav", Wav(0.3)},
                                {"arcogg.ogg", Ogg(22050, 2, Tone(0.3, 22050, 2, 300))},
                                {"arcogg.wav", Wav(0.3)}});
  // Archive only opens the file; this pointer is what makes requests search it. TearDown clears it
  // before the archives are destroyed.
  g_pArcSe = se;
  Put("se/loose.ogg", Ogg(22050, 2, Tone(0.3, 22050, 2, 300)));
  Put("se/loose.wav", Wav(0.3));
  Put("se/wavonly.wav", Wav(0.3));
  Put("se/both.wav", Wav(0.3));
  // "both" exists as an Ogg in the archive and as a loose WAV, and the loose one wins although Ogg
  // comes first within each place. "LOOSE" finds loose.ogg but is logged and remembered in the
  // case it was asked for.
  struct Case {
    const char* name;
    const char* plays;  // null: nothing
    bool from_archive;
  } cases[] = {
      {"loose", "loose.ogg", false},   {"wavonly", "wavonly.wav", false}, {"both", "both.wav", false},
      {"arcogg", "arcogg.ogg", true},  {"arc", "arc.wav", true},           {"LOOSE", "LOOSE.ogg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PlaySoundFile(0, c.name, "se", 0), 1);
    EXPECT_EQ(qor_test::Started(Logged("sound")).back(), std::string("3 ") + c.plays);
    EXPECT_EQ(g_SoundPlayer.m_aChannel[3].m_pArc, c.from_archive ? se : nullptr);
    EXPECT_EQ(g_szSeName, c.plays);
  }
  // Found nowhere: the box names the sound as it was asked for.
  EXPECT_EQ(PlaySoundFile(0, "none", "se", 0), 0);
  EXPECT_EQ(Logged("box").back(), "警告\t「 none 」　サウンドファイルオープンに失敗しました。\tok");
  // Without the kind's archive, a sound that is not loose is quietly not played.
  g_pArcSe = nullptr;
  const size_t boxes = Logged("box").size();
  EXPECT_EQ(PlaySoundFile(0, "arc", "se", 0), 1);
  EXPECT_EQ(Logged("box").size(), boxes);
  // The ambient sound looks in the effects' folder and archive.
  g_pArcSe = se;
  EXPECT_EQ(PlaySoundFile(1, "arc", "env", 0), 1);
  EXPECT_EQ(qor_test::Started(Logged("sound")).back(), "1 arc.wav");
  EXPECT_EQ(PlaySoundFile(1, "loose", "env", 0), 1);
  EXPECT_EQ(qor_test::Started(Logged("sound")).back(), "1 loose.ogg");
  // The request for "arc" left the archive on this channel, so null shows that a loose file takes
  // it off again.
  EXPECT_EQ(g_SoundPlayer.m_aChannel[1].m_pArc, nullptr);
}

TEST_F(RequestTest, EffectsDoNotStartWhileSkippingButAreRemembered) {
  CArc* se = Archive("SE.VKP", {{"hit.wav", Wav(0.3)}});
  g_pArcSe = se;
  Put("se/step.wav", Wav(0.3));
  g_nMsgMode = MSG_SKIP;
  // One is in the archive and the other is loose. Both are still looked up while skipping, which
  // is why the remembered names carry the extension.
  for (const char* name : {"hit", "step"}) {
    EXPECT_EQ(PlaySoundFile(0, name, "se", 2), 1);
    EXPECT_EQ(g_szSeName, std::string(name) + ".wav");
  }
  EXPECT_TRUE(Logged("sound").empty());
  // Music and voices are not effects.
  Put("bgm/m.wav", Wav(0.3, 44100));
  EXPECT_EQ(PlaySoundFile(1, "m", "bgm", 0), 1);
  EXPECT_EQ(qor_test::Started(Logged("sound")), std::vector<std::string>{"0 m.wav"});
}

TEST_F(RequestTest, AWaitedEffectStopsTheOthersAndTheScriptWaitsForItsEnd) {
  Put("se/a.wav", Wav(2.0));
  Put("se/w.wav", Wav(0.3));
  ASSERT_EQ(PlaySoundFile(0, "a", "se", 5), 1);
  ASSERT_EQ(PlaySoundFile(0, "a", "se", 9), 1);
  // Slot 7 would give channel 10, but a waited effect takes channel 3 whatever its slot. Slots 5
  // and 9 above became channels 8 and 12, the two that must fall silent.
  ASSERT_EQ(PlaySoundFile(1, "w", "se", 7), 1);
  EXPECT_FALSE(g_SoundPlayer.Busy(8));
  EXPECT_FALSE(g_SoundPlayer.Busy(12));
  EXPECT_TRUE(g_SoundPlayer.Busy(3));
  EXPECT_EQ(g_nSeMode, 3);
  EXPECT_EQ(g_nPendState, PND_EFFECT);
  Advance(44100);
  // Ends takes the messages off the queue without handling them, so the test has to pass each one
  // to OnSoundEnd itself.
  ASSERT_EQ(Ends(), std::vector<int>{3});
  OnSoundEnd(3);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_FALSE(g_SoundPlayer.Busy(3));
  // An end while the backlog is open leaves the backlog's state.
  ASSERT_EQ(PlaySoundFile(1, "w", "se", 0), 1);
  g_nPendState = PND_LOG;
  Advance(44100);
  for (int ch : Ends()) OnSoundEnd(uintptr_t(ch));
  EXPECT_EQ(g_nPendState, PND_LOG);
  // Stopping a waited effect ends the wait too.
  g_nPendState = 0;
  ASSERT_EQ(PlaySoundFile(1, "w", "se", 0), 1);
  // No time has passed since the start and no end message is handled, so it is the stop itself
  // that clears the wait.
  StopSoundChannel(3);
  EXPECT_EQ(g_nPendState, 0u);
}

TEST_F(RequestTest, AnEndMessageRepeatsOnlyTheSoundItWasPostedFor) {
  Put("bgm/m.wav", Wav(0.3, 44100));
  ASSERT_EQ(PlaySoundFile(1, "m", "bgm", 0), 1);
  Advance(44100);
  // Type 1 set mode 1, play once. The message is held back here so that the mode can change
  // between its posting and its handling.
  ASSERT_EQ(Ends(), std::vector<int>{0});
  // Switched to repeat meanwhile (as the music room does): the end plays it again.
  g_nBgmMode = 2;
  OnSoundEnd(0);
  EXPECT_EQ(Logged("sound"), (std::vector<std::string>{"0\tplay\tm.wav", "0\tend\tm.wav", "0\tplay\tm.wav"}));
  // A message handled after its sound was stopped and another started repeats nothing.
  g_nBgmMode = 1;
  g_SoundPlayer.Stop(0);
  ASSERT_EQ(PlaySoundFile(1, "m", "bgm", 0), 1);
  Advance(44100);
  ASSERT_EQ(Ends(), std::vector<int>{0});
  g_SoundPlayer.Stop(0);
  g_nBgmMode = 2;
  // The channel is busy with the same name and the mode allows repeating, so neither can give the
  // old message away. Only its belonging to an earlier start can keep OnSoundEnd from playing
  // again.
  ASSERT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  const size_t lines = Logged("sound").size();
  OnSoundEnd(0);
  EXPECT_EQ(Logged("sound").size(), lines);
  EXPECT_TRUE(g_SoundPlayer.Busy(0));
}

// Mask bit 1 lets the first speaker group through and bit 2 the second: "ga0001" is skipped with
// mask 2 and "aa0001" with mask 1. A name of neither group, "xx0001", plays even with mask 0, as
// speaker 127.
TEST_F(RequestTest, VoicesFollowTheirSpeakersSwitchesAndLevels) {
  for (const char* v : {"ga0001", "aa0001", "VAA0123", "hb01", "xx0001"}) Put(std::string("cv/") + v + ".wav", Wav(0.3, 44100, 1));
  g_nVoiceVolume = 20;
  // Speaker 1 is the one "VAA0123" names. Its level of 60 is not the plain sum 20 + 50; it fits 20
  // plus half of the remaining 80.
  g_anSpeakerVolume[1] = 50;
  struct Case {
    const char* name;
    int32_t mask;
    int32_t speaker;  // -1: skipped before the speaker is known
    bool plays;
    int32_t level;
  } cases[] = {
      {"ga0001", 2, -1, false, 0},  {"ga0001", 1, 4, true, 20},     {"aa0001", 1, -1, false, 0},
      {"VAA0123", 3, 1, true, 60},  {"hb01", 3, 6, true, 20},        {"xx0001", 0, 127, true, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_nVoiceGroupMask = c.mask;
    g_nVoiceSpeaker = -1;
    // Voices are not stopped between rows and the log keeps growing, so each row compares with the
    // count just before its own request.
    const size_t started = qor_test::Started(Logged("sound")).size();
    EXPECT_EQ(PlaySoundFile(0, c.name, "cv", 0), 1);
    EXPECT_EQ(g_nVoiceSpeaker, c.speaker);
    EXPECT_EQ(qor_test::Started(Logged("sound")).size(), started + (c.plays ? 1 : 0));
    if (c.plays) {
      EXPECT_EQ(g_SoundPlayer.m_aChannel[2].m_nLevel, c.level);
    }
  }
  EXPECT_TRUE(Logged("box").empty());
  // A speaker switched off is not heard.
  g_nVoiceGroupMask = 3;
  g_abSpeakerVoiceOn[6] = 0;
  // The last voice of the table still holds channel 2, as no time has passed; without this stop
  // Busy would report that one.
  g_SoundPlayer.Stop(2);
  EXPECT_EQ(PlaySoundFile(0, "hb01", "cv", 0), 1);
  EXPECT_FALSE(g_SoundPlayer.Busy(2));
}

TEST_F(RequestTest, MusicLoopsFromItsStartByTheTable) {
  struct Case {
    const char* name;
    int found;
  } cases[] = {{"bgm01.ogg", 1}, {"BGM14", 1}, {"bgm15.ogg", 0}, {"bg", 0}, {"xbgm01", 0}};
  for (const Case& c : cases) {
    // Neither result can be 7, so a value left unwritten shows, also for names not found, where
    // both must become 0xFFFFFFFF. A found name gets start 0 and the same end.
    uint32_t start = 7, end = 7;
    EXPECT_EQ(FindBgmLoop(c.name, &start, &end), c.found) << c.name;
    EXPECT_EQ(start, c.found ? 0u : 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(end, 0xFFFFFFFFu) << c.name;
  }
}
