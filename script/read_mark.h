// Read marks: the highest line reached under each key "script,label,local label".
#pragma once
#include <cstdint>

// Raises the mark of the root context's current key to its current line; returns the mark.
int32_t* MarkRead();
// Empties g_pReadList together with the root context's cached record.
void ClearReadMarks();
