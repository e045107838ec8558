// Who speaks and how the mouths move: the speaker prefixes, the .cog timing that makes a mouth
// rest or move, which sprites a voice marks, and the marks a voice's stop takes away.
#include "scene/sprite.h"
#include "sound/chara_check.h"
#include "tests/sound/sound_fixture.h"

namespace {

using LipSyncTest = SoundTest;
using qor_test::VoiceWav;

// A shown kind-2 sprite whose groups have these sequence kinds (2: lip sync).
std::unique_ptr<CSprite> Face(const std::string& name, std::vector<uint8_t> kinds, int8_t kind = 2) {
  auto s = std::make_unique<CSprite>();
  s->m_szName = name;
  s->m_cKind = kind;
  for (uint8_t k : kinds) s->m_Seq.insert(s->m_Seq.end(), {0, k, 1, 0, 0, 0});
  s->m_wGroups = uint16_t(kinds.size());
  s->m_GroupRecs.resize(kinds.size());
  return s;
}

int32_t Running(const CSprite& s, size_t g) { return s.m_GroupRecs[g].m_bRunning; }

Bytes Cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

}  // namespace

TEST(Speakers, APrefixNamesTheSpeakerWithoutRegardToCase) {
  struct Case {
    const char* name;
    int group;  // 1, 2 or 0 for none
    uint32_t row;
  } cases[] = {{"ga0001", 1, 0}, {"GA", 1, 0},      {"hg12", 1, 7},  {"VAA0123", 2, 1}, {"aa01", 2, 0},
               {"db1", 2, 3},    {"hz001", 0, 0},   {"g", 0, 0},     {"", 0, 0}};
  for (const Case& c : cases) {
    uint32_t r1 = 1, r2 = 1;
    const int g1 = FindSpeakerGroup1(c.name, &r1), g2 = FindSpeakerGroup2(c.name, &r2);
    EXPECT_EQ(g1, c.group == 1) << c.name;
    EXPECT_EQ(g1 ? r1 : 0xFFFFu, c.group == 1 ? c.row : 0xFFFFu) << c.name;
    if (c.group == 2) {
      EXPECT_EQ(g2, 1) << c.name;
      EXPECT_EQ(r2, c.row) << c.name;
    }
    if (c.group == 0) {
      EXPECT_EQ(g2, 0) << c.name;
      EXPECT_EQ(r2, 0xFFFFu) << c.name;
    }
  }
}

TEST(CogTiming, TheMouthRestsInsideEachIntervalAndAfterTheTable) {
  CCharaCheck cc;
  cc.m_LipData = WriteCog(0, {{100, 200}, {300, 400}});
  struct Case {
    uint32_t e;
    bool rests;
  } cases[] = {{50, false}, {100, false}, {150, true}, {250, false}, {350, true}, {400, false}, {401, true}};
  for (const Case& c : cases) EXPECT_EQ(cc.Rests(c.e), c.rests) << c.e;

  struct File {
    const char* what;
    Bytes cog;
    uint32_t e;
    bool rests;
  } files[] = {
      {"empty table, end 0, at 0", WriteCog(0, {}), 0, false},
      {"empty table, end 0, at 1", WriteCog(0, {}), 1, true},
      {"empty table, end 500, at 499", WriteCog(500, {}), 499, false},
      {"empty table, end 500, at 501", WriteCog(500, {}), 501, true},
      {"16 pairs and no marker", WriteCog(0, std::vector<std::pair<uint32_t, uint32_t>>(16, {1, 2}), false), 5000, false},
      {"cut after the first pair, inside it", Cut(WriteCog(0, {{100, 200}, {300, 400}}), 28), 150, true},
      {"cut after the first pair, later", Cut(WriteCog(0, {{100, 200}, {300, 400}}), 28), 1000, false},
      {"cut in the first pair", Cut(WriteCog(0, {{100, 200}}), 24), 150, false},
      {"ten bytes", Bytes(10, 0xFF), 150, false},
      {"nothing loaded", {}, 150, false},
  };
  for (const File& f : files) {
    cc.m_LipData = f.cog;
    EXPECT_EQ(cc.Rests(f.e), f.rests) << f.what;
  }
}

TEST_F(LipSyncTest, AVoiceOfTheFamilyMarksTheMouthsOfItsCharactersAndItsStopClearsThem) {
  g_ppSprite.clear();
  g_ppSprite.push_back(Face("bg", {0}, 24));
  g_ppSprite.push_back(Face("T1a_body", {0, 2, 1, 2}));
  g_ppSprite.push_back(Face("T12_body", {0, 2}));
  g_ppSprite.push_back(Face("t1b", {2}));
  g_ppSprite.push_back(Face("T1c", {2}, 1));
  g_ppSprite.push_back(Face("", {2}));  // not shown
  CSprite& a = *g_ppSprite[1];
  CSprite& digit = *g_ppSprite[2];
  CSprite& lower = *g_ppSprite[3];
  CSprite& kind1 = *g_ppSprite[4];
  CSprite& hidden = *g_ppSprite[5];
  CCharaCheck cc;
  g_App.m_pCharaCheck = &cc;

  // The voice's timing comes from the voice archive when it is open.
  Archive("CV.VKP", {{"mwd0001.wav", VoiceWav(0.3)}, {"mwd0001.cog", WriteCog(0, {{10, 20}})}});
  s_qor->m_arcCv.Open((m_dir / "CV.VKP").c_str(), 0);
  s_qor->m_arcCv.Close();
  plat::sleep_ms(5);
  ASSERT_EQ(PlaySoundFile(0, "mwd0001", "cv", 0), 1);
  EXPECT_EQ(cc.m_LipData, WriteCog(0, {{10, 20}}));
  EXPECT_EQ(cc.m_dwStart, plat::time_ms());
  EXPECT_EQ(Running(a, 1) + Running(a, 3), 2);
  EXPECT_EQ(Running(a, 2), 0);  // a blinking group is not a mouth
  EXPECT_EQ(Running(digit, 1), 0);
  EXPECT_EQ(Running(lower, 0), 1);
  EXPECT_EQ(Running(kind1, 0), 0);
  EXPECT_EQ(Running(hidden, 0), 0);
  // The voice ends: its stop clears every mark.
  Advance(44100 * 2);
  ASSERT_EQ(Ends(), std::vector<int>{2});
  OnSoundEnd(2);
  EXPECT_EQ(Running(a, 1) + Running(a, 3) + Running(lower, 0), 0);
  EXPECT_EQ(g_pArcCv.load(), nullptr);  // the voice's thread closed its archive

  // A voice stopped by a click also clears them; one outside the family marks nothing, and
  // while the backlog is open nothing is marked.
  ASSERT_EQ(PlaySoundFile(0, "mwd0001", "cv", 0), 1);
  EXPECT_EQ(Running(a, 1), 1);
  StopSoundChannel(2);
  EXPECT_EQ(Running(a, 1), 0);
  Archive("CV2.VKP", {{"xx01.wav", VoiceWav(0.3)}, {"xx01.cog", WriteCog(0, {})}});
  s_qor->m_arcCv.Open((m_dir / "CV2.VKP").c_str(), 0);
  s_qor->m_arcCv.Close();
  ASSERT_EQ(PlaySoundFile(0, "xx01", "cv", 0), 1);
  EXPECT_EQ(Running(a, 1), 0);
  EXPECT_EQ(cc.m_LipData, WriteCog(0, {}));
  g_nPendState = PND_LOG;
  s_qor->m_arcCv.Open((m_dir / "CV.VKP").c_str(), 0);
  s_qor->m_arcCv.Close();
  g_SoundPlayer.Stop(2);
  ASSERT_EQ(PlaySoundFile(0, "mwd0001", "cv", 0), 1);
  EXPECT_EQ(Running(a, 1), 0);
  g_nPendState = 0;
  g_App.m_pCharaCheck = nullptr;
  g_ppSprite.clear();
}
