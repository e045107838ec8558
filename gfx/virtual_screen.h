// The four 1280 x 720 virtual screens the picture is built in, their copies to each other and to
// the window, and the fills and blits that draw images onto them.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/buffer.h"
#include "platform/critical_section.h"
#include "platform/font.h"
#include "platform/types.h"

constexpr int32_t kVsWidth = 1280;
constexpr int32_t kVsHeight = 720;

struct VirtualScreen {
  BitmapInfoHeader m_Header;
  void* m_hDC = nullptr;
  void* m_hBitmap = nullptr;
  void* m_hOldBitmap = nullptr;
  void* m_hFont = nullptr;
  void* m_hOldFont = nullptr;
  // The text side: the font chosen by VsSetFont, its description and metrics, the glyph state.
  std::unique_ptr<plat::Font> m_pFont;
  LOGFONTA m_lf;
  TEXTMETRICA m_tm;
  int32_t m_nGlyphBufSize = 0;
  const uint8_t* m_pLastGlyph = nullptr;
  uint32_t m_crText = 0;         // 0x00BBGGRR
  RgbQuad m_aPalette[256] = {};  // default palette of VsBlitIndexed
  uint8_t* m_pcBits = nullptr;   // row y at y * 5120 bytes
  std::vector<uint8_t> m_Pixels;
};

// The window whose picture presenting copies into (the window DC of the screens).
extern HWND g_hdcVsWindow;
extern int32_t g_nVsBitCount;
extern VirtualScreen* g_pVsScene;
extern uint8_t* g_pSceneBits;
extern VirtualScreen* g_pVsCompose;
extern uint8_t* g_pComposeBits;
extern VirtualScreen* g_pVsPrevious;
extern uint8_t* g_pPreviousBits;
extern VirtualScreen* g_pVsDisplay;
extern uint8_t* g_pDisplayBits;
extern VirtualScreen* g_pVsPresent;
extern CBuffer g_DisplayView;
extern CBuffer g_ComposeView;
extern CCriticalSection g_ScreenLock;
// The MMX switch the views of the screens carry (the application object's CAppBase::m_nUseMmx,
// handed over when the screens are made).
extern int32_t* g_pnVsMmx;

// A zeroed screen of g_nVsBitCount bits, or null after the "VirtualScreen生成エラー" box.
VirtualScreen* VsCreate();
void VsRelease(VirtualScreen* vs);
// The set-up of the four screens against a window: scene, composition, previous, display, the
// views, the present screen. 0 when any screen could not be made (then none is left), which
// the start-up reports as its failure; 1 otherwise.
int VsCreateScreens(HWND window, int32_t* mmx_switch);
void VsReleaseScreens();
void InitScreenViews(VirtualScreen* display, VirtualScreen* compose, int32_t* mmx_switch);
// A view over a screen's pixels carrying the MMX switch.
void VsView(const VirtualScreen* vs, CBuffer* view);

// Inclusive source rectangle left..right x top..bottom to (x, y) of another screen.
void VsCopyRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y,
                const VirtualScreen* src, VirtualScreen* dst);
// The whole 1280 x 720 picture of one screen onto another (nothing when either is null).
inline void VsCopyScreen(const VirtualScreen* src, VirtualScreen* dst) {
  VsCopyRect(0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0, src, dst);
}
// Inclusive rectangle of the present screen to (x, y) of the target window's picture.
void VsPresent(int32_t left, int32_t top, int32_t right, int32_t bottom, HWND target, int32_t x,
               int32_t y);
void VsFill(VirtualScreen* vs, uint32_t colour);
// The scripts' RGB word (0x00RRGGBB) to the screens' and the glyphs' colour (0x00BBGGRR).
inline uint32_t RgbToColorref(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }
// 8-bit image with rows of exactly `width` bytes; index 0 is transparent.
void VsBlitIndexed(const RgbQuad* palette, const uint8_t* indices, int32_t x, VirtualScreen* vs,
                   int32_t y, int32_t width, int32_t height);
// Raw 32-bit top-down image: additive, opaque copy (opacity 255) or constant-opacity blend.
void VsBlitImage(int32_t width, VirtualScreen* vs, int32_t x, const uint8_t* pixels, int32_t y,
                 int32_t height, int additive, int32_t opacity);
// The screen's font (face name CP932, cut to 31 bytes on a character boundary) and one
// anti-aliased two-byte character in the screen's text colour.
void VsSetFont(const char* face, VirtualScreen* vs, int32_t height);
void VsDrawGlyph(const char* two_bytes, VirtualScreen* vs, int32_t x, int32_t y);
