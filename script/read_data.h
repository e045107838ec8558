// readal.dat: per read mark its key "script,label,local label" as a padded text, the type word
// '%' and the highest line reached; then a zero word.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> BuildReadData();
// Rebuilds g_pReadList from the data; a record cut short ends the list before it.
void ParseReadData(const uint8_t* data, size_t size);
void LoadReadData();
// Marks the current position first, so it is always stored.
int SaveReadData();
