// The settings: the live globals, the settings record with its defaults, and system.dat (always
// 1,292 bytes of little-endian words; the fields after the font face move with its length).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The sound settings live with the sound, the lowest layer that reads them; the record below and
// system.dat hold them with the rest.
#include "sound/sound_settings.h"

constexpr size_t kSystemDataSize = 1292;
constexpr size_t kFontFaceMax = 31;

extern int32_t g_bEffectsOff;
extern int32_t g_nTextSpeed;
extern int32_t g_bAntiAliasText;
extern int32_t g_bSkipReadOnly;
// At most 31 bytes (CP932).
extern std::string g_szFontFace;
extern int32_t g_nFontSize;
extern int32_t g_nFontWidth;
extern int32_t g_bStopVoiceOnClick;
extern int32_t g_bAutoMode;
extern int32_t g_nAutoMsPerChar;
extern int32_t g_nAutoBaseSec;
extern int32_t g_nAutoMinSec;
extern int32_t g_bAutoNoDelay;
extern int32_t g_nWindowOpacity;
extern int32_t g_bSmoothCursor;
extern int32_t g_bMode01Setting;

// The settings as one record: the defaults, and the settings screen's working copy.
struct SystemSettings {
  std::string szFontFace;
  int32_t nScreenMode = 0;
  int32_t bBgmOn = 1;
  int32_t bVoiceOn = 1;
  int32_t bSeOn = 1;
  int32_t bEffectsOff = 0;
  int32_t bSkipReadOnly = 1;
  int32_t nBgmVolume = 60;
  int32_t nVoiceVolume = 0;
  int32_t nSeVolume = 50;
  int32_t anSpeakerVolume[kSpeakerCount] = {};
  int32_t abSpeakerVoiceOn[kSpeakerCount] = {};
  int32_t nTextSpeed = 3;
  int32_t nAutoMsPerChar = 50;
  int32_t nAutoBaseSec = 1;
  int32_t nAutoMinSec = 0;
  uint32_t dwAutoDeadline = 0;
  int32_t nWindowOpacity = 70;
  int32_t bSmoothCursor = 0;
  int32_t bSoundFades = 1;
  int32_t bVoiceDucking = 0;
  int32_t bStopVoiceOnClick = 0;
  int32_t nVoiceGroupMask = 3;
};
extern SystemSettings g_DefaultSettings;
// Fills g_DefaultSettings: the default face, every speaker at 22, those of slider 36 at 20 and
// those of slider 40 at 23, every speaker's voice on.
void FillDefaultSettings();
// The live globals from g_DefaultSettings, with the values a first start forces.
void ApplyDefaultSettings();

// The record of the live globals as system.dat holds it.
std::vector<uint8_t> BuildSystemData();
// Takes the record into the live globals. A shorter record reads as zero words; a field outside
// its range, and a face without its NUL (with every field after it), takes its default.
void ParseSystemData(const uint8_t* data, size_t size);

// "%s\save\system.dat" of the program folder.
std::string SaveFilePath(const char* name);
void LoadSystemData();
// 1 when written; otherwise the failure box has been shown and the old file is whole.
int SaveSystemData();

// Little-endian words and padded texts (the text, its NUL, zero bytes to the next word) of the
// saved files.
void AppendWord(std::vector<uint8_t>& out, uint32_t v);
void AppendPaddedText(std::vector<uint8_t>& out, const std::string& text);
inline size_t PaddedTextWords(size_t length) { return (length + 4) / 4; }

// The common writer of the saved files: the bytes go whole or not at all; a failure shows the
// given text in a box captioned "確認". 1 when written.
int WriteSavedFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* fail_text_utf8);
// The common reader: 1 with the bytes read; 0 when the file does not exist; -1 when it exists but
// cannot be read (the box captioned "エラー" with the given text has been shown).
int ReadSavedFile(const std::string& path, std::vector<uint8_t>& bytes, const char* fail_text_utf8);
