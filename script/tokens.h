// Token readers, the integer expression evaluator, conditions, the command-word lookup, the
// argument parser and the block skipper. Each reads at a cursor into a NUL-terminated line and
// advances it past what it read.
#pragma once
#include <cstdint>
#include <string>

struct CSymbol;
class CSymList;

// Identifier: letters, digits, '_' and two-byte characters, at most 255 bytes.
void ReadIdent(const char*& cursor, std::string& out);
// One operator character with an optional '='; empty (cursor unmoved) when there is none.
void ReadOperator(const char*& cursor, std::string& out);
// Quoted text after the opening quote, up to the closing double quote, at most 255 bytes.
void ReadQuoted(const char*& cursor, std::string& out);
// Number text: optional '-' or '~', optional 0x, hexadecimal digits and points, at most 31.
void ReadNumberText(const char*& cursor, std::string& out);

// The operator table; relations are 20 to 25.
extern const char* const g_apszOperator[];
int FindOperator(const std::string& op);

int32_t EvalExpr(const char*& cursor);
int32_t EvalCondition(const char*& cursor);
// Word of the command table at the cursor: its index or -1; no_repeat is 1 for the words after
// which the frame's run of steps ends.
int LookupCommand(const char*& cursor, std::string& word, int& no_repeat);
void ParseArgs(const char*& cursor);

// Set when a reader met something that drops the rest of the line (D7 limits); the step clears it.
extern bool g_bLineDropped;

// Moves rec to the line that closes the block of the given kind ("if", "sw", "wh", "for", "do",
// "macro"), starting with rec itself; with stop_at_else an "if" also ends at "else" or "elif" of
// its own level. The end of the list leaves rec on the last record.
void SkipBlock(CSymbol*& rec, int32_t& line, const char* kind, bool stop_at_else);
// The keyword of a control line ('^' first), or empty.
void ControlKeywordOf(const CSymbol* rec, std::string& out);
