/*
 * Carries out the script commands that steer the program rather than the picture: caption,
 * waiting, skipping, font, backlog, the return to the title and the menus, along with small number
 * and text functions. Commands that wait do not block; they set g_nPendState and return. The
 * functions (max, min, num, str, rand) leave their result in the root context's variable "reg",
 * each overwriting the one before, so a script has to read it before the next call.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/screen_contract.h"
#include "app/core/window.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/compose.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/random.h"
#include "scene/scene_runner.h"
#include "scene/save_menus.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/loader.h"
#include "script/read_data.h"
#include "script/script_state.h"
#include "script/system_data.h"
#include "script/text_line.h"
#include "script/text_ops.h"
#include "sound/avi_player.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"

std::string g_szMemo;

namespace {

constexpr size_t kMemoMax = 63;
constexpr size_t kCaptionMax = 255;

// Made on first use, so the functions below need no setup.
CSymbol& Reg() {
  CSymbol* r = SymFind(g_RootContext.m_pVars, "reg");
  return r ? *r : *SymAppendText("reg", g_RootContext.m_pVars, "");
}

void RegInt(int32_t v) {
  CSymbol& reg = Reg();
  reg.Retype('%');
  reg.nValue = v;
}

void RegText(const std::string& v) {
  CSymbol& reg = Reg();
  reg.Retype('$');
  reg.text = v;
}

int ArgCount() {
  // Counting stops at the first empty slot; the bound on kArgSlots ends it when all of them are
  // filled.
  int n = 0;
  while (n < kArgSlots && g_anArgType[n] != 0) ++n;
  return n;
}

// The flag comes as a member pointer so that the four enable and disable commands share one test
// of the script mode.
void SetSwitch(int32_t CQorBase::*flag, int32_t v) {
  // While a script mode is set the script does not decide about saving and loading.
  if (g_nScriptMode != 0) return;
  if (CQorBase* qb = g_App.m_pQorBase) qb->*flag = v;
}

// Only web addresses and files inside the program folder go to the desktop's opener.
void OpenDocument(const std::string& target) {
  if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) {
    plat::open_with_desktop(target);
    return;
  }
  if (plat::is_safe_relative_name(target) && plat::file_exists(target)) {
    if (auto host = plat::resolve_inside(target)) {
      plat::open_with_desktop(*host);
      return;
    }
  }
  ScriptBox(target, SJ("デバッグ"));
}

// strtol with a 32-bit long, as the text commands read numbers: leading blanks, one optional
// sign, "0x" again in base 16, the digits; a value past the range stops at its end.
int32_t StrtolInt32(const char* p, int base) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The prefix is skipped only when a hex digit follows it. "0x1F" leaves "1F", while "0xZ" yields
  // the 0 and stops at the x.
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char h = p[2];
    if ((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')) p += 2;
  }
  // The negative side reaches one further, so -2147483648 is still read exactly.
  const uint64_t limit = negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
  uint64_t v = 0;
  for (;; ++p) {
    int d;
    const char c = *p;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // Limiting v after each digit keeps it at 2^31 or less, so the next product fits 64 bits
    // however long the number is.
    v = std::min(v * uint64_t(base) + uint64_t(d), limit);
  }
  // Negated as unsigned, because 2^31 has no positive 32-bit signed form.
  return static_cast<int32_t>(negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
}

}  // namespace

// A new title drops the memo, so the window shows the title alone until memo adds to it again.
void CmdTitle() {
  g_szCaption = ArgText(0);
  g_szMemo.clear();
  plat::set_window_text(g_hWnd, g_szCaption);
}

void CmdMemo() {
  g_szMemo = ArgText(0);
  // The text may hold two-byte characters, so it is cut between characters; a plain byte cut could
  // leave half of one at the end.
  CutOnCharBoundary(g_szMemo, kMemoMax);
  std::string caption = g_szCaption;
  if (!g_szMemo.empty()) caption += std::string(" \x81\x7C ") + g_szMemo;
  CutOnCharBoundary(caption, kCaptionMax);
  // The window text is set only when it differs, letter case aside.
  if (!EqualsNoCase(caption, plat::get_window_text(g_hWnd))) plat::set_window_text(g_hWnd, caption);
}

void CmdMode() { g_nScriptMode = ArgInt(0); }

// Posted, not sent: the command returns at once and the window closes when the message is handled.
void CmdExit() { plat::post_message(g_hWnd, WM_CLOSE, 0, 0); }

void CmdPause() {
  // In the other message modes the script runs on through a pause.
  if (g_nMsgMode == MSG_NOSKIP || g_nMsgMode == MSG_NORMAL) g_nPendState = PND_CLICK;
}

void CmdWait() {
  g_dwWaitStart = plat::time_ms();
  // A negative length would wait for weeks: it waits for nothing.
  const int32_t ms = ArgInt(0);
  g_dwWaitDuration = ms > 0 ? static_cast<uint32_t>(ms) : 0;
  g_nPendState = PND_TIMER;
}

void CmdClrBacklog() {
  g_pLogList.Clear();
  g_nLogLine = 0;
  g_nLogCount = 0;
  if (g_nCurMsgWindow != -1) HomeCurrentMsgWindowText();
  g_pszPageText.clear();
}

void CmdBackTitle() {
  g_nMsgMode = MSG_NORMAL;
  // Music that is held plays on into the title; the environment sound, the voice and the first
  // effect channel are stopped regardless.
  if (g_nBgmHold == 0 && !g_szBgmName.empty()) g_SoundPlayer.Stop(kMusicChannel);
  g_SoundPlayer.Stop(kEnvChannel);
  StopSoundChannel(kVoiceChannel);
  StopSoundChannel(kFirstSeChannel);
  g_nPendState = PND_MOVIE;
  StopAvi();
  // Emptied before the title script starts, so the lines of the game just left do not stay in its
  // backlog.
  CmdClrBacklog();
  StartScript("TITLE");
  SaveReadData();
  // The bottom frame "top" stays; a stack that lost it gets it back.
  if (!SymPopTo(g_RootContext.m_pCallStack, "top")) SymAppendInt("top", g_RootContext.m_pCallStack, 0);
  plat::set_window_text(g_hWnd, g_szCaption);
  // The scene is handed to the reset callback for its next step and is not reset in the middle of
  // this command.
  g_pfnSceneStep = SceneResetCallback;
  if (CQorBase* qb = g_App.m_pQorBase) qb->SyncMode01Menu();
}

// The first argument selects the menu or action. Quick save and quick load obey the switches of
// the enable and disable commands; cases 1 and 2 open their menus without that test.
void CmdFloat() {
  const int32_t a = ArgInt(1);
  CQorBase* qb = g_App.m_pQorBase;
  switch (ArgInt(0)) {
    case 1: OpenSaveMenu(); break;
    case 2: OpenLoadMenu(); break;
    case 3: g_pfnRunCGMode(); break;
    case 4: g_pfnRunHMode(); break;
    case 5: g_pfnRunBGMMode(); break;
    case 6: g_pfnRunEndMode(); break;
    case 7:
      if (qb && qb->m_bSaveEnabled) g_pfnQuickSave();
      break;
    case 8:
      if (qb && qb->m_bLoadEnabled) QuickLoad();
      break;
    case 9: g_pfnRunConfigMode(); break;
    case 10: g_pfnRunStigmaMode(a == 0 || a == 1 ? a : 2); break;
    case 12: OpenDocument(g_anArgType[1] == '$' ? ArgText(1) : ""); break;
    default: break;
  }
}

void CmdFnt() {
  const int32_t size = ArgInt(0);
  const uint32_t colour = static_cast<uint32_t>(ArgInt(1));
  const uint32_t width = static_cast<uint32_t>(ArgInt(2));
  // The width takes the top 8 bits above the colour: width 2 with colour 0x00FF00 gives
  // 0x0200FF00.
  const uint32_t outline = (width << 24) | static_cast<uint32_t>(ArgInt(3));
  // Width 0 forms no outline word: the outline counts as unchanged.
  const bool same_outline = width == 0 || outline == g_crOutline;
  // Repeating the present settings ends here and spares selecting the font again.
  if (size == g_nFontSize && colour == g_crText && same_outline) return;
  g_nFontSize = size;
  g_crText = colour;
  if (width != 0) g_crOutline = outline;
  g_nFontWidth = SelectMessageFont(g_szFontFace, size);
}

void CmdSaveEnable() { SetSwitch(&CQorBase::m_bSaveEnabled, 1); }
void CmdSaveDisable() { SetSwitch(&CQorBase::m_bSaveEnabled, 0); }
void CmdLoadEnable() { SetSwitch(&CQorBase::m_bLoadEnabled, 1); }
void CmdLoadDisable() { SetSwitch(&CQorBase::m_bLoadEnabled, 0); }
void CmdSkipEnable() { g_nMsgMode = MSG_NORMAL; }
void CmdSkipDisable() { g_nMsgMode = MSG_NOSKIP; }

// The result is the position of the greatest argument, counted from 0, not its value. For 3, 9, 9
// it is 1, as the strict comparison keeps the first of equals; without arguments it is 0.
void CmdMax() {
  const int n = ArgCount();
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (ArgInt(i) > ArgInt(best)) best = i;
  RegInt(best);
}

// Works as max does: 7, 2, 2 gives 1.
void CmdMin() {
  const int n = ArgCount();
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (ArgInt(i) < ArgInt(best)) best = i;
  RegInt(best);
}

void CmdNum() {
  if (g_anArgType[0] != '$') return RegInt(0);
  std::string text = ArgText(0);
  // The first byte decides: a text that starts with a two-byte character is converted as a whole,
  // any other is read as it stands.
  if (!text.empty() && IsSjisLeadByte(static_cast<unsigned char>(text[0]))) text = ToHalfWidth(text);
  const char* p = text.c_str();
  const char sign = (*p == '-' || *p == '~') ? *p++ : 0;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  const uint32_t v = static_cast<uint32_t>(StrtolInt32(p, base));
  // '-' negates and '~' inverts the bits: "-5" gives -5 and "~5" gives -6. StrtolInt32 takes a
  // sign of its own, so "--5" gives 5. Unsigned arithmetic keeps the smallest integer from
  // overflowing.
  RegInt(static_cast<int32_t>(sign == '-' ? 0u - v : sign == '~' ? ~v : v));
}

void CmdStr() {
  std::string text;
  if (g_anArgType[0] == '%') text = std::to_string(ArgInt(0));
  else if (g_anArgType[0] == '!') text = RealToText(ArgFloat(0));
  else text = "0";
  // Digits go out full width, the form that num turns back before reading. An argument that is
  // neither integer nor real gives "0".
  RegText(ToFullWidth(text));
}

void CmdRand() {
  if (g_anArgType[0] != '%') {
    ScriptBox(SJ("randコマンドの引数が不正です。"), SJ("デバッグ"));
    return;
  }
  const int32_t n = ArgInt(0);
  // Answered apart, since the remainder below would divide by zero. With n 6, a draw of 20 gives
  // 2.
  if (n == 0) return RegInt(0);
  const int64_t r = EngineRand();
  RegInt(static_cast<int32_t>(r % n));
}

void CmdReadal() {
  if (CQorBase* qb = g_App.m_pQorBase) qb->m_bReadal = ArgInt(0) != 0 ? 1 : 0;
}
