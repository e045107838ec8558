/*
 * Defines the script engine's shared state and the calls that set it up, empty it and look
 * variables up in it. Set-up begins with a full release, so it can be repeated, and then seeds the
 * constants, the predefined variables and the bottom call frame. The root context points into the
 * line list and the line buffer without owning either, which fixes the order of several steps
 * below.
 */
#include "script/script_state.h"

#include <cstring>

#include "app/core/window.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "script/command_table.h"
#include "script/loader.h"
#include "script/text_ops.h"

CScriptContext g_RootContext;
CSymList g_pLineList{CSymList::kByPosition};
CSymList g_pLabelList{CSymList::kByName};
CSymList g_pLocalLabelList{CSymList::kByName};
CSymList g_pMacroList{CSymList::kByName};
CSymList g_pConstList{CSymList::kByName};
CSymList g_pReadList{CSymList::kByName};
CSymList g_pGlobalVarList;
CSymList g_pLogList;

std::string g_pszLineBuf;
size_t g_nStepTextBytes = 0;
size_t g_nStepLinesLoaded = 0;
std::string g_szLabel;
std::string g_szLocalLabel;
int32_t g_nCmdIndex = -1;
int32_t g_nScriptMode = 0;

namespace {
char s_argBlocks[kArgSlots][kArgBlockSize];
}

char* g_apArgValue[kArgSlots] = {s_argBlocks[0], s_argBlocks[1], s_argBlocks[2], s_argBlocks[3], s_argBlocks[4],
                                 s_argBlocks[5], s_argBlocks[6], s_argBlocks[7], s_argBlocks[8], s_argBlocks[9]};
int32_t g_anArgType[kArgSlots] = {};

// The block is a plain char array, so the value is copied out rather than read through a cast
// pointer, which would break the aliasing rules.
int32_t ArgInt(int slot) {
  int32_t v;
  std::memcpy(&v, g_apArgValue[slot], 4);
  return v;
}

float ArgFloat(int slot) {
  float v;
  std::memcpy(&v, g_apArgValue[slot], 4);
  return v;
}

const char* ArgText(int slot) { return g_apArgValue[slot]; }

static void ResetRootContext() {
  // Each context owns the next one, so this frees the whole macro chain.
  g_RootContext.m_pNext.reset();
  g_RootContext.m_pCallStack.Clear();
  g_RootContext.m_pVars.Clear();
  g_RootContext.m_szFile.clear();
  g_RootContext.m_nLine = 0;
  g_RootContext.m_pszText = nullptr;
  g_RootContext.m_pszCursor = nullptr;
  g_RootContext.m_pLine = nullptr;
  g_RootContext.m_pReadMark = nullptr;
  g_RootContext.m_pLines = &g_pLineList;
  g_RootContext.m_bEnded = false;
}

void ReleaseScriptEngine() {
  // Goes first so that the root context drops its raw pointers before the records and the text
  // behind them go.
  ResetRootContext();
  g_pLineList.Clear();
  g_pLabelList.Clear();
  g_pLocalLabelList.Clear();
  g_pMacroList.Clear();
  ForgetMacroOwners();
  g_pConstList.Clear();
  g_pReadList.Clear();
  g_pGlobalVarList.Clear();
  g_pLogList.Clear();
  g_pszLineBuf.clear();
  g_szLabel.clear();
  g_szLocalLabel.clear();
  g_nCmdIndex = -1;
  std::memset(s_argBlocks, 0, sizeof(s_argBlocks));
  std::memset(g_anArgType, 0, sizeof(g_anArgType));
}

void InitScriptEngine() {
  ReleaseScriptEngine();
  // Room for the longest line and its NUL, so that filling the buffer within that limit does not
  // move it under the context's pointers.
  g_pszLineBuf.reserve(kMaxLineBytes + 1);
  RegisterScriptConstants();
  SymAppendText("reg", g_RootContext.m_pVars, "");
  SymAppendInt("dbg", g_RootContext.m_pVars, 0);
  SymAppendText("bgm", g_RootContext.m_pVars, "");
  SymAppendInt("top", g_RootContext.m_pCallStack, 0);
  g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
}

// The first record of that name decides. Only a text variable gives a non-null result, which
// points into the record; an integer comes back through out with null, so null alone does not mean
// the variable is missing.
const char* FindScriptVar(int32_t* out, std::string_view name, int selector) {
  if (out) *out = 0;
  const CSymList& list = selector == 1 ? g_pGlobalVarList : g_RootContext.m_pVars;
  for (CSymbol* r = list.Head(); r; r = r->next) {
    if (!EqualsNoCase(r->name, name)) continue;
    if (r->type == '$') return r->text.c_str();
    if (r->type == '%' && out) *out = r->nValue;
    return nullptr;
  }
  return nullptr;
}

// Changes an existing integer variable only: an unknown name or another type gives 0, and nothing
// is created.
int SetScriptIntVar(std::string_view name, int32_t value) {
  for (CSymbol* r = g_RootContext.m_pVars.Head(); r; r = r->next) {
    if (!EqualsNoCase(r->name, name)) continue;
    if (r->type != '%') return 0;
    r->nValue = value;
    return 1;
  }
  return 0;
}

CScriptContext& InnermostContext() {
  CScriptContext* c = &g_RootContext;
  while (c->m_pNext) c = c->m_pNext.get();
  return *c;
}

void ScriptBox(const std::string& text_sjis, const std::string& caption_sjis) {
  plat::message_box(g_hWnd, text_sjis, caption_sjis, MB_OK);
}
