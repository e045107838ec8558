/*
 * Allocates and frees the four fixed-size off-screen pictures, draws on them and copies one to the
 * window. VsCreateScreens has to run before VsPresent can show anything: it allocates the screens,
 * publishes them in globals and builds the two lasting views, and VsReleaseScreens undoes that.
 * Copies, fills and raw images wrap a screen in a temporary CBuffer through VsView and leave the
 * clipping to the shared blits, while VsBlitIndexed clips and writes the pixels itself.
 */
#include "gfx/virtual_screen.h"

#include <algorithm>
#include <climits>
#include <new>

#include "gfx/anti_font.h"
#include "gfx/blit.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/window.h"

HWND g_hdcVsWindow = nullptr;
int32_t g_nVsBitCount = 32;
VirtualScreen* g_pVsScene = nullptr;
uint8_t* g_pSceneBits = nullptr;
VirtualScreen* g_pVsCompose = nullptr;
uint8_t* g_pComposeBits = nullptr;
VirtualScreen* g_pVsPrevious = nullptr;
uint8_t* g_pPreviousBits = nullptr;
VirtualScreen* g_pVsDisplay = nullptr;
uint8_t* g_pDisplayBits = nullptr;
// An alias of the display screen after set-up, not a fifth allocation, so it is never deleted
// through this pointer.
VirtualScreen* g_pVsPresent = nullptr;
CBuffer g_DisplayView;
CBuffer g_ComposeView;
CCriticalSection g_ScreenLock;
int32_t* g_pnVsMmx = nullptr;

VirtualScreen* VsCreate() {
  VirtualScreen* vs = new (std::nothrow) VirtualScreen;
  // The depths a DIB section can hold in whole bytes.
  const bool depth_ok = g_nVsBitCount == 16 || g_nVsBitCount == 24 || g_nVsBitCount == 32;
  if (vs && depth_ok) {
    vs->m_Header.biWidth = kVsWidth;
    // A negative height marks the rows as top-down in a DIB header, so row 0 is the top line.
    vs->m_Header.biHeight = -kVsHeight;
    vs->m_Header.biBitCount = static_cast<uint16_t>(g_nVsBitCount);
    // At 32 bits this is 4 * 1280 * 720 = 3686400 bytes.
    vs->m_Header.biSizeImage = static_cast<uint32_t>(g_nVsBitCount / 8 * kVsWidth * kVsHeight);
    try {
      // 16 spare bytes behind the image, as for every buffer the pair paths may touch.
      vs->m_Pixels.assign(size_t(vs->m_Header.biSizeImage) + 16, 0);
      // Points into the vector's storage, so resizing m_Pixels later would leave m_pcBits
      // dangling.
      vs->m_pcBits = vs->m_Pixels.data();
      return vs;
    } catch (const std::bad_alloc&) {
    }
  }
  // Reached when the object or its pixels could not be allocated or the depth is unsupported;
  // deleting null is harmless.
  delete vs;
  plat::message_box(plat::get_active_window(), SJ("VirtualScreen生成エラー"), SJ("vsライブラリエラー"), MB_OK);
  return nullptr;
}

void VsRelease(VirtualScreen* vs) { delete vs; }

void VsView(const VirtualScreen* vs, CBuffer* view) {
  CBuffer::InitView(view, kVsWidth, vs->m_Header.biBitCount, kVsHeight, vs->m_pcBits);
  view->m_pnMmx = g_pnVsMmx;
}

void InitScreenViews(VirtualScreen* display, VirtualScreen* compose, int32_t* mmx_switch) {
  // Set before the views are built, because VsView copies this pointer into each of them.
  g_pnVsMmx = mmx_switch;
  g_AntiFont.Init(nullptr, g_hdcVsWindow, mmx_switch);
  if (display) VsView(display, &g_DisplayView);
  if (compose) VsView(compose, &g_ComposeView);
}

void VsReleaseScreens() {
  g_pVsPresent = nullptr;
  // Walks the addresses of the globals so that each one is nulled after its delete, which makes a
  // second call harmless.
  for (VirtualScreen** vs : {&g_pVsDisplay, &g_pVsPrevious, &g_pVsCompose, &g_pVsScene}) {
    VsRelease(*vs);
    *vs = nullptr;
  }
  g_pDisplayBits = g_pPreviousBits = g_pComposeBits = g_pSceneBits = nullptr;
  // The views still refer to the freed pixels, so they are reset as well.
  g_DisplayView = CBuffer{};
  g_ComposeView = CBuffer{};
}

int VsCreateScreens(HWND window, int32_t* mmx_switch) {
  g_hdcVsWindow = window;
  g_pVsScene = VsCreate();
  g_pSceneBits = g_pVsScene ? g_pVsScene->m_pcBits : nullptr;
  g_pVsCompose = VsCreate();
  g_pComposeBits = g_pVsCompose ? g_pVsCompose->m_pcBits : nullptr;
  g_pVsPrevious = VsCreate();
  g_pPreviousBits = g_pVsPrevious ? g_pVsPrevious->m_pcBits : nullptr;
  g_pVsDisplay = VsCreate();
  g_pDisplayBits = g_pVsDisplay ? g_pVsDisplay->m_pcBits : nullptr;
  // Every later drawing step takes the four screens for granted: without one the game cannot run.
  if (!g_pVsScene || !g_pVsCompose || !g_pVsPrevious || !g_pVsDisplay) {
    // Frees whichever screens did succeed, so a failure leaves no partial set behind.
    VsReleaseScreens();
    return 0;
  }
  InitScreenViews(g_pVsDisplay, g_pVsCompose, mmx_switch);
  g_pVsPresent = g_pVsDisplay;
  return 1;
}

void VsCopyRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y,
                const VirtualScreen* src, VirtualScreen* dst) {
  if (!src || !dst) return;
  CBuffer s, d;
  VsView(src, &s);
  VsView(dst, &d);
  // Both edges are inclusive, so 0..1279 gives a width of 1280; 64-bit arithmetic keeps extreme
  // edges from overflowing.
  const int64_t w = int64_t(right) - left + 1, h = int64_t(bottom) - top + 1;
  if (w <= 0 || h <= 0) return;
  // A moved copy stands for the GDI blit and a same-place copy for the direct one; both are
  // clipped against both screens, so they differ in nothing visible.
  CopyRect32(&s, &d, x, y, static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX)),
             static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX)), left, top);
}

void VsPresent(int32_t left, int32_t top, int32_t right, int32_t bottom, HWND target, int32_t x,
               int32_t y) {
  const VirtualScreen* vs = g_pVsPresent;
  // The blit below passes a stride of four bytes per pixel, which only fits a 32-bit screen.
  if (!vs || vs->m_Header.biBitCount != 32) return;
  if (!target) target = g_hdcVsWindow;
  if (!target) return;
  left = std::clamp(left, 0, kVsWidth);
  right = std::clamp(right, 0, kVsWidth);
  top = std::clamp(top, 0, kVsHeight);
  bottom = std::clamp(bottom, 0, kVsHeight);
  x = std::clamp(x, 0, kVsWidth);
  y = std::clamp(y, 0, kVsHeight);
  CLockGuard lock(&g_ScreenLock);
  plat::blit_to_window(target, vs->m_pcBits, kVsWidth, kVsHeight, kVsWidth * 4, x, y,
                       right - left + 1, bottom - top + 1, left, top);
}

void VsFill(VirtualScreen* vs, uint32_t colour) {
  if (!vs || vs->m_Header.biBitCount != 32) return;
  CBuffer v;
  VsView(vs, &v);
  BufFillRect(&v, 0, 0, kVsWidth, kVsHeight, colour);
}

namespace {
// The visible span of an image at pos with n pixels on a screen axis of `size`, and where the
// source starts; false when nothing shows.
bool visible_span(int32_t pos, int32_t n, int32_t size, int64_t& start, int64_t& count,
                  int64_t& skip) {
  if (n <= 0) return false;
  if (pos >= 0) {
    start = pos;
    skip = 0;
    // With pos 1200, n 300 and size 1280, 80 pixels show; a pos at or past size gives no positive
    // count and the result is false.
    count = std::min<int64_t>(n, int64_t(size) - pos);
  } else {
    start = 0;
    skip = -int64_t(pos);
    // With pos -100 and n 300, the first 100 source pixels are skipped and 200 are drawn from 0;
    // an image wholly before the edge clamps to 0.
    count = std::clamp<int64_t>(int64_t(pos) + n, 0, size);
  }
  return count > 0;
}
}  // namespace

void VsBlitIndexed(const RgbQuad* palette, const uint8_t* indices, int32_t x, VirtualScreen* vs,
                   int32_t y, int32_t width, int32_t height) {
  if (!vs || !indices || vs->m_Header.biBitCount != 32) return;
  if (!palette) palette = vs->m_aPalette;
  int64_t x0, cw, sx, y0, ch, sy;
  if (!visible_span(x, width, kVsWidth, x0, cw, sx) || !visible_span(y, height, kVsHeight, y0, ch, sy))
    return;
  for (int64_t r = 0; r < ch; ++r) {
    // Source rows advance by the full image width even when only cw pixels of each are drawn.
    const uint8_t* s = indices + (sy + r) * width + sx;
    uint8_t* d = vs->m_pcBits + ((y0 + r) * kVsWidth + x0) * 4;
    for (int64_t c = 0; c < cw; ++c, d += 4) {
      if (!s[c]) continue;
      const RgbQuad& q = palette[s[c]];
      d[0] = q.rgbBlue;
      d[1] = q.rgbGreen;
      d[2] = q.rgbRed;
      d[3] = 0;
    }
  }
}

void VsBlitImage(int32_t width, VirtualScreen* vs, int32_t x, const uint8_t* pixels, int32_t y,
                 int32_t height, int additive, int32_t opacity) {
  if (!vs || !pixels || width <= 0 || height <= 0) return;
  CBuffer img, v;
  CBuffer::InitView(&img, width, 32, height, const_cast<uint8_t*>(pixels));
  VsView(vs, &v);
  // The blits' own clipping moves the source start for a negative position.
  if (additive)
    BufAddBlit(&v, x, y, width, height, &img, 0, 0);
  else if (opacity == 255)
    CopyRect32(&img, &v, x, y, width, height, 0, 0);
  else
    FadeRect32(&v, x, y, width, height, &img, 0, 0, opacity);
}
