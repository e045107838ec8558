// Several channels streaming different members of one archive at the same time: each gets its
// own member's data, however the threads' reads interleave.
#include "tests/sound/sound_fixture.h"

namespace {
using StreamsTest = SoundTest;
using qor_test::Tone;
}  // namespace

TEST_F(StreamsTest, FiveChannelsStreamTheirOwnMembersOfOneArchiveAtOnce) {
  // The ambient channel and four effect slots, every one decoding at each notification together.
  const int channels[] = {1, 3, 4, 5, 6};
  std::vector<VkpMember> members;
  std::vector<std::vector<int16_t>> oracle;
  for (int i = 0; i < 5; ++i) {
    const Bytes ogg = Ogg(22050, 2, Tone(1.3 + 0.1 * i, 22050, 2, 300 + 170 * i, 5000));
    oracle.push_back(Decode(ogg));
    members.push_back({"se" + std::to_string(i) + ".ogg", ogg});
  }
  CArc* arc = Archive("SE.VKP", members);
  size_t longest = 0;
  for (const auto& o : oracle) longest = std::max(longest, o.size() / 2);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Out().ClearCaptured();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Play(channels[i], members[size_t(i)].name, arc), 1);
    Advance(44100 * 2 + 1);
    // The sum of the five decodes, at every output frame that is a source frame.
    int bad = 0;
    for (size_t k = 0; k < longest && bad < 3; ++k) {
      int32_t l = 0, r = 0;
      for (const auto& o : oracle) {
        if (k * 2 + 1 < o.size()) {
          l += o[k * 2];
          r += o[k * 2 + 1];
        }
      }
      if (L(2 * k) != l || R(2 * k) != r) {
        ADD_FAILURE() << "source frame " << k << ": " << L(2 * k) << "," << R(2 * k) << " instead of " << l << "," << r;
        ++bad;
      }
    }
    auto ends = Ends();
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<int>{1, 3, 4, 5, 6}));
    for (int ch : channels) OnSoundEnd(uintptr_t(ch));
  }
}
