// Files of the game folder and the save folder. Engine paths use '\' as the original did; every
// component is matched without regard to ASCII case, and names that would leave the folder they
// are looked up in are refused.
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
// Writes through a temporary file in the same folder, synced and renamed over the old one;
// false leaves the old file as it was.
bool write_file_atomic(std::string_view engine_path, const void* data, size_t size);

}  // namespace plat
