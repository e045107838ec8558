/*
 * Turns a request by kind and name into a sound playing on a channel, and decides what follows
 * when that sound ends. PlaySoundFile picks the channel, sets the repeat mode, looks for a loose
 * file before an archive member and hands the result to g_SoundPlayer. The name it settles on for
 * music, ambient sound and effects is remembered, and OnSoundEnd feeds it back into PlaySoundFile
 * when the kind repeats. Modes and names are globals, with one effect mode shared by all sixteen
 * slots.
 */
#include "sound/sound_request.h"

#include <algorithm>
#include <cstring>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "archive/arc.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "sound/chara_check.h"
#include "sound/scene_link.h"
#include "sound/sound_errors.h"
#include "sound/sound_player.h"
#include "sound/sound_settings.h"

std::atomic<int32_t> g_nBgmMode{0};
std::atomic<int32_t> g_nEnvMode{0};
std::atomic<int32_t> g_nSeMode{0};
int32_t g_nBgmHold = 0;
std::string g_szBgmName;
std::string g_szEnvName;
std::string g_szSeName;
int32_t g_nVoiceSpeaker = 0;
int32_t g_nFirstSeLevel = 0;

namespace {

struct BgmLoop {
  const char* name;
  uint32_t start, end;
};
// Every music file loops from its first sample.
const BgmLoop g_BgmLoopTable[14] = {{"bgm01", 0, 0}, {"bgm02", 0, 0}, {"bgm03", 0, 0}, {"bgm04", 0, 0},
                                    {"bgm05", 0, 0}, {"bgm06", 0, 0}, {"bgm07", 0, 0}, {"bgm08", 0, 0},
                                    {"bgm09", 0, 0}, {"bgm10", 0, 0}, {"bgm11", 0, 0}, {"bgm12", 0, 0},
                                    {"bgm13", 0, 0}, {"bgm14", 0, 0}};

// Folds A to Z only; other bytes pass unchanged, whatever the locale.
unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool equal_nocase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (fold(uint8_t(a[i])) != fold(uint8_t(b[i]))) return false;
  return true;
}

// At most `max` bytes of the name, never half a character.
std::string cut(const std::string& name, size_t max) {
  return name.substr(0, plat::sjis_prefix(name.c_str(), name.size(), max));
}

}  // namespace

// Compares only the start of the name, so "BGM05.ogg" finds the row "bgm05" whatever its case or
// extension.
int FindBgmLoop(const std::string& name, uint32_t* start, uint32_t* end) {
  for (const BgmLoop& row : g_BgmLoopTable) {
    const size_t n = std::strlen(row.name);
    if (name.size() >= n && equal_nocase(name.substr(0, n), row.name)) {
      *start = row.start;
      *end = row.end;
      // An end of 0 sets no end: the row {0, 0} gives start 0 and end 0xFFFFFFFF.
      if (*end == 0 || *start >= *end) *end = 0xFFFFFFFFu;
      return 1;
    }
  }
  *start = *end = 0xFFFFFFFFu;
  return 0;
}

void SetFirstSeLevel(const std::string&) { g_nFirstSeLevel = g_nSeVolume; }

void StopSoundChannel(int ch) {
  if (ch < 0 || ch >= kSoundChannels) return;
  // Both this mark and the release of the wait come before Stop, because they apply only while the
  // channel still holds a sound.
  if (ch == kVoiceChannel && g_SoundPlayer.Busy(kVoiceChannel)) g_SoundPlayer.m_aChannel[kVoiceChannel].m_bEndPosted = 1;
  if (ch == kFirstSeChannel && g_nSeMode == 3 && g_SoundPlayer.Busy(kFirstSeChannel)) g_SoundSceneLink.ResumeWait();
  g_SoundPlayer.Stop(ch);
}

void StopAllSe() {
  for (int ch = kFirstSeChannel; ch < kSoundChannels; ++ch) StopSoundChannel(ch);
}

// Also returns 1 when a switch, a muted speaker or a null archive keeps the sound silent; 0 means
// an unknown kind, no such file or a failed start.
int PlaySoundFile(int32_t type, const std::string& name_given, const std::string& kind, int32_t slot) {
  int ch;
  // Music and the ambient sound: the channel stopped, the repeat mode set; a kind switched off
  // only remembers the name.
  auto looped = [&](int channel, std::atomic<int32_t>& mode, int32_t on, std::string& remembered) {
    ch = channel;
    if (g_SoundPlayer.Busy(ch)) g_SoundPlayer.Stop(ch);
    mode = type == 0 ? 2 : 1;
    // False lets the request go on; true ends it, with the channel already stopped.
    if (on == 1) return false;
    // name_given may be this very string (OnSoundEnd passes it), so cut builds a new one before
    // the assignment.
    remembered = cut(name_given, kSoundNameMax);
    return true;
  };
  if (equal_nocase(kind, "bgm")) {
    if (looped(kMusicChannel, g_nBgmMode, g_bBgmOn, g_szBgmName)) return 1;
  } else if (equal_nocase(kind, "env")) {
    if (looped(kEnvChannel, g_nEnvMode, g_bSeOn, g_szEnvName)) return 1;
  } else if (equal_nocase(kind, "cv")) {
    // The voice now playing is stopped further down, once the new one has passed every switch, so
    // a voice that is filtered out does not cut it off.
    ch = kVoiceChannel;
    if (g_bVoiceOn != 1) return 1;
  } else if (equal_nocase(kind, "se")) {
    // Slots outside 0 to 15 go to the nearest one: 20 becomes 15 and plays on channel 18.
    slot = std::clamp(slot, 0, 15);
    ch = kFirstSeChannel + slot;
    // Stopped while g_nSeMode still describes the old effect, since StopSoundChannel reads it to
    // tell whether the scene is waiting.
    if (g_SoundPlayer.Busy(ch)) StopSoundChannel(ch);
    if (type == 0) {
      g_nSeMode = 1;
    } else if (type == 1) {
      // A waited-for effect plays alone, on slot 0 whatever slot was asked for. The mode becomes 3
      // only after the stops, or ending an ordinary effect on slot 0 would release a wait.
      StopAllSe();
      slot = 0;
      ch = kFirstSeChannel;
      g_nSeMode = 3;
    } else if (type == 2) {
      g_nSeMode = 2;
    }
    if (g_bSeOn != 1) return 1;
  } else {
    plat::message_box(g_hWnd, SJ("サウンドのディレクトリ指定が間違っています。"), SJ("デバッグ"), MB_OK);
    return 0;
  }

  // The names looked for; the caller's text is left as it is.
  std::string name = name_given, ogg, wav, cog;
  // Without a dot, four bytes are kept for the extension: 31 - 4 = 27.
  const size_t limit = name.find('.') != std::string::npos ? kSoundNameMax : kSoundNameMax - 4;
  if (name.size() > limit) {
    ShowWarning(FormatSjis(SJ("ファイル名の指定が長すぎます\n「 %s 」"), name));
    name = cut(name, limit);
  }
  if (name.find('.') != std::string::npos) {
    // A name with a dot is looked for only as given, and cog stays empty, so no .cog is loaded for
    // it.
    ogg = wav = name;
  } else {
    ogg = name + ".ogg";
    wav = name + ".wav";
    cog = name + ".cog";
  }

  CSoundChannel& c = g_SoundPlayer.m_aChannel[ch];
  if (ch == kVoiceChannel) {
    uint32_t row;
    int32_t speaker = kNoSpeaker;
    if (FindSpeakerGroup1(ogg, &row)) {
      if (!(g_nVoiceGroupMask & 1)) return 1;
      // Group 1 rows are shifted: without a CharaCheck, row 2 is speaker 4 + 2 = 6. Group 2 rows
      // are used as they are.
      speaker = (CharaCheck() ? CharaCheck()->m_nFirstGroup1 : 4) + int32_t(row);
    } else if (FindSpeakerGroup2(ogg, &row)) {
      if (!(g_nVoiceGroupMask & 2)) return 1;
      speaker = int32_t(row);
    }
    g_nVoiceSpeaker = speaker;
    if (g_abSpeakerVoiceOn[speaker] == 0) return 1;
    if (g_SoundPlayer.Busy(ch)) {
      c.m_bEndPosted = 1;
      g_SoundPlayer.Stop(ch);
    }
  }
  if (ch == kMusicChannel) {
    uint32_t start, end;
    FindBgmLoop(ogg, &start, &end);
    c.m_anLoop[0] = int32_t(end);
    c.m_anLoop[1] = int32_t(start);
  }

  const std::string& dir = g_szProgramDir;
  // The ambient sound shares the effects' folder and, below, their archive.
  const std::string folder = ch == kEnvChannel ? std::string("se") : kind;
  const std::string loose_ogg = dir + "\\" + folder + "\\" + ogg;
  const std::string loose_wav = dir + "\\" + folder + "\\" + wav;
  CQorBase* q = g_App.m_pQorBase;
  if (ch == kVoiceChannel) {
    if (!g_pArcCv.load() && q && q->m_arcCv.Reopen()) g_pArcCv = &q->m_arcCv;
    if (g_SoundSceneLink.AnyCharacterShown() && !cog.empty() && CharaCheck()) {
      const std::string loose_cog = dir + "\\" + kind + "\\" + cog;
      if (CharaCheck()->Load(loose_cog, g_pArcCv.load(), cog) && !g_SoundSceneLink.BacklogOpen())
        CharaCheck()->MarkVoice(cog);
    }
  }

  std::string play, used;
  CArc* from = nullptr;
  // Loose files win over archive members, and .ogg over .wav within each.
  if (plat::file_exists(loose_ogg)) {
    play = loose_ogg;
    used = ogg;
  } else if (plat::file_exists(loose_wav)) {
    play = loose_wav;
    used = wav;
  } else {
    CArc* arc = ch == kMusicChannel ? g_pArcBgm : ch == kVoiceChannel ? g_pArcCv.load() : g_pArcSe;
    if (!arc) return 1;
    if (arc->GetSize(ogg.c_str()) != -1) {
      play = used = ogg;
      from = arc;
    } else if (arc->GetSize(wav.c_str()) != -1) {
      play = used = wav;
      from = arc;
    } else {
      plat::message_box(g_hWnd, FormatSjis(SJ("「 %s 」　サウンドファイルオープンに失敗しました。"), name_given),
                        SJ("警告"), MB_OK);
      return 0;
    }
  }

  // Effects do not start while the game skips; their name is still remembered.
  if (!(ch >= kFirstSeChannel && g_SoundSceneLink.Skipping())) {
    // Set before Play, because this reference says whether `play` is a member name or a loose
    // path.
    c.m_pArc = from;
    if (!g_SoundPlayer.Play(play, ch)) {
      c.m_pArc = nullptr;
      return 0;
    }
  }
  // The remembered name has no folder but keeps its extension, so a repeat looks for exactly that
  // file.
  if (ch == kMusicChannel) g_szBgmName = cut(used, kSoundNameMax);
  else if (ch == kEnvChannel) g_szEnvName = cut(used, kSoundNameMax);
  else if (ch >= kFirstSeChannel) g_szSeName = cut(used, kSoundNameMax);
  // An effect held back by skipping never ends, so the scene waits only when the channel really
  // holds a sound.
  if (ch == kFirstSeChannel && g_nSeMode == 3 && g_SoundPlayer.Busy(ch)) g_SoundSceneLink.WaitForEffect();
  return 1;
}

void OnSoundEnd(uintptr_t wp) {
  const int ch = int(wp & 0xFFFF);
  if (ch >= kSoundChannels) return;
  CSoundChannel& c = g_SoundPlayer.m_aChannel[ch];
  // Only the end of the sound now on the channel counts: a message posted before a stop or a
  // restart and handled after it repeats nothing.
  if (!c.m_bEndPosted || !c.m_bEndMessage) return;
  g_SoundPlayer.Stop(ch);
  c.m_bEndPosted = 0;
  if (ch == kFirstSeChannel && g_nSeMode == 3) {
    g_SoundSceneLink.ResumeWait();
    return;
  }
  // Among the effects only slot 0 repeats. Type 0 asks for a repeat of music and ambient sound,
  // type 2 of effects, so the mode survives the restart.
  if (ch == kMusicChannel && g_nBgmMode == 2) PlaySoundFile(0, g_szBgmName, "bgm", 0);
  else if (ch == kEnvChannel && g_nEnvMode == 2) PlaySoundFile(0, g_szEnvName, "env", 0);
  else if (ch == kFirstSeChannel && g_nSeMode == 2) PlaySoundFile(2, g_szSeName, "se", 0);
}
