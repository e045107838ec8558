// Stand-ins until the typewriter and the text lines land; the code that owns them deletes this file.
#include "app/seams.h"
#include "platform/types.h"
#include "scene/typewriter.h"
#include "script/text_line.h"


void UpdateMessageText() {}
// The shared text state starts empty or zero. A program may hold just one definition of each of
// these variables, so the owning code's definitions can't be linked beside them.
std::string g_pszPageText;
int32_t g_nBracketDepth = 0;
std::string g_szVoiceName;
std::string g_szSpeakerName;
int32_t g_nLogLine = 0;
int32_t g_nLogCount = 0;
uint32_t g_dwLastCharTime = 0;
int32_t g_bTextInline = 0;
void PrintWindowText(const char*, int) {}
void DrawWindowString(CMsgWindow*, const char*) {}
void DrawNameLabel(const std::string&, CMsgWindow*, CUBitBlt*, int, int) {}
bool IsHangingPunct(uint32_t) { return false; }
bool IsConditionalHanger(uint32_t) { return false; }
bool IsOpeningBracket(uint32_t) { return false; }
void PrepareTextLine(const std::string&) {}
void PrepareEmptyLine() {}
void PreprocessMessageText(const std::string&) {}
void AppendBacklog(const std::string&) {}
// Writes 0 through visible only when the pointer is set, so a caller reading it back gets a
// defined value.
int32_t LayoutTextLine(const std::string&, int32_t* visible) { if (visible) *visible = 0; return 0; }
