// The gallery lists as read: groups from runs of group numbers, a scene per row, and the damaged
// lists that are refused (never read past their data).
#include <gtest/gtest.h>

#include "screens/album_list.h"
#include "tools/writers/album_writer.h"

namespace {

TEST(AlbumList, RunsOfGroupNumbersMakeTheGroups) {
  const Bytes data = WriteAlbumList({{"ev01a", 5}, {"ev01b", 5}, {"ev02", 7}, {"ev03a", 5}, {"ev03b", 5}});
  AlbumList list;
  ASSERT_TRUE(ParseAlbumList(std::vector<uint8_t>(data.begin(), data.end()), AlbumKind::kCg, &list));
  ASSERT_EQ(list.items.size(), 3u);
  // Equal numbers apart are two groups.
  EXPECT_EQ(list.items[0].first, 0);
  EXPECT_EQ(list.items[0].rows, 2);
  EXPECT_EQ(list.items[1].first, 2);
  EXPECT_EQ(list.items[1].rows, 1);
  EXPECT_EQ(list.items[2].first, 3);
  EXPECT_EQ(list.items[2].rows, 2);
  EXPECT_STREQ(list.rows[4].name, "ev03b");
  // A smaller group count shows only the first groups.
  const Bytes fewer = WriteAlbumList({{"a", 1}, {"b", 2}, {"c", 3}}, std::nullopt, 2);
  ASSERT_TRUE(ParseAlbumList(std::vector<uint8_t>(fewer.begin(), fewer.end()), AlbumKind::kCg, &list));
  EXPECT_EQ(list.items.size(), 2u);
}

TEST(AlbumList, AScenePerRowByTheLastCount) {
  // The scene reader takes only the last int32; the row count before it is not read.
  const Bytes data = WriteAlbumList({{"h01", 0, 10}, {"h02", 0, 11}, {"h03", 0, 12}}, 99, 2);
  AlbumList list;
  ASSERT_TRUE(ParseAlbumList(std::vector<uint8_t>(data.begin(), data.end()), AlbumKind::kScene, &list));
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1].first, 1);
  EXPECT_EQ(list.rows[1].value, 11);
}

TEST(AlbumList, DamagedListsAreRefused) {
  const std::vector<AlbumRowSpec> three = {{"a", 1}, {"b", 1}, {"c", 2}};
  Bytes unended = WriteAlbumList(three);
  for (size_t i = 48; i < 48 + 32; ++i) unended[i] = 'x';  // row 1's name fills its field
  Bytes cut = WriteAlbumList(three);
  cut.erase(cut.begin(), cut.begin() + 48);  // a row short: the counts run past the data
  struct Case {
    const char* name;
    Bytes data;
    AlbumKind kind;
  } cases[] = {
      {"empty", {}, AlbumKind::kCg},
      {"seven bytes", Bytes(7, 0), AlbumKind::kCg},
      {"rows past the data", WriteAlbumList(three, 4), AlbumKind::kCg},
      {"a huge row count", WriteAlbumList(three, 0x7FFFFFFF), AlbumKind::kCg},
      {"a negative row count", WriteAlbumList(three, -5, 2), AlbumKind::kCg},
      {"more groups than runs", WriteAlbumList(three, std::nullopt, 3), AlbumKind::kCg},
      {"a negative group count", WriteAlbumList(three, std::nullopt, -1), AlbumKind::kCg},
      {"a row short", cut, AlbumKind::kCg},
      {"a name without its end", unended, AlbumKind::kCg},
      {"scenes past the data", WriteAlbumList(three, 3, 4), AlbumKind::kScene},
      {"a negative scene count", WriteAlbumList(three, 3, -2), AlbumKind::kScene},
      {"a scene name without its end", unended, AlbumKind::kScene},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlbumList list;
    list.items.push_back({0, 1});
    EXPECT_FALSE(ParseAlbumList(std::vector<uint8_t>(c.data.begin(), c.data.end()), c.kind, &list));
    EXPECT_EQ(list.items.size(), 1u);  // nothing read
  }
}

}  // namespace
