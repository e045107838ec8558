// The heroine-parameter screen's layout and variables: a row per value of each of the five
// gauges (drawn with the row's normal look over the background's rectangle), then the OK button;
// the integer variables of the root list the gauges come from, in the order they are read.
#pragma once
#include <cstdint>

#include "screens/mode_button.h"

constexpr int32_t kStigmaRows = 41;
constexpr int32_t kStigmaOkRow = 40;
constexpr int32_t kStigmaGauges = 5;
constexpr int32_t kStigmaSheetWidth = 1664;
constexpr int32_t kStigmaSheetHeight = 456;

// Rows 16 and 17 (gauge 3, values 4 and 5) take their looks off the 64-pixel steps of the other
// rows: the game's sheet is laid out for them.
constexpr ModeButton kStigmaModeRows[kStigmaRows] = {
    {102, 398, 64, 56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 0
    {102, 398, 64, 56, 64, 0, 64, 0, 64, 0, 64, 0, 0, 0},
    {102, 398, 64, 56, 128, 0, 128, 0, 128, 0, 128, 0, 0, 0},
    {102, 398, 64, 56, 192, 0, 192, 0, 192, 0, 192, 0, 0, 0},
    {102, 398, 64, 56, 256, 0, 256, 0, 256, 0, 256, 0, 0, 0},
    {102, 398, 64, 56, 320, 0, 320, 0, 320, 0, 320, 0, 0, 0},
    {270, 370, 64, 56, 0, 56, 0, 56, 0, 56, 0, 56, 0, 0},  // 6
    {270, 370, 64, 56, 64, 56, 64, 56, 64, 56, 64, 56, 0, 0},
    {270, 370, 64, 56, 128, 56, 128, 56, 128, 56, 128, 56, 0, 0},
    {270, 370, 64, 56, 192, 56, 192, 56, 192, 56, 192, 56, 0, 0},
    {270, 370, 64, 56, 256, 56, 256, 56, 256, 56, 256, 56, 0, 0},
    {270, 370, 64, 56, 320, 56, 320, 56, 320, 56, 320, 56, 0, 0},
    {417, 392, 64, 56, 0, 112, 0, 112, 0, 112, 0, 112, 0, 0},  // 12
    {417, 392, 64, 56, 64, 112, 64, 112, 64, 112, 64, 112, 0, 0},
    {417, 392, 64, 56, 128, 112, 128, 112, 128, 112, 128, 112, 0, 0},
    {417, 392, 64, 56, 192, 112, 192, 112, 192, 112, 192, 112, 0, 0},
    {417, 392, 64, 56, 192, 112, 192, 114, 192, 114, 192, 114, 0, 0},  // 16
    {417, 392, 64, 56, 240, 112, 240, 114, 240, 114, 240, 114, 0, 0},
    {687, 263, 80, 176, 0, 280, 0, 280, 0, 280, 0, 280, 0, 0},  // 18
    {687, 263, 80, 176, 80, 280, 80, 280, 80, 280, 80, 280, 0, 0},
    {687, 263, 80, 176, 160, 280, 160, 280, 160, 280, 160, 280, 0, 0},
    {687, 263, 80, 176, 240, 280, 240, 280, 240, 280, 240, 280, 0, 0},
    {687, 263, 80, 176, 320, 280, 320, 280, 320, 280, 320, 280, 0, 0},
    {687, 263, 80, 176, 400, 280, 400, 280, 400, 280, 400, 280, 0, 0},
    {687, 263, 80, 176, 480, 280, 480, 280, 480, 280, 480, 280, 0, 0},
    {687, 263, 80, 176, 560, 280, 560, 280, 560, 280, 560, 280, 0, 0},
    {687, 263, 80, 176, 640, 280, 640, 280, 640, 280, 640, 280, 0, 0},
    {687, 263, 80, 176, 720, 280, 720, 280, 720, 280, 720, 280, 0, 0},
    {687, 263, 80, 176, 800, 280, 800, 280, 800, 280, 800, 280, 0, 0},
    {687, 263, 80, 176, 880, 280, 880, 280, 880, 280, 880, 280, 0, 0},
    {687, 263, 80, 176, 960, 280, 960, 280, 960, 280, 960, 280, 0, 0},
    {687, 263, 80, 176, 1040, 280, 1040, 280, 1040, 280, 1040, 280, 0, 0},
    {785, 429, 208, 112, 0, 168, 0, 168, 0, 168, 0, 168, 0, 0},  // 32
    {785, 429, 208, 112, 208, 168, 208, 168, 208, 168, 208, 168, 0, 0},
    {785, 429, 208, 112, 416, 168, 416, 168, 416, 168, 416, 168, 0, 0},
    {785, 429, 208, 112, 624, 168, 624, 168, 624, 168, 624, 168, 0, 0},
    {785, 429, 208, 112, 832, 168, 832, 168, 832, 168, 832, 168, 0, 0},
    {785, 429, 208, 112, 1040, 168, 1040, 168, 1040, 168, 1040, 168, 0, 0},
    {785, 429, 208, 112, 1248, 168, 1248, 168, 1248, 168, 1248, 168, 0, 0},
    {785, 429, 208, 112, 1456, 168, 1456, 168, 1456, 168, 1456, 168, 0, 0},
    {469, 543, 96, 32, 384, 0, 384, 32, 384, 64, 384, 64, 0, 0},  // 40
};

// The variables, in the order they are read.
enum StigmaVar : int32_t {
  kHeroA00, kHeroA01, kHeroA02, kHeroA03, kHeroA04, kHeroA05, kHeroAPrm, kHeroAPrmO,
  kHeroB00, kHeroB01, kHeroB02, kHeroB03, kHeroB04, kHeroB05, kHeroBPrm, kHeroBPrmO,
  kHeroC00, kHeroC01, kHeroC02, kHeroC03, kHeroC04, kHeroC05, kHeroCPrm, kHeroCPrmO,
  kHeroDPrm, kHeroDPrmO,
  kHeroE00, kHeroEPrm, kHeroEPrmO,
  kStigmaVars
};
constexpr const char* kStigmaVarNames[kStigmaVars] = {
    "iHeroA_00", "iHeroA_01", "iHeroA_02", "iHeroA_03", "iHeroA_04", "iHeroA_05", "iHeroA_prm", "iHeroA_prm_o",
    "iHeroB_00", "iHeroB_01", "iHeroB_02", "iHeroB_03", "iHeroB_04", "iHeroB_05", "iHeroB_prm", "iHeroB_prm_o",
    "iHeroC_00", "iHeroC_01", "iHeroC_02", "iHeroC_03", "iHeroC_04", "iHeroC_05", "iHeroC_prm", "iHeroC_prm_o",
    "iHeroD_prm", "iHeroD_prm_o",
    "iHeroE_00", "iHeroE_prm", "iHeroE_prm_o",
};
constexpr const char* kStigmaEndVar = "iGameEnd";

// Each gauge: its first row and number of values, its value and last shown value, the step its
// phase starts at and where its light effect is added (gauges 1 to 3; the fourth is wiped in
// with the rule mask, the fifth cross-faded).
struct StigmaGauge {
  int32_t first_row, values;
  StigmaVar value, shown;
  int32_t phase;
  int32_t effect_x, effect_y;
};
constexpr StigmaGauge kStigmaGaugeTable[kStigmaGauges] = {
    {0, 6, kHeroAPrm, kHeroAPrmO, 10, -42, 226},
    {6, 6, kHeroBPrm, kHeroBPrmO, 40, 126, 198},
    {12, 6, kHeroCPrm, kHeroCPrmO, 70, 273, 220},
    {18, 14, kHeroDPrm, kHeroDPrmO, 100, 0, 0},
    {32, 8, kHeroEPrm, kHeroEPrmO, 130, 0, 0},
};
// The step from which the OK button answers, and the last step.
constexpr int32_t kStigmaOkStep = 160;
constexpr int32_t kStigmaLastStep = 161;
// A timeline tick comes when more than this has passed since the last.
constexpr uint32_t kStigmaTickMs = 33;
