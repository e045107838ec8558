// What the script waits for (g_nPendState, one value at a time), how text advances (g_nMsgMode),
// the timed wait and the auto-mode deadline, and the rule by which every ordinary wait ends.
#pragma once
#include <cstdint>

constexpr uint32_t PND_EFFECT = 0x1;
constexpr uint32_t PND_TIMER = 0x2;
constexpr uint32_t PND_CLICK = 0x4;
constexpr uint32_t PND_PROMPT = 0x8;
constexpr uint32_t PND_FPROMPT = 0x10;
constexpr uint32_t PND_SLCT = 0x20;
constexpr uint32_t PND_BTNSLCT = 0x40;
constexpr uint32_t PND_MSGOUT = 0x80;
constexpr uint32_t PND_MOVIE = 0x1000;
constexpr uint32_t PND_FADE = 0x2000;
constexpr uint32_t PND_LOG = 0x80000000u;

// Message modes: 0 skipping switched off by the script, 1 normal, 2 rest of the page at once,
// 4 skip while the skip key is held, 8 skip on.
constexpr int32_t MSG_NOSKIP = 0;
constexpr int32_t MSG_NORMAL = 1;
constexpr int32_t MSG_PAGE = 2;
constexpr int32_t MSG_SKIPKEY = 4;
constexpr int32_t MSG_SKIP = 8;

extern uint32_t g_nPendState;
extern int32_t g_nMsgMode;
// The timed wait of `wait`: start tick and length in ms.
extern uint32_t g_dwWaitStart;
extern uint32_t g_dwWaitDuration;
// Characters of the text line now shown, and the tick from which auto mode may click (0: used).
extern int32_t g_nAutoChars;
extern uint32_t g_dwAutoDeadline;
// The state the backlog replaced while it is open.
extern uint32_t g_nLogSavedPend;

// Every ordinary wait ends here: running again, unless the backlog is open.
void ResumeWait();
inline bool IsSkipping() { return g_nMsgMode == MSG_SKIPKEY || g_nMsgMode == MSG_SKIP; }
// The auto-mode deadline of a text line of the given character count: now plus the larger of the
// minimum delay and the per-character time with its base.
void SetAutoDeadline(int32_t chars);
