/*
 * Holds the script's wait state and the auto-mode deadline, which is counted from the current
 * clock tick.
 */
#include "scene/wait_state.h"

#include <algorithm>

#include "platform/clock.h"
#include "script/system_data.h"

uint32_t g_nPendState = 0;
int32_t g_nMsgMode = MSG_NORMAL;
uint32_t g_dwWaitStart = 0;
uint32_t g_dwWaitDuration = 0;
int32_t g_nAutoChars = 0;
uint32_t g_dwAutoDeadline = 0;
uint32_t g_nLogSavedPend = 0;

void ResumeWait() {
  if (g_nPendState != PND_LOG) g_nPendState = 0;
}

void SetAutoDeadline(int32_t chars) {
  g_nAutoChars = chars;
  // Settings words, taken as unsigned 32-bit milliseconds as the original compared them.
  const uint32_t min_ms = static_cast<uint32_t>(g_nAutoMinSec) * 1000u;
  const uint32_t text_ms = static_cast<uint32_t>(g_nAutoMsPerChar) * static_cast<uint32_t>(chars) +
                           static_cast<uint32_t>(g_nAutoBaseSec) * 1000u;
  // With 100 ms per character, 20 characters, a base of 1 s and a minimum of 2 s, text_ms is 3000
  // and wins over 2000.
  g_dwAutoDeadline = plat::time_ms() + std::max(min_ms, text_ms);
}
