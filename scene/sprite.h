// The image records of the scene (sprites, buttons, gauges) and their tables. Pixel blocks are
// owned by the record; a table owns its records.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/cell_image.h"

// Kind-2 animation group: its sequence length, position, run state, random pause and rectangle.
struct CGroupRec {
  int16_t m_sCount = 0;
  int16_t m_sStep = 0;
  int32_t m_bRunning = 0;
  int16_t m_sPause = 0;
  int32_t m_nX = 0, m_nY = 0, m_nW = 0, m_nH = 0;
};

struct CSprite {
  virtual ~CSprite() = default;

  CSprite* m_pNext = nullptr;
  int16_t m_sX = 0, m_sY = 0;
  int16_t m_sWidth = 0, m_sHeight = 0;  // full height: every cell together
  int8_t m_cCellsM1 = 0;
  int8_t m_cKind = 0;
  int8_t m_cBlend = 0;
  int8_t m_cCell = 0;
  std::vector<uint8_t> m_Palette;  // 1024 bytes B,G,R,unused for kinds 8 and -8
  std::vector<uint8_t> m_Pixels;
  std::vector<uint8_t> m_Alpha;    // kind -8: one byte a pixel
  std::string m_szName;            // as asked for; empty: not shown
  int8_t m_cSystem = 0;            // 0 normal, 1 system, 2 system at the window opacity
  int8_t m_cAnchor = 0;            // 0 left, 1 centre, 2 right
  std::vector<uint8_t> m_Seq;      // frame sets: the file's sequence table
  uint16_t m_wFrames = 0;
  uint16_t m_wGroups = 0;
  uint16_t m_wCurSeq = 0;
  uint16_t m_wCurStep = 0;
  std::vector<CGroupRec> m_GroupRecs;   // kind 2
  std::vector<CellFrame> m_FrameTable;  // kind 2: the frames, then one rest image per group from 1

  bool Shown() const { return !m_szName.empty(); }
  bool IsFrameSet() const { return m_cKind == 1 || m_cKind == 2 || m_cKind == 3; }
  int32_t CellHeight() const { return m_sHeight / (int32_t(m_cCellsM1) + 1 > 0 ? int32_t(m_cCellsM1) + 1 : 1); }
};

struct CButtonSprite : CSprite {
  std::string m_szCommand;  // window buttons: savemenu, loadmenu, ...; empty for script buttons
  int32_t m_nPress = 0;
  std::unique_ptr<CSprite> m_pIndicator;
  int16_t m_sCapX = 0, m_sCapY = 0;
  std::string m_szCaption;
};

struct CGauge {
  uint8_t m_byRed = 0, m_byGreen = 0, m_byBlue = 0;
  int16_t m_sX = 0, m_sY = 0, m_sWidth = 0, m_sHeight = 0;
  int8_t m_cTrans = 0;
  uint8_t m_byShown = 0;
  int16_t m_sDir = 0;
  int16_t m_sMax = 0;
  int16_t m_sValue = 0;
};

// Entry 0 is the background.
extern std::vector<std::unique_ptr<CSprite>> g_ppSprite;
extern std::vector<std::unique_ptr<CButtonSprite>> g_ppButton;
extern std::vector<std::unique_ptr<CGauge>> g_ppGauge;
// Counts up whenever the sprite table is made again (the order warning is per table).
extern uint32_t g_nSpriteTableSerial;

// Limits on what scripts may ask for: table sizes and the sides of a made image.
constexpr int32_t kMaxTableCount = 4096;
constexpr int32_t kMaxMadeSide = 8192;
// Sides a loaded image may have.
constexpr int32_t kMaxImageSide = 16384;

// Null when i is outside the table.
CSprite* SpriteAt(int64_t i);
CButtonSprite* ButtonAt(int64_t i);
CGauge* GaugeAt(int64_t i);

// A fresh record as the table commands make it: one-byte pixel block, a palette, no name.
std::unique_ptr<CSprite> MakeTableSprite();
std::unique_ptr<CButtonSprite> MakeTableButton();

// Engine set-up and teardown of the three tables (empty until the script makes them).
void InitSpriteTables();
void ReleaseSpriteTables();

// Sequence entry g of a frame set: its kind byte, item count and item i (0 when absent).
int32_t GetSequenceLength(const CSprite* spr, int32_t g);
int32_t GetSequenceKind(const CSprite* spr, int32_t g);
int32_t GetSequenceItem(const CSprite* spr, int32_t g, int32_t i);
// Kind 2, g below the group count: group g's rectangle.
bool GetGroupRect(const CSprite* spr, int32_t g, CellRect* out);
void FreeSpriteFrames(CSprite* spr);
void FreeSpriteRects(CSprite* spr);
