// A script text line as the interpreter step prepares it for the typewriter: variable
// references replaced, the speaker label, the character count for auto mode, the page end;
// its entry in the backlog, and the layout measurement of the backlog page.
#pragma once
#include <cstdint>
#include <string>

// The step's handling of a text line (its first byte is '\\', '[', '@' or a lead byte).
void PrepareTextLine(const std::string& line);
// An empty line: a blank backlog entry in page mode.
void PrepareEmptyLine();
// A stored text prepared the same way into g_pszLineBuf, touching no window (loading a game).
void PreprocessMessageText(const std::string& text);
// One backlog entry.
void AppendBacklog(const std::string& text);
// Lines the text needs in a copy of the backlog window; *visible = 1 when it shows anything.
int32_t LayoutTextLine(const std::string& text, int32_t* visible);
