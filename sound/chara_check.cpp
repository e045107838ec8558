/*
 * Matches voice names to speaker rows by prefix and decides from a voice's timing data whether the
 * mouth is still. Load fills m_LipData, and MarkVoice separately records the start tick and may
 * switch sprite groups on; RestsNow needs both, as it compares the time since that tick with the
 * loaded intervals. ResetSyncSprites switches the groups off again but leaves the timing and the
 * tick alone.
 */
#include "sound/chara_check.h"

#include <cstring>

#include "app/core/app_base.h"
#include "archive/arc.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "sound/scene_link.h"

// The row index is the result of a search and the first match wins, so the order of rows is part
// of the speaker numbering.
const SpeakerRow g_SpeakerGroup2[4] = {{"aa", 36, 37}, {"vaa", 36, 37}, {"da", 40, 41}, {"db", 40, 41}};
const SpeakerRow g_SpeakerGroup1[8] = {{"ga", 38, 39}, {"ha", 40, 41}, {"hb", 40, 41}, {"hc", 40, 41},
                                       {"hd", 40, 41}, {"he", 40, 41}, {"hf", 40, 41}, {"hg", 40, 41}};

namespace {

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The name's first characters, as many as the prefix has, equal it without regard to case.
bool starts_nocase(const std::string& name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (fold(uint8_t(name[i])) != fold(uint8_t(prefix[i]))) return false;
  return true;
}

template <size_t N>
int find_speaker(const SpeakerRow (&rows)[N], const std::string& name, uint32_t* row) {
  for (size_t i = 0; i < N; ++i) {
    if (starts_nocase(name, rows[i].prefix)) {
      *row = uint32_t(i);
      return 1;
    }
  }
  *row = 0xFFFF;
  return 0;
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The sprites of the lip-sync family: a name beginning with "T1" (ignoring case) and not
// followed by a digit.
bool in_family(const std::string& name) {
  // "T1" and "t1a" belong to the family, "T12" does not.
  return starts_nocase(name, "T1") && !(name.size() > 2 && name[2] >= '0' && name[2] <= '9');
}

}  // namespace

int FindSpeakerGroup1(const std::string& name, uint32_t* row) { return find_speaker(g_SpeakerGroup1, name, row); }
int FindSpeakerGroup2(const std::string& name, uint32_t* row) { return find_speaker(g_SpeakerGroup2, name, row); }

int CCharaCheck::Load(const std::string& loose_path, CArc* archive, const std::string& member) {
  // Cleared first, so a failed load leaves no timing of the previous voice behind, and Rests then
  // answers false.
  m_LipData.clear();
  if (archive) {
    const int32_t size = archive->GetSize(member.c_str());
    // A given archive is the only source: a missing member fails without trying the loose file. A
    // size of 0 succeeds with empty data.
    if (size == -1) return 0;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size > 0 && archive->ReadMember(member.c_str(), data.data()) < 0) return 0;
    m_LipData = std::move(data);
    return 1;
  }
  auto data = plat::read_file(loose_path);
  if (!data) return 0;
  m_LipData = std::move(*data);
  return 1;
}

int CCharaCheck::MarkVoice(const std::string& name) {
  if (starts_nocase(name, "mwd")) {
    g_SoundSceneLink.ForEachLipGroup(
        [](const std::string& sprite, int32_t& running, void*) {
          if (in_family(sprite)) running = 1;
        },
        nullptr);
  }
  m_dwStart = plat::time_ms();
  return 1;
}

bool CCharaCheck::Rests(uint32_t elapsed) const {
  const size_t size = m_LipData.size();
  const uint8_t* d = m_LipData.data();
  uint32_t prev = 0;
  for (size_t i = 0; i < 16; ++i) {
    // A pair the file does not hold whole is not there.
    if (20 + 8 * i + 8 > size) return false;
    // The size test above already covers these bytes. This value counts as the previous end if the
    // first pair is already the end mark.
    if (i == 0) prev = le32(d + 16);
    const uint32_t s = le32(d + 20 + 8 * i), e = le32(d + 24 + 8 * i);
    // Two words of all ones end the list, and from then on the mouth rests once the last end has
    // passed. With the single pair 200 to 300, it rests at 250 and 400 but not at 100 or 300.
    if (s == 0xFFFFFFFFu && e == 0xFFFFFFFFu) return prev < elapsed;
    if (s < elapsed && elapsed < e) return true;
    prev = e;
  }
  return false;
}

// Unsigned subtraction stays right when the tick wraps: a start of 0xFFFFFFF0 and a current tick
// of 0x10 give 32 ms.
bool CCharaCheck::RestsNow() const { return Rests(plat::time_ms() - m_dwStart); }

void ResetSyncSprites() {
  g_SoundSceneLink.ForEachLipGroup([](const std::string&, int32_t& running, void*) { running = 0; }, nullptr);
}

CCharaCheck* CharaCheck() { return g_App.m_pCharaCheck; }
