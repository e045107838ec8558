// Files of the game folder and the save folder. Engine paths use '\' as the original did (only at
// a single-byte position: a Shift-JIS trail byte 0x5C is part of its character); every component
// is matched without regard to ASCII case, in its CP932 or its UTF-8 spelling, and names that
// would leave the folder they are looked up in are refused. A path in the program folder whose
// real place (links followed) is outside it is taken as missing by every call below except
// resolve_path and host_path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The folder the game runs from (the original's program folder), without a trailing separator.
const std::string& program_dir();
void set_program_dir(std::string dir);

// True when a relative engine name is safe to look up: not absolute, no drive letter, no "..".
bool is_safe_relative_name(std::string_view name);

// Resolves an engine path ('\' or '/' separators) to an existing file or folder on disk,
// matching each component case-insensitively. A name relative to the program folder is
// resolved under it. nullopt when it does not exist or is refused.
std::optional<std::string> resolve_path(std::string_view engine_path);
// The real place of an existing file or folder; for a path in the program folder only when that
// place lies inside the folder.
std::optional<std::string> resolve_inside(std::string_view engine_path);
// The path a new file would take: existing components resolved, the rest as given.
std::string host_path(std::string_view engine_path);
// Forgets cached folder listings (after the program itself created files).
void invalidate_path_cache();

bool file_exists(std::string_view engine_path);
bool dir_exists(std::string_view engine_path);
// Creates one folder level; true when it exists afterwards.
bool create_dir(std::string_view engine_path);
// Removes a file; true when it is gone (or was never there).
bool remove_file(std::string_view engine_path);
// Whole file into memory; nullopt when missing or unreadable.
std::optional<std::vector<uint8_t>> read_file(std::string_view engine_path);
// The same, but a link at the file's own name is not followed (saved files).
std::optional<std::vector<uint8_t>> read_file_nofollow(std::string_view engine_path);
// A saved file that opens for reading (no link followed): its last-write time in nanoseconds
// since 1970, for ordering files by age; nullopt when it does not open.
std::optional<int64_t> saved_file_time(std::string_view engine_path);
// A file time as the local calendar: year, month 1-12, day, hour, minute.
struct LocalTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
LocalTime local_time(int64_t ns);
// Writes through a temporary file in the same folder (a new name, NAME.tmp<pid>-<8 hex>, made
// by this call: never an existing file or a link), every write checked, synced and renamed over
// the old one; false leaves the old file as it was.
bool write_file_atomic(std::string_view engine_path, const void* data, size_t size);
// Removes the temporary files of atomic writes that a process which no longer runs left in the
// folder (the names above, and the older NAME.tmp<pid>); regular files only. The count removed.
int remove_stale_temporaries(std::string_view engine_dir);

}  // namespace plat
