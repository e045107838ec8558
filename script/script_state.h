// The process-wide state of the script engine: the root context, the lists, the position names
// and the argument slots.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "script/symbol.h"

extern CScriptContext g_RootContext;
extern CSymList g_pLineList;
extern CSymList g_pLabelList;
extern CSymList g_pLocalLabelList;
extern CSymList g_pMacroList;
extern CSymList g_pConstList;
extern CSymList g_pReadList;
extern CSymList g_pGlobalVarList;
extern CSymList g_pLogList;

// The line being worked on: command handlers read the rest of their line from here.
extern std::string g_pszLineBuf;
// The "::" label last entered and the ":" local label last passed (or "^if"/"^sw" and a number).
extern std::string g_szLabel;
extern std::string g_szLocalLabel;
// Index of the command word last looked up, -1 when it was none.
extern int32_t g_nCmdIndex;
// The script mode word of the `mode` command, saved with the game: in mode 2 each text line of
// the source is a line of its own on the page; in modes 0 and 3 the decide key does not advance
// text; while it is non-zero saving and loading cannot be enabled.
extern int32_t g_nScriptMode;

// The ten argument slots: 256-byte value blocks read as an integer, a float (the same first word)
// or a NUL-terminated text, and their type words ('%', '!', '$', 0 when not given).
constexpr int kArgSlots = 10;
constexpr size_t kArgBlockSize = 256;
extern char* g_apArgValue[kArgSlots];
extern int32_t g_anArgType[kArgSlots];
int32_t ArgInt(int slot);
float ArgFloat(int slot);
const char* ArgText(int slot);

// Limits of the reader and the interpreter.
constexpr size_t kMaxLineBytes = 65535;
constexpr int32_t kMaxLocalLabelLine = 65535;
constexpr int kMaxExprDepth = 256;
constexpr int kMaxMacroDepth = 256;
// Limits on what a runaway script can make: call frames above "top", the elements of one
// container, and the records of the variable list. No game comes near them.
constexpr size_t kMaxCallDepth = 10000;
constexpr size_t kMaxContainerElements = 1000000;
constexpr size_t kMaxVarRecords = 1000000;

// What the steps have done beyond one line each, counted in steps: the text bytes they worked
// through (lines read, texts built and stored), kTextBytesPerStep to a step, and the lines of the
// scripts they loaded. A frame's run of steps ends when its steps and this work together reach
// the frame's limit, so that a few costly lines weigh as much as many cheap ones.
extern size_t g_nStepTextBytes;
extern size_t g_nStepLinesLoaded;
constexpr size_t kTextBytesPerStep = 400;
inline size_t StepWork() { return g_nStepTextBytes / kTextBytesPerStep + g_nStepLinesLoaded; }
inline void ResetStepWork() { g_nStepTextBytes = g_nStepLinesLoaded = 0; }

// Registers the constants, the predefined variables and the bottom call-stack frame (engine
// set-up), after emptying every list.
void InitScriptEngine();
// Frees every list and context (teardown; tests start clean with InitScriptEngine).
void ReleaseScriptEngine();

// Case-insensitive lookups for the screens.
const char* FindScriptVar(int32_t* out, std::string_view name, int selector);
int SetScriptIntVar(std::string_view name, int32_t value);

// The text of a text variable by name, or null (the readers of stored texts look names up
// through one of these).
using TextVarFn = std::function<const std::string*(const std::string&)>;

// The innermost context of the macro chain.
CScriptContext& InnermostContext();

// Boxes of the script engine: on the main window when there is one, with MB_OK.
void ScriptBox(const std::string& text_sjis, const std::string& caption_sjis);
