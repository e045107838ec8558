/*
 * Keeps the player's settings in plain globals and moves them to and from system.dat as a
 * fixed-size record. Defaults are built once into g_DefaultSettings and copied to the globals
 * during static initialization. Loading lays the file's words over those defaults one by one, and
 * saving writes the globals back in the same order. BuildSystemData and ParseSystemData must
 * therefore change together. The reader and writer of saved files at the end report failures to
 * the player themselves, so callers only act on the return code.
 */
#include "script/system_data.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/window.h"
#include "archive/bytes.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "script/text_ops.h"
#include "sound/sound_settings.h"

// These initial values last only until s_defaults runs, because ApplyDefaultSettings assigns every
// one of these globals. A new default belongs in SystemSettings or in that function.
int32_t g_bEffectsOff = 0;
int32_t g_nTextSpeed = 3;
int32_t g_bAntiAliasText = 1;
int32_t g_bSkipReadOnly = 1;
std::string g_szFontFace;
int32_t g_nFontSize = 20;
int32_t g_nFontWidth = 20;
int32_t g_bStopVoiceOnClick = 0;
int32_t g_bAutoMode = 0;
int32_t g_nAutoMsPerChar = 50;
int32_t g_nAutoBaseSec = 1;
int32_t g_nAutoMinSec = 0;
int32_t g_bAutoNoDelay = 0;
int32_t g_nWindowOpacity = 70;
int32_t g_bSmoothCursor = 0;
int32_t g_bMode01Setting = 1;

SystemSettings g_DefaultSettings;

namespace {

constexpr int32_t kDefaultFontSize = 20;

// The speakers whose volume slider is 36 ("aa", "vaa") and 40 ("da", "db", "ha" to "hg").
constexpr int kSlider36Speakers[] = {0, 1};
constexpr int kSlider40Speakers[] = {2, 3, 5, 6, 7, 8, 9, 10, 11};

struct DefaultsFiller {
  DefaultsFiller() {
    FillDefaultSettings();
    ApplyDefaultSettings();
  }
};

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// A word of the record, or the default when it lies outside its range.
int32_t Take(const uint8_t* block, size_t word, int32_t lo, int32_t hi, int32_t def) {
  // The word is read as signed, so FF FF FF FF is -1 and fails a lower bound of 0. A bad value is
  // replaced, not clamped: a volume of 101 gives the default, not 100.
  const int32_t v = read_le32s(block + word * 4);
  return InRange(v, lo, hi) ? v : def;
}
int32_t TakeSwitch(const uint8_t* block, size_t word, int32_t def) { return Take(block, word, 0, 1, def); }

}  // namespace

void FillDefaultSettings() {
  // Starting from a fresh record returns the fields not set below to their member initializers.
  SystemSettings s;
  s.szFontFace = SJ("ＭＳ ゴシック");
  for (int i = 0; i < kSpeakerCount; ++i) {
    s.anSpeakerVolume[i] = 22;
    s.abSpeakerVoiceOn[i] = 1;
  }
  // Must follow the loop above, which would otherwise put these speakers back to 22.
  for (int i : kSlider36Speakers) s.anSpeakerVolume[i] = 20;
  for (int i : kSlider40Speakers) s.anSpeakerVolume[i] = 23;
  g_DefaultSettings = s;
}

// Every setting that system.dat holds gets a value here, which lets ParseSystemData leave a field
// alone when its word is unusable.
void ApplyDefaultSettings() {
  const SystemSettings& d = g_DefaultSettings;
  g_szFontFace = d.szFontFace;
  g_nScreenMode = d.nScreenMode;
  g_bBgmOn = d.bBgmOn;
  g_bVoiceOn = d.bVoiceOn;
  g_bSeOn = d.bSeOn;
  g_bEffectsOff = d.bEffectsOff;
  g_bSkipReadOnly = d.bSkipReadOnly;
  g_nBgmVolume = d.nBgmVolume;
  g_nVoiceVolume = d.nVoiceVolume;
  g_nSeVolume = d.nSeVolume;
  // The size comes from the live array, so the record's array must be at least as large.
  std::memcpy(g_anSpeakerVolume, d.anSpeakerVolume, sizeof g_anSpeakerVolume);
  std::memcpy(g_abSpeakerVoiceOn, d.abSpeakerVoiceOn, sizeof g_abSpeakerVoiceOn);
  g_nTextSpeed = d.nTextSpeed;
  g_nAutoMsPerChar = d.nAutoMsPerChar;
  g_nAutoBaseSec = d.nAutoBaseSec;
  g_nAutoMinSec = d.nAutoMinSec;
  g_nWindowOpacity = d.nWindowOpacity;
  g_bSmoothCursor = d.bSmoothCursor;
  g_bSoundFades = d.bSoundFades;
  g_bVoiceDucking = d.bVoiceDucking;
  g_bStopVoiceOnClick = d.bStopVoiceOnClick;
  g_nVoiceGroupMask = d.nVoiceGroupMask;
  // What a first start forces beside the record's defaults.
  g_bAntiAliasText = 1;
  g_nFontSize = g_nFontWidth = kDefaultFontSize;
  g_bAutoMode = 0;
  g_bAutoNoDelay = 0;
  g_bMode01Setting = 1;
}

// Must stay below g_szFontFace and g_DefaultSettings: objects in one source file are constructed
// in order of definition, and this constructor assigns to both.
static const DefaultsFiller s_defaults;

void AppendWord(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first, whatever the machine's byte order: 1292 (0x50C) becomes 0C 05 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendPaddedText(std::vector<uint8_t>& out, const std::string& text) {
  // At least one zero byte always follows the text: 4 bytes of text take 8, and 5 bytes also take
  // 8.
  const size_t n = PaddedTextWords(text.size()) * 4;
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), n - text.size(), 0);
}

std::vector<uint8_t> BuildSystemData() {
  std::vector<uint8_t> out;
  out.reserve(kSystemDataSize);
  // These 11 words fill bytes 0 to 43, so the face starts at byte 44, where ParseSystemData looks
  // for it.
  for (int32_t v : {g_nScreenMode, g_bBgmOn, g_bVoiceOn, g_bSeOn, g_bEffectsOff, g_nBgmVolume, g_nVoiceVolume,
                    g_nSeVolume, g_nTextSpeed, g_bAntiAliasText, g_bSkipReadOnly})
    AppendWord(out, static_cast<uint32_t>(v));
  std::string face = g_szFontFace;
  // Cuts a copy, leaving the live name alone. At 31 bytes the NUL still fits in the 32 the reader
  // searches.
  CutOnCharBoundary(face, kFontFaceMax);
  AppendPaddedText(out, face);
  for (int32_t v : {g_nFontSize, g_bSoundFades, g_bVoiceDucking, g_bStopVoiceOnClick, g_nVoiceGroupMask, g_bAutoMode,
                    g_nAutoMsPerChar, g_nAutoBaseSec, g_nAutoMinSec, g_bAutoNoDelay, g_nWindowOpacity, g_bSmoothCursor,
                    g_bMode01Setting})
    AppendWord(out, static_cast<uint32_t>(v));
  for (int32_t v : g_anSpeakerVolume) AppendWord(out, static_cast<uint32_t>(v));
  for (int32_t v : g_abSpeakerVoiceOn) AppendWord(out, static_cast<uint32_t>(v));
  // The face's length shifts the end of the fields, so zeros fill the rest up to the fixed size.
  out.resize(kSystemDataSize, 0);
  return out;
}

void ParseSystemData(const uint8_t* data, size_t size) {
  // Zeroed first because a short or null record leaves the tail unwritten. Zero is within range
  // for every numeric field except the font size, so missing words read as 0 or off, while the
  // size falls back to 20.
  uint8_t block[kSystemDataSize] = {};
  if (data) std::memcpy(block, data, std::min(size, kSystemDataSize));
  // Every field starts from its default and keeps it when the record's word is out of range.
  ApplyDefaultSettings();
  g_nScreenMode = Take(block, 0, 0, 2, g_nScreenMode);
  g_bBgmOn = TakeSwitch(block, 1, g_bBgmOn);
  g_bVoiceOn = TakeSwitch(block, 2, g_bVoiceOn);
  g_bSeOn = TakeSwitch(block, 3, g_bSeOn);
  g_bEffectsOff = TakeSwitch(block, 4, g_bEffectsOff);
  g_nBgmVolume = Take(block, 5, 0, 100, g_nBgmVolume);
  g_nVoiceVolume = Take(block, 6, 0, 100, g_nVoiceVolume);
  g_nSeVolume = Take(block, 7, 0, 100, g_nSeVolume);
  g_nTextSpeed = Take(block, 8, 0, 3, g_nTextSpeed);
  g_bAntiAliasText = TakeSwitch(block, 9, g_bAntiAliasText);
  g_bSkipReadOnly = TakeSwitch(block, 10, g_bSkipReadOnly);

  // The face runs up to its NUL within 32 bytes. Without one the fields after it cannot be
  // found, and they keep their defaults.
  const char* face = reinterpret_cast<const char*>(block + 44);
  const size_t len = strnlen(face, kFontFaceMax + 1);
  if (len > kFontFaceMax) return;
  // An empty name keeps the default face.
  if (len) g_szFontFace.assign(face, len);
  // Index of the first word after the face: a 13-byte name takes 4 words, so w is 15. At the
  // longest name, 31 bytes, w is 19.
  const size_t w = 11 + PaddedTextWords(len);
  // One stored word sets both height and width; BuildSystemData writes only g_nFontSize.
  g_nFontSize = g_nFontWidth = Take(block, w, 8, 96, g_nFontSize);
  g_bSoundFades = TakeSwitch(block, w + 1, g_bSoundFades);
  g_bVoiceDucking = TakeSwitch(block, w + 2, g_bVoiceDucking);
  g_bStopVoiceOnClick = TakeSwitch(block, w + 3, g_bStopVoiceOnClick);
  g_nVoiceGroupMask = Take(block, w + 4, 0, 3, g_nVoiceGroupMask);
  g_bAutoMode = TakeSwitch(block, w + 5, g_bAutoMode);
  g_nAutoMsPerChar = Take(block, w + 6, 0, 200, g_nAutoMsPerChar);
  g_nAutoBaseSec = Take(block, w + 7, 0, 4, g_nAutoBaseSec);
  g_nAutoMinSec = Take(block, w + 8, 0, 3600, g_nAutoMinSec);
  g_bAutoNoDelay = TakeSwitch(block, w + 9, g_bAutoNoDelay);
  g_nWindowOpacity = Take(block, w + 10, 0, 100, g_nWindowOpacity);
  g_bSmoothCursor = TakeSwitch(block, w + 11, g_bSmoothCursor);
  g_bMode01Setting = TakeSwitch(block, w + 12, g_bMode01Setting);
  for (size_t i = 0; i < size_t(kSpeakerCount); ++i) {
    g_anSpeakerVolume[i] = Take(block, w + 13 + i, 0, 100, g_anSpeakerVolume[i]);
    // The switches follow the volumes, so 141 is 13 plus 128 and matches BuildSystemData only
    // while kSpeakerCount is 128.
    g_abSpeakerVoiceOn[i] = TakeSwitch(block, w + 141 + i, g_abSpeakerVoiceOn[i]);
  }
}

std::string SaveFilePath(const char* name) {
  const std::string& dir = g_szProgramDir.empty() ? plat::program_dir() : g_szProgramDir;
  return dir + "\\save\\" + name;
}

int WriteSavedFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* fail_text_utf8) {
  if (plat::write_file_atomic(path, bytes.data(), bytes.size())) return 1;
  plat::message_box(g_hWnd, SJ(fail_text_utf8), SJ("確認"), MB_OK);
  return 0;
}

int ReadSavedFile(const std::string& path, std::vector<uint8_t>& bytes, const char* fail_text_utf8) {
  bytes.clear();
  // A path that does not resolve counts as a missing file and shows no box. One that resolves but
  // fails the existence check or the read ends in the box and -1.
  if (!plat::resolve_path(path)) return 0;
  std::optional<std::vector<uint8_t>> data;
  if (plat::file_exists(path)) data = plat::read_file_nofollow(path);
  if (!data) {
    plat::message_box(g_hWnd, SJ(fail_text_utf8), SJ("エラー"), MB_OK);
    return -1;
  }
  bytes = std::move(*data);
  return 1;
}

void LoadSystemData() {
  std::vector<uint8_t> bytes;
  const std::string path = SaveFilePath("system.dat");
  const int r = ReadSavedFile(path, bytes, "システム情報のロードに失敗しました。");
  if (r == 1) {
    ParseSystemData(bytes.data(), bytes.size());
    return;
  }
  ApplyDefaultSettings();
  // Only a missing file is created here. After a failed read (-1) the defaults are live, but the
  // existing file is not overwritten.
  if (r == 0) SaveSystemData();
}

int SaveSystemData() { return WriteSavedFile(SaveFilePath("system.dat"), BuildSystemData(), "システム情報のセーブに失敗しました。"); }
