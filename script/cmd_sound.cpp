#include <string>

#include "app/core/app_base.h"
#include "app/core/path_name.h"
#include "app/core/screen_contract.h"
#include "app/core/window.h"
#include "platform/cp932.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/read_mark.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "script/system_data.h"
#include "script/text_line.h"
#include "sound/avi_player.h"
#include "sound/sound_fade.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"

namespace {

// The root context's variable of that name, made as an empty text when it is missing.
CSymbol& RootVar(const char* name) {
  CSymbol* v = SymFind(g_RootContext.m_pVars, name);
  return v ? *v : *SymAppendText(name, g_RootContext.m_pVars, "");
}

void SetText(CSymbol& v, const std::string& text) {
  if (v.type != '$') v.Retype('$');
  v.text = text;
}

std::string ArgString(int slot) { return ArgText(slot); }

// The end of bgmoff and envoff: a fade the script waits for (argument 1 is 0, the kind is on,
// fades are on and the game does not skip), or the sound forgotten and stopped at once.
void FadeOut(int ch, int32_t kind_on, int32_t volume, std::atomic<int32_t>& mode, std::string& name) {
  if (ArgInt(0) == 0 && kind_on == 1 && g_bSoundFades == 1 && !IsSkipping()) {
    StartSoundFade(ch, ArgInt(1), volume);
    return;
  }
  mode = 0;
  name.clear();
  g_SoundPlayer.Stop(ch);
}

}  // namespace

void CmdCv() { SetText(RootVar("cv"), ArgString(0)); }

void CmdBgmOn() {
  CSymbol& bgm = RootVar("bgm");
  if (g_anArgType[0] == '%') {
    if (bgm.type != '%') bgm.Retype('%');
    bgm.nValue = ArgInt(0);
    return;
  }
  if (g_anArgType[0] != '$') return;
  const std::string name = ArgString(0);
  // The music asked for is the one playing (the remembered name without its extension).
  const std::string playing = g_szBgmName.size() < 4 ? std::string() : g_szBgmName.substr(0, g_szBgmName.size() - 4);
  if (name == playing) return;
  SetText(bgm, name);
  PlaySoundFile(ArgInt(1), name, "bgm", 0);
}

void CmdBgmOff() {
  CSymbol& bgm = RootVar("bgm");
  if (bgm.type == '%') bgm.nValue = 0;
  else SetText(bgm, "");
  if (g_nBgmHold || g_szBgmName.empty()) return;
  FadeOut(kMusicChannel, g_bBgmOn, g_nBgmVolume, g_nBgmMode, g_szBgmName);
}

void CmdEnvOn() { PlaySoundFile(ArgInt(1), ArgString(0), "env", 0); }

void CmdEnvOff() {
  if (g_szEnvName.empty()) return;
  FadeOut(kEnvChannel, g_bSeOn, g_nSeVolume, g_nEnvMode, g_szEnvName);
}

void CmdSeOn() { PlaySoundFile(ArgInt(1), ArgString(0), "se", ArgInt(2)); }

void CmdSeOff() {
  const int32_t slot = ArgInt(0);
  if (slot == -1) StopAllSe();
  else if (slot >= 0 && slot <= 15) StopSoundChannel(kFirstSeChannel + slot);
}

void CmdCvOn() {
  const int32_t* mark = MarkRead();
  const std::string name = ArgString(0);
  g_szVoiceName = name.substr(0, plat::sjis_prefix(name.c_str(), name.size(), kSoundNameMax));
  const bool unread = g_bSkipReadOnly == 1 && mark && *mark <= g_RootContext.m_nLine + 1;
  if (g_nMsgMode == MSG_NORMAL || g_nMsgMode == MSG_PAGE || unread) PlaySoundFile(0, name, "cv", 0);
}

void CmdCvOff() {
  if (g_SoundPlayer.Busy(kVoiceChannel)) g_SoundPlayer.m_aChannel[kVoiceChannel].m_bEndPosted = 1;
  g_SoundPlayer.Stop(kVoiceChannel);
}
// The AVI shows over the window until the next click; whether it could start is not told.
void CmdAvi() {
  g_nPendState = PND_MOVIE;
  PlayAvi(g_hWnd, &g_nAviDevice, g_szProgramDir + "\\" + ArgString(0) + ".avi");
}

void CmdMovie() {
  CPathName path;
  path.SetPath(g_szProgramDir + "\\movie\\" + ArgString(0));
  if (path.Ext().empty()) path.SetExtension("mpg");
  g_pfnRunMovieMode(path.Full(), ArgInt(1), ArgInt(2));
}
