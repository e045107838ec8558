// The settings screen's 44 rows and what kind of control each is. The chip sheet (584 x 384)
// holds the looks: tabs, initialise and return in columns of three looks, the radio, toggle and
// knob looks side by side, and the two font arrows.
#pragma once
#include <cstdint>

#include "screens/mode_button.h"

constexpr int32_t kConfigRows = 44;
constexpr int32_t kConfigSheetWidth = 584;
constexpr int32_t kConfigSheetHeight = 384;
constexpr int32_t kWindowImageWidth = 1280;
constexpr int32_t kWindowImageHeight = 288;
// A knob travels 306 pixels along its track; the knob itself is 16 wide.
constexpr int32_t kTrackLength = 306;

// Looks of the radio rows, the toggle rows and the knobs (normal, hover, pressed, fourth). A
// knob's fourth field holds the track length.
#define QOR_RADIO 344, 192, 392, 192, 440, 192, 488, 192
#define QOR_TOGGLE 344, 240, 392, 240, 440, 240, 392, 240
#define QOR_KNOB 536, 192, 552, 192, 568, 192, kTrackLength, 0
#define QOR_INIT 0, 192, 0, 256, 0, 320, 0, 192
#define QOR_RETURN 216, 192, 216, 256, 216, 320, 216, 192

constexpr ModeButton kConfigRowsTable[kConfigRows] = {
    {32, 27, 232, 64, 0, 0, 0, 64, 0, 128, 0, 0, 0, 0},
    {1016, 27, 232, 64, 232, 0, 232, 64, 232, 128, 232, 0, 0, 0},
    {128, 154, 48, 48, QOR_RADIO, 0, 0},
    {338, 154, 48, 48, QOR_RADIO, 0, 0},
    {175, 249, 48, 48, QOR_RADIO, 0, 0},
    {385, 249, 48, 48, QOR_RADIO, 0, 0},
    {788, 249, 48, 48, QOR_RADIO, 0, 0},
    {998, 249, 48, 48, QOR_RADIO, 0, 0},
    {97, 342, 48, 48, QOR_RADIO, 0, 0},
    {236, 342, 48, 48, QOR_RADIO, 0, 0},
    {368, 342, 48, 48, QOR_RADIO, 0, 0},
    {482, 342, 48, 48, QOR_RADIO, 0, 0},
    {174, 442, 16, 40, QOR_KNOB, 0, 1},
    {182, 538, 330, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {109, 532, 40, 40, 344, 288, 384, 288, 424, 288, 344, 288, 0, 0},
    {533, 532, 40, 40, 344, 328, 384, 328, 424, 328, 344, 328, 0, 0},
    {998, 342, 48, 48, QOR_RADIO, 0, 0},
    {788, 342, 48, 48, QOR_RADIO, 0, 0},
    {765, 154, 48, 48, QOR_RADIO, 0, 0},
    {975, 154, 48, 48, QOR_RADIO, 0, 0},
    // The preview: its normal point is the source in the scene screen, its hover point the
    // source in the window image.
    {754, 448, 372, 80, 465, 623, 479, 93, 0, 0, 0, 0, 0, 0},
    {787, 539, 16, 40, QOR_KNOB, 0, 0},
    {329, 652, 216, 64, QOR_INIT, 0, 0},
    {790, 652, 128, 64, QOR_RETURN, 0, 0},
    {196, 154, 16, 40, QOR_KNOB, 0, 1},
    {93, 148, 48, 48, QOR_TOGGLE, 0, 0},
    {196, 249, 16, 40, QOR_KNOB, 0, 1},
    {93, 245, 48, 48, QOR_TOGGLE, 0, 0},
    {196, 343, 16, 40, QOR_KNOB, 0, 1},
    {93, 340, 48, 48, QOR_TOGGLE, 0, 0},
    {119, 437, 48, 48, QOR_RADIO, 0, 0},
    {347, 437, 48, 48, QOR_RADIO, 0, 0},
    {56, 531, 48, 48, QOR_RADIO, 0, 0},
    {147, 531, 48, 48, QOR_RADIO, 0, 0},
    {329, 531, 48, 48, QOR_RADIO, 0, 0},
    {420, 531, 48, 48, QOR_RADIO, 0, 0},
    {883, 154, 16, 40, QOR_KNOB, 0, 1},
    {808, 148, 48, 48, QOR_TOGGLE, 0, 0},
    {883, 249, 16, 40, QOR_KNOB, 0, 1},
    {808, 245, 48, 48, QOR_TOGGLE, 0, 0},
    {883, 343, 16, 40, QOR_KNOB, 0, 1},
    {808, 340, 48, 48, QOR_TOGGLE, 0, 0},
    {329, 652, 216, 64, QOR_INIT, 0, 0},
    {790, 652, 128, 64, QOR_RETURN, 0, 0},
};
#undef QOR_RADIO
#undef QOR_TOGGLE
#undef QOR_KNOB
#undef QOR_INIT
#undef QOR_RETURN

// Rows by what they are.
enum ConfigRow : int32_t {
  kTab0 = 0,
  kTab1 = 1,
  kDisplayWindow = 2,
  kDisplayFull = 3,
  kEffectsShown = 4,
  kEffectsSkipped = 5,
  kGlideOn = 6,
  kGlideOff = 7,
  kTextSpeed0 = 8,  // to 11
  kAutoSpeed = 12,
  kFontName = 13,
  kFontPrev = 14,
  kFontNext = 15,
  kSkipReadOn = 16,
  kSkipReadOff = 17,
  kClickStopsOn = 18,
  kClickStopsOff = 19,
  kPreview = 20,
  kOpacity = 21,
  kInit0 = 22,
  kReturn0 = 23,
  kBgmLevel = 24,
  kBgmSwitch = 25,
  kVoiceLevel = 26,
  kVoiceSwitch = 27,
  kSeLevel = 28,
  kSeSwitch = 29,
  kDuckOn = 30,
  kDuckOff = 31,
  kGroup0Set = 32,
  kGroup0Clear = 33,
  kGroup1Set = 34,
  kGroup1Clear = 35,
  kSpeaker36 = 36,
  kSpeaker37 = 37,
  kSpeaker38 = 38,
  kSpeaker39 = 39,
  kSpeaker40 = 40,
  kSpeaker41 = 41,
  kInit1 = 42,
  kReturn1 = 43,
};

// The radio groups: first and last row of each.
struct RadioGroup {
  int32_t first, last;
};
constexpr RadioGroup kRadioGroups[] = {{2, 3}, {4, 5}, {6, 7}, {8, 11}, {16, 17}, {18, 19}, {30, 31}, {32, 33}, {34, 35}};

// The sliders of each page, in the order a click on a track tries them.
constexpr int32_t kPage0Sliders[] = {kAutoSpeed, kOpacity};
constexpr int32_t kPage1Sliders[] = {kBgmLevel, kVoiceLevel, kSeLevel, kSpeaker36, kSpeaker38, kSpeaker40};

enum class ControlKind { kNone, kTab, kRadio, kToggle, kSlider, kFontArrow, kFontName, kPreview, kButton };

constexpr ControlKind KindOfRow(int32_t row) {
  switch (row) {
    case kTab0:
    case kTab1:
      return ControlKind::kTab;
    case kAutoSpeed:
    case kOpacity:
    case kBgmLevel:
    case kVoiceLevel:
    case kSeLevel:
    case kSpeaker36:
    case kSpeaker38:
    case kSpeaker40:
      return ControlKind::kSlider;
    case kBgmSwitch:
    case kVoiceSwitch:
    case kSeSwitch:
    case kSpeaker37:
    case kSpeaker39:
    case kSpeaker41:
      return ControlKind::kToggle;
    case kFontPrev:
    case kFontNext:
      return ControlKind::kFontArrow;
    case kFontName:
      return ControlKind::kFontName;
    case kPreview:
      return ControlKind::kPreview;
    case kInit0:
    case kReturn0:
    case kInit1:
    case kReturn1:
      return ControlKind::kButton;
    default:
      return row >= 0 && row < kConfigRows ? ControlKind::kRadio : ControlKind::kNone;
  }
}

// Rows 0 and 1 are on both pages; page 0 holds 2 to 23, page 1 24 to 43.
constexpr bool RowOnPage(int32_t row, int32_t page) {
  if (row == kTab0 || row == kTab1) return true;
  return page == 0 ? row >= 2 && row <= 23 : row >= 24 && row <= 43;
}

// A slider's knob offset for a value 0..100, and the value its offset stands for, read back with
// rounding so that every value comes back as it was placed.
constexpr int32_t KnobOffset(int32_t value, int32_t flag) {
  const int32_t o = value * kTrackLength / 100;
  return flag == 1 ? kTrackLength - o : o;
}
constexpr int32_t KnobValue(int32_t offset, int32_t flag) {
  const int32_t o = flag == 1 ? kTrackLength - offset : offset;
  return (o * 100 + kTrackLength / 2) / kTrackLength;
}
