// The name box and the two cell images: loaded once at start-up, the box drawn with a window.
#include <algorithm>
#include <cstring>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "archive/arc.h"
#include "archive/grp_file.h"
#include "gfx/abm_decoder.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/trace.h"
#include "scene/msg_window.h"
#include "scene/screen_copy.h"
#include "scene/sprite_draw.h"
#include "script/system_data.h"

namespace {

// Loads the name box and two cell images into records held by the main object, and blends the box
// over a window's background at the current opacity. Each load starts with a new record and sets
// m_bLoaded only after decoding has succeeded, so readers going through loaded() treat a missing
// or broken image as absent and fall back to default sizes or draw nothing. Without a main object,
// loading and releasing do nothing.
constexpr int32_t kMaxCellSide = 4096;

void message(const char* utf8) { plat::message_box(g_hWnd, SJ(utf8), SJ("メッセージ"), MB_OK); }

// The shell's width and height as stored (a negative height is a top-down image).
bool shell_size(const std::vector<uint8_t>& file, int32_t* w, int32_t* h) {
  // The 54 bytes are the 14-byte file header and the 40-byte info header. This check also covers
  // the two header copies in make_surface.
  if (file.size() < 54) return false;
  auto le32 = [&](size_t o) {
    return static_cast<int32_t>(uint32_t(file[o]) | uint32_t(file[o + 1]) << 8 | uint32_t(file[o + 2]) << 16 |
                                uint32_t(file[o + 3]) << 24);
  };
  *w = le32(18);
  // INT32_MIN has no positive counterpart, so it becomes INT32_MAX, which make_surface then
  // refuses as too large.
  const int32_t sh = le32(22);
  *h = sh == INT32_MIN ? INT32_MAX : (sh < 0 ? -sh : sh);
  return true;
}

// The surface of the image's size; false after the box naming it.
bool make_surface(CCellSurface* s, const std::vector<uint8_t>& file, const char* surface_message) {
  int32_t w = 0, h = 0;
  // The size limits are tested before Create runs, so no buffer is requested for a refused size: a
  // side of 4096 passes, 4097 does not.
  if (!shell_size(file, &w, &h) || w <= 0 || h <= 0 || w > kMaxCellSide || h > kMaxCellSide ||
      s->m_Buf.Create(1, h, w, &g_App.m_nUseMmx) != 0) {
    message(surface_message);
    return false;
  }
  std::memcpy(s->m_abyFileHeader, file.data(), 14);
  std::memcpy(s->m_abyInfoHeader, file.data() + 14, 40);
  return true;
}

// The pointer to member lets the same helpers serve all three records; null means there is no main
// object or no record.
CCellSurface* surface(CCellSurface* CQorBase::*member) {
  CQorBase* q = g_App.m_pQorBase;
  return q ? q->*member : nullptr;
}

// A record of the main object made afresh (the old one freed).
CCellSurface* fresh(CCellSurface* CQorBase::*member) {
  CQorBase* q = g_App.m_pQorBase;
  if (!q) return nullptr;
  delete (q->*member);
  q->*member = new CCellSurface;
  return q->*member;
}

void release(CCellSurface* CQorBase::*member) {
  CQorBase* q = g_App.m_pQorBase;
  if (!q || !(q->*member)) return;
  // The pixels are released while the record still exists, and the pointer is cleared afterwards,
  // so a second release finds nothing to do.
  CBuffer::Release(&(q->*member)->m_Buf);
  delete (q->*member);
  q->*member = nullptr;
}

void load_cell(CCellSurface* CQorBase::*member, const char* name) {
  // The old record is replaced before the file is looked for, so a failed reload does not keep
  // showing the previous image.
  CCellSurface* s = fresh(member);
  if (!s) return;
  // A game without the image has no cell; only a file that is there and fails is reported.
  auto file = LoadGrpFile(name);
  if (!file) {
    plat::trace("cell", std::string(name) + " missing");
    return;
  }
  if (!make_surface(s, *file, "セル Surface の作成に失敗しました。")) return;
  if (!DecodeBmpToBuffer(file->data(), file->size(), &s->m_Buf)) {
    // Create has already succeeded here, so the half-filled pixels are given back, and leaving
    // m_bLoaded unset hides the record from readers.
    CBuffer::Release(&s->m_Buf);
    message("セルＢＭＰデータの読み込みに失敗しました。");
    return;
  }
  s->m_bLoaded = 1;
}

const CCellSurface* loaded(CCellSurface* CQorBase::*member) {
  const CCellSurface* s = surface(member);
  return s && s->m_bLoaded ? s : nullptr;
}

}  // namespace

int32_t CCellSurface::Width() const { return m_bLoaded ? m_Buf.Width() : 0; }
int32_t CCellSurface::Height() const { return m_bLoaded ? m_Buf.Height() : 0; }

bool LoadGrpFilePlain(const std::string& name_sjis, std::vector<uint8_t>* out) {
  if (!out || !plat::is_safe_relative_name(name_sjis)) return false;
  // A loose file in the grp folder wins over the archive member of the same name. The output is
  // written only on success, so it keeps its contents when neither is found.
  if (auto loose = ReadLooseFile("grp\\" + name_sjis)) {
    *out = std::move(*loose);
    return true;
  }
  if (auto member = ReadWholeMember(g_pArcGrp, name_sjis)) {
    *out = std::move(*member);
    return true;
  }
  return false;
}

void LoadNameWindow() {
  CCellSurface* s = fresh(&CQorBase::m_pNameWindow);
  if (!s) return;
  std::vector<uint8_t> file;
  if (!LoadGrpFilePlain("namewnd1.abm", &file)) {
    plat::trace("cell", "namewnd1.abm missing");
    return;
  }
  if (!make_surface(s, file, "NameWnd Surface の作成に失敗しました。")) return;
  AbmShell shell;
  std::string why;
  // Only the single-image kinds with their own colours fill the box.
  const bool shell_ok = ReadAbmShell(file.data(), file.size(), &shell, &why);
  // The tests run left to right, so the decoder is reached only for a readable shell of an
  // accepted kind.
  if (!shell_ok || (shell.kind != ABM_RLE && shell.kind != ABM_INDEXED_RLE) ||
      !DecodeAbmToBuffer(file.data(), file.size(), &s->m_Buf, &why)) {
    plat::trace("cell", "namewnd1.abm\t" + why);
    CBuffer::Release(&s->m_Buf);
    message("名前ウインドウデータの読み込みに失敗しました。");
    return;
  }
  s->m_bLoaded = 1;
}

void LoadNameCell() { load_cell(&CQorBase::m_pNameCell, "namecell1.bmp"); }
void LoadMsgCell() { load_cell(&CQorBase::m_pMsgCell, "msgcell1.bmp"); }

void ReleaseNameAndCells() {
  release(&CQorBase::m_pNameWindow);
  release(&CQorBase::m_pMsgCell);
  release(&CQorBase::m_pNameCell);
}

void LoadFirstSetupImages() {
  LoadNameWindow();
  LoadMsgCell();
  LoadNameCell();
}
void ReleaseFirstSetupImages() { ReleaseNameAndCells(); }

void NameBoxSize(int32_t* w, int32_t* h) {
  // The name cell decides the size when it is loaded, then the box image, then the constants. The
  // area restored can therefore differ from the size of the picture drawn in it.
  const CCellSurface* s = loaded(&CQorBase::m_pNameCell);
  if (!s) s = loaded(&CQorBase::m_pNameWindow);
  *w = s ? s->Width() : kNameBoxW;
  *h = s ? s->Height() : kNameBoxH;
}

int32_t NameWindowHeight() {
  // Unlike NameBoxSize, this ignores the name cell and measures the box image itself.
  const CCellSurface* s = loaded(&CQorBase::m_pNameWindow);
  return s ? s->Height() : kNameBoxH;
}

void DrawNameBox(CMsgWindow* w, uint8_t* dst, const uint8_t* src) {
  const CCellSurface* box = loaded(&CQorBase::m_pNameWindow);
  if (!w || !dst || !box) return;
  if (!src) {
    const CQorBase* q = g_App.m_pQorBase;
    // A caller without a source gets the composition screen while the raster state is nonzero, and
    // the previous screen otherwise.
    src = q && q->m_nRasterState != 0 ? g_pComposeBits : g_pPreviousBits;
  }
  int32_t bw = 0, bh = 0;
  NameBoxSize(&bw, &bh);
  const int32_t x = w->m_sX + kNameBoxX, y = w->m_sY + kNameBoxY;
  // The background is put back first so that repeated draws do not pile up translucent layers. The
  // edges are inclusive: a width of 200 at x = 30 ends at 229.
  RestoreScreenRect(RECT{x, y, x + bw - 1, y + bh - 1}, dst, src);
  CBuffer view;
  CBuffer::InitView(&view, kVsWidth, 32, kVsHeight, dst);
  view.m_pnMmx = &g_App.m_nUseMmx;
  BlendFadeRect32(&view, x, y, box->Width(), box->Height(), &box->m_Buf, 0, 0,
                  std::clamp(g_nWindowOpacity, 0, 100) * 255 / 100);
}
