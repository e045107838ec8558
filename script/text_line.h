// A script text line as the interpreter step prepares it for the typewriter: variable
// references replaced, the speaker label, the character count for auto mode, the page end;
// its entry in the backlog, and the layout measurement of the backlog page.
#pragma once
#include <cstdint>
#include <string>

#include "script/script_state.h"

// The step's handling of a text line (its first byte is '\\', '[', '@' or a lead byte).
void PrepareTextLine(const std::string& line);
// An empty line: a blank backlog entry in page mode.
void PrepareEmptyLine();
// A stored text prepared the same way into g_pszLineBuf, touching no window (loading a game).
void PreprocessMessageText(const std::string& text);
// What PreprocessMessageText makes of a text, with the text variables read through lookup;
// the speaker of a label goes to *speaker (when given), and nothing else changes.
std::string PreparedStoredText(const std::string& text, const TextVarFn& lookup, std::string* speaker);
// One backlog entry.
void AppendBacklog(const std::string& text);
// Lines the text needs in a copy of the backlog window; *visible = 1 when it shows anything.
int32_t LayoutTextLine(const std::string& text, int32_t* visible);

// The speaker label at p ('[' first): its name with text-variable references put in, cut to the
// name's 63 bytes; *end is set past the closing ']' (or at the text's end).
std::string ReadSpeakerLabel(const char* p, const char** end);
// The text of a text variable, the running context's first, then the main script's; null when
// there is none of that name.
const std::string* FindTextVariable(const std::string& name);
// The longest prefix of text within max bytes that ends on a character boundary.
size_t SjisPrefix(const char* text, size_t n, size_t max);
// True when the text's last character is the page-end escape (backslash and f).
bool TextEndsWithPageEnd(const std::string& text);

// The voice named by the text line last prepared (its inline voice code), and the backlog's
// line and entry counts.
extern std::string g_szVoiceName;
extern int32_t g_nLogLine;
extern int32_t g_nLogCount;
