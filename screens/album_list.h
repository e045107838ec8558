// The gallery lists "cglist%02d.dat" and "hmlist%02d.dat": rows of 48 bytes, then the row count
// and the group count (int32, little-endian). A CG list groups consecutive rows of one group
// number into one thumbnail; a scene list shows each row as one thumbnail and gives only its last
// int32, the scene count. A list is found loose in the program folder, else in the SCR archive.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

struct AlbumEntry {
  char name[32];     // the unlocking global variable (and in the CG list the picture's name)
  int32_t unlocked;  // 0 in the file; 1 in memory once found unlocked
  int32_t group;     // CG list: rows with equal numbers in a run form one group
  int32_t reserved;
  int32_t value;  // scene list: the scene number handed to the script
};
static_assert(sizeof(AlbumEntry) == 48, "a list row is 48 bytes");

// One thumbnail: its first row and how many rows it has.
struct AlbumItem {
  int32_t first = 0;
  int32_t rows = 0;
};

enum class AlbumKind { kCg, kScene };

struct AlbumList {
  std::vector<AlbumEntry> rows;
  std::vector<AlbumItem> items;  // the groups, or one per scene
};

// Checks and reads a list: at least the two counts, every row the counts name inside the data,
// every name ended within its 32 bytes, and (CG) a group count no larger than the runs of group
// numbers. False for a damaged list, with nothing read.
bool ParseAlbumList(const std::vector<uint8_t>& data, AlbumKind kind, AlbumList* list);

// The list file's name for a category: "cglist00.dat" ... or "hmlist00.dat" ....
std::string AlbumListName(AlbumKind kind, int category);
// The list is there, loose or in the SCR archive.
bool AlbumListExists(AlbumKind kind, int category);
// Reads and checks the category's list; a list that is missing or damaged shows the box of the
// list kind ("cglist.datのファイルデータ取得に失敗しました。" or its scene twin) and answers false.
bool LoadAlbumList(AlbumKind kind, int category, HWND owner, AlbumList* list);
