#include "scene/pix_fr_layer.h"

#include <algorithm>
#include <cstdlib>

#include "app/core/app_base.h"
#include "gfx/abm_decoder.h"
#include "gfx/blit.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"

namespace {

int64_t wrap(int64_t v, int64_t n) {
  const int64_t m = v % n;
  return m < 0 ? m + n : m;
}

}  // namespace

bool ReadAbmFile(const std::string& name, std::vector<uint8_t>* out) { return LoadGrpFilePlain(name + ".abm", out); }

int CPixFrLayer::CreateImage(const std::string& name) {
  std::vector<uint8_t> file;
  if (!ReadAbmFile(name, &file)) return 0;
  AbmShell shell;
  if (!ReadAbmShell(file.data(), file.size(), &shell, nullptr)) return 0;
  const int32_t w = shell.width, h = std::abs(shell.height);
  auto buf = std::make_unique<CBuffer>();
  // Sizes come from the file: one beyond what the engine loads counts as pixels it cannot hold.
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || buf->Create(1, h, w, &g_App.m_nUseMmx) != 0) {
    ShowWarning(SJ("m_pcPixFr の作成に失敗しました。"));
    return 0;
  }
  DecodeAbmToBuffer(file.data(), file.size(), buf.get());
  m_pcPixFr = std::move(buf);
  return 1;
}

int CPixFrLayer::Reload(const std::string& name) {
  Release();
  return CreateImage(name);
}

int CPixFrLayer::Load(const std::string& name) {
  // The old picture is gone with a failed load: a layer left on would count as running with
  // nothing to show.
  if (!Reload(name)) {
    m_nState = 0;
    return 0;
  }
  m_nState = 1;
  m_nOffsetX = m_pcPixFr->Width();
  m_nOffsetY = m_pcPixFr->Height();
  m_szName = name;
  return 1;
}

bool CPixFrLayer::Draw(CBuffer* view, int advance, CBuffer* copy) {
  if (advance == 1) {
    if (m_nState == 1) {
      m_nAlpha = std::clamp(m_nAlpha + (255 - m_nAlpha) / 4, 0, 255);
    } else if (m_nState == 2) {
      m_nAlpha -= m_nAlpha / 4;
      if (m_nAlpha < 16) m_nAlpha = 0;
    }
  }
  const CBuffer* img = m_pcPixFr.get();
  bool drawn = false;
  if (m_nState != 0 && !(m_pSwitch && *m_pSwitch == 1) && img && img->Width() >= 1280 && img->Height() >= 720 &&
      view && view->m_pcPix) {
    // Screen pixel (x, y) shows the picture's (x - offset x, y - offset y), wrapped: at most two
    // pieces across and two down.
    const int64_t W = img->Width(), H = img->Height();
    const int32_t ix = int32_t(wrap(-int64_t(m_nOffsetX), W)), iy = int32_t(wrap(-int64_t(m_nOffsetY), H));
    drawn = BlendFadeWrapped32(view, img, ix, iy, m_nAlpha, copy);
    m_nOffsetX += m_nDx;
    if (m_nOffsetX < -1280) m_nOffsetX = img->Width();
    else if (m_nOffsetX > img->Width()) m_nOffsetX = -1280;
    m_nOffsetY += m_nDy;
    if (m_nOffsetY <= -721) m_nOffsetY = img->Height();
    else if (m_nOffsetY > img->Height()) m_nOffsetY = -720;
  }
  if (m_nAlpha == 0) m_nState = 0;
  return drawn;
}

void CPixFrLayer::Release() {
  if (m_pcPixFr) CBuffer::Release(m_pcPixFr.get());
  m_pcPixFr.reset();
}
