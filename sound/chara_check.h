// Who speaks and how the mouths move: the speaker tables that turn a voice's name into the
// speaker whose level and switch apply, and CCharaCheck, the holder of the current voice's
// `.cog` timing and start tick, which switches the lip-sync groups of character sprites on when
// a voice starts and off when it stops.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CArc;

struct SpeakerRow {
  const char* prefix;
  int32_t slider;  // the settings screen's volume slider of the speaker
  int32_t toggle;  // and its on/off switch
};
// Group 2: speakers 0 to 3; group 1: speakers 4 to 11 (numbered from CCharaCheck's first).
extern const SpeakerRow g_SpeakerGroup2[4];
extern const SpeakerRow g_SpeakerGroup1[8];
constexpr int32_t kNoSpeaker = 127;

// 1 and the row when the name begins with a prefix of the group (ignoring case), else 0 and
// the row 0xFFFF.
int FindSpeakerGroup1(const std::string& name, uint32_t* row);
int FindSpeakerGroup2(const std::string& name, uint32_t* row);

class CCharaCheck {
 public:
  // Replaces the timing with the `.cog` of the voice: from the archive when one is given, else
  // the loose file. 1, or 0 when it could not be read.
  int Load(const std::string& loose_path, CArc* archive, const std::string& member);
  // Voices of the lip-sync family ("mwd…") set the lip-sync groups of the shown character
  // sprites named "T1" and a non-digit running; every voice restarts the timing clock.
  int MarkVoice(const std::string& name);
  // Whether a running lip-sync group rests (shows its first frame) `elapsed` ms into the voice.
  bool Rests(uint32_t elapsed) const;
  // Whether a lip-sync group rests now.
  bool RestsNow() const;

  std::vector<uint8_t> m_LipData;  // the whole `.cog` of the current voice; empty when none
  uint32_t m_dwStart = 0;          // the tick at which the voice began
  int32_t m_nFirstGroup1 = 4;      // speaker number of group 1's first row
  int32_t m_anSpare[2] = {8, 12};
};

// Switches the lip-sync groups of every shown animated sprite off (the voice stopped).
void ResetSyncSprites();
// The holder made at start-up (CAppBase::m_pCharaCheck).
CCharaCheck* CharaCheck();
