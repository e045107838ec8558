#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/window.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "script/commands.h"
#include "script/script_state.h"
#include "script/text_ops.h"
#include "script/tokens.h"

void ConsumeCommandLine() {
  const char*& p = g_RootContext.m_pszCursor;
  if (p) p += std::strlen(p);
}

void CmdDebug() {
  const char*& p = g_RootContext.m_pszCursor;
  const CSymbol* dbg = SymFind(g_RootContext.m_pVars, "dbg");
  if (!p || !dbg || dbg->type != '%' || dbg->nValue == 0 || *p != '(') return ConsumeCommandLine();
  ++p;
  const char c = SkipBlanks(p);
  std::string text, tok;
  if (c == '%' || c == '$' || c == '!') {
    ++p;
    ReadIdent(p, tok);
    const CSymbol* v = SymFind(g_RootContext.m_pVars, tok);
    if (!v) {
      text = SJ("変数 ") + tok + SJ(" は宣言されていません。");
    } else if (v->type == '%') {
      text = SJ("整数変数 ") + tok + SJ(" の値は ") + std::to_string(v->nValue) + SJ(" です。");
    } else if (v->type == '$') {
      text = SJ("文字列変数 ") + tok + SJ(" の値は ") + v->text + SJ(" です。");
    } else if (v->type == '!') {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v->fValue));
      text = SJ("整数変数 ") + tok + SJ(" の値は ") + buf + SJ(" です。");
    } else {
      text = tok + SJ(" は表示できません。");
    }
  } else if (c == '"') {
    ++p;
    ReadQuoted(p, text);
  } else {
    ReadNumberText(p, tok);
    text = std::to_string(ParseInteger(tok));
  }
  plat::message_box(g_hWnd, text, SJ("debugコマンド実行"), MB_OK);
  ConsumeCommandLine();
}

// The declaration, container and global commands come with the variable-commands work; until
// then each consumes its line.
void CmdDef() { ConsumeCommandLine(); }
void CmdVar() { ConsumeCommandLine(); }
void CmdArray() { ConsumeCommandLine(); }
void CmdQue() { ConsumeCommandLine(); }
void CmdStack() { ConsumeCommandLine(); }
void CmdPool() { ConsumeCommandLine(); }
void CmdEnque() { ConsumeCommandLine(); }
void CmdDeque() { ConsumeCommandLine(); }
void CmdPush() { ConsumeCommandLine(); }
void CmdPop() { ConsumeCommandLine(); }
void CmdGlobal() { ConsumeCommandLine(); }
