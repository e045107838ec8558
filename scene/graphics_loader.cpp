/*
 * Finds a picture by name, decodes it and moves it into a sprite, or copies its file undecoded
 * into the export folder. A load runs in a fixed order: lookup, unpacking of a .cmp, decoding into
 * an Image, then commit into the sprite, with the tone filter last. The sprite is not touched
 * until decoding has succeeded, so a failed load leaves its old picture in place. Failures are
 * shown in a message box and returned as false. The two scratch blocks are shared by all loads
 * without a lock, so loads must not run on two threads at once.
 */
#include "scene/graphics_loader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "app/core/app_base.h"
#include "app/core/window.h"
#include "archive/arc.h"
#include "archive/bytes.h"
#include "archive/grp_file.h"
#include "gfx/abm_decoder.h"
#include "gfx/bmp_decoder.h"
#include "gfx/buffer.h"
#include "gfx/cell_image.h"
#include "gfx/scale.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/name_chars.h"
#include "platform/trace.h"
#include "scene/sprite.h"
#include "scene/tone_filter.h"

namespace {

// The 14-byte bitmap file header and the 40-byte info header; .abm files open with the same
// layout.
constexpr size_t kShell = 54;
constexpr size_t kPaletteBytes = 1024;

void graphic_box(const std::string& what, const char* caption_utf8) {
  plat::message_box(g_hWnd, SJ("不正なグラフィック指定：") + what, SJ(caption_utf8), MB_OK);
}

// A dot before the last separator belongs to a folder, so a name such as "a.b\pic" has no
// extension. Only ASCII capitals are lowered: "BG.CMP" gives "cmp".
std::string lower_ext(const std::string& name) {
  size_t slash = plat::last_name_separator(name);
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = name.substr(dot + 1);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return e;
}

struct Found {
  std::vector<uint8_t> data;
  std::string name;  // the try that was found
};

// Long-lived scratch blocks: the file as read, and decoded pixels on their way into a sprite,
// so that loading picture after picture of one size allocates nothing once they have grown.
std::vector<uint8_t> s_FileBuf;
std::vector<uint8_t> s_PixelBuf;

enum class Lookup { kFound, kMissing, kReadError };

// The first loose file among the tries, else the first archive member among them.
Lookup find_file(const std::vector<std::string>& tries, CArc* arc, Found& out, std::string& read_path) {
  for (const std::string& t : tries) {
    // One refused name ends the whole lookup, archive included, and is reported as a missing file.
    if (!plat::is_safe_relative_name(t)) return Lookup::kMissing;
    const std::string loose = "GRP\\" + t;
    if (!plat::file_exists(loose)) continue;
    auto data = ReadLooseFile(loose);
    // A loose file that exists but cannot be read is an error; the search does not fall back to
    // the archive. read_path is set only for such errors.
    if (!data) {
      read_path = g_szProgramDir.empty() ? plat::host_path(loose) : g_szProgramDir + "\\" + loose;
      return Lookup::kReadError;
    }
    out.data = std::move(*data);
    out.name = t;
    return Lookup::kFound;
  }
  // Every try has been looked for loose by now, so a loose "pic.bmp" wins over a "pic.abm" in the
  // archive.
  if (!arc) return Lookup::kMissing;
  for (const std::string& t : tries) {
    const int32_t size = arc->GetSize(t.c_str());
    if (size < 0) continue;
    // Checked before the resize, so an oversized member is turned down without memory being taken
    // for it.
    if (size_t(size) > kMaxDataSize) {
      read_path = t;
      return Lookup::kReadError;
    }
    out.data.resize(size_t(size));
    if (arc->ReadMember(t.c_str(), out.data.data()) != size) {
      read_path = t;
      return Lookup::kReadError;
    }
    out.name = t;
    return Lookup::kFound;
  }
  return Lookup::kMissing;
}

// The decoded image before it goes into the sprite.
struct Image {
  // For kinds 1 and 3, w and h are those of one frame while pixels holds all the frames. Colour
  // kinds keep four bytes a pixel; 8 and -8 keep one index byte, with alpha filled only for -8.
  // The frame fields serve kinds 1 to 3, and table and rects kind 2 alone.
  int32_t kind = 0, w = 0, h = 0;
  std::vector<uint8_t> pixels, alpha, palette, seq;
  uint16_t frames = 0, groups = 0;
  std::vector<CGroupRec> recs;
  std::vector<CellFrame> table;
  std::vector<CellRect> rects;
};

// The result is false every time, so a decoder can set the reason and leave in one statement.
bool fail(std::string* why, std::string text) {
  *why = std::move(text);
  return false;
}

// Takes 64 bits so that a height negated from the lowest 32-bit value is still compared correctly.
bool side_ok(int64_t v) { return v >= 1 && v <= kMaxImageSide; }
// A decoded picture stays within the engine's limit on data held at once.
bool area_ok(int64_t w, int64_t h) { return uint64_t(w) * uint64_t(h) * 4 <= kMaxDataSize; }

// Rows of an 8- or 24-bit image, turned upright. stride: bytes between file rows.
bool plain_rows(const uint8_t* d, size_t n, uint64_t start, int32_t w, int32_t sh, int bytes, uint64_t stride,
                std::vector<uint8_t>& rows_out, std::string* why) {
  const int64_t h = sh < 0 ? -int64_t(sh) : sh;
  const uint64_t row = uint64_t(w) * bytes;
  // start is compared first, or n - start would wrap. The last row needs no padding after it: 101
  // pixels of 24 bits make a row of 303 and a stride of 304, so ten rows need 304 * 9 + 303 = 3039
  // bytes. w and h must already be at least 1.
  if (start > n || stride * uint64_t(h - 1) + row > n - start) return fail(why, "pixel rows past the end of the file");
  rows_out.resize(size_t(row) * size_t(h));
  for (int64_t y = 0; y < h; ++y) {
    // A positive height means the bottom row is stored first: with 720 rows, output row 0 is file
    // row 719. A negative height is stored top down and read in order.
    const uint8_t* s = d + start + size_t(sh > 0 ? h - 1 - y : y) * stride;
    std::memcpy(&rows_out[size_t(y) * size_t(row)], s, size_t(row));
  }
  return true;
}

// 8- or 24-bit file rows straight into upright B, G, R, 255 pixels (8-bit through the palette).
bool expand_rows(const uint8_t* d, size_t n, uint64_t start, int32_t w, int32_t sh, int bytes, uint64_t stride,
                 const uint8_t* pal, std::vector<uint8_t>& out, std::string* why) {
  const int64_t h = sh < 0 ? -int64_t(sh) : sh;
  const uint64_t row = uint64_t(w) * bytes;
  if (start > n || stride * uint64_t(h - 1) + row > n - start) return fail(why, "pixel rows past the end of the file");
  out.resize(size_t(w) * size_t(h) * 4);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = d + start + size_t(sh > 0 ? h - 1 - y : y) * stride;
    uint8_t* o = &out[size_t(y) * size_t(w) * 4];
    // pal is read only for 8-bit rows; a 24-bit file may hold no palette at that place.
    if (bytes == 3) {
      for (int32_t x = 0; x < w; ++x, s += 3, o += 4) o[0] = s[0], o[1] = s[1], o[2] = s[2], o[3] = 255;
    } else {
      for (int32_t x = 0; x < w; ++x, o += 4) {
        const uint8_t* c = pal + size_t(s[x]) * 4;
        o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = 255;
      }
    }
  }
  return true;
}

// A full-screen plane from an 8-bit image: copied when it is 1280 x 720, scaled otherwise.
bool decode_plane(const uint8_t* d, size_t n, int32_t w, int32_t sh, uint64_t start, uint64_t stride, Image& img,
                  std::string* why) {
  std::vector<uint8_t> rows;
  if (!plain_rows(d, n, start, w, sh, 1, stride, rows, why)) return false;
  const int32_t h = sh < 0 ? -sh : sh;
  img.kind = 8;
  // Whatever the file's size, the plane comes out as large as the screen.
  img.w = kVsWidth;
  img.h = kVsHeight;
  if (w == kVsWidth && h == kVsHeight) {
    img.pixels = std::move(rows);
    return true;
  }
  // The stretch reads its source bottom-up; hand it the upright rows turned over.
  const size_t pitch = (size_t(w) + 3) & ~size_t(3);
  // Each row takes the width rounded up to four bytes, so 641 pixels take 644 and the spare bytes
  // stay 0.
  std::vector<uint8_t> src(pitch * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y) std::memcpy(&src[size_t(h - 1 - y) * pitch], &rows[size_t(y) * size_t(w)], size_t(w));
  img.pixels.assign(size_t(kVsWidth) * kVsHeight, 0);
  CBuffer s, o;
  CBuffer::InitView(&s, w, 8, h, src.data());
  CBuffer::InitView(&o, kVsWidth, 8, kVsHeight, img.pixels.data());
  BufStretch8(&o, kVsWidth, kVsHeight, &s, w, h);
  return true;
}

// The file comes by value because DecodeAbm consumes it; the caller must have checked that it
// holds the full header. The kind is read before the file is moved away.
bool decode_frames(std::vector<uint8_t> file, Image& img, std::string* why) {
  CCellImage cell;
  const int32_t kind = static_cast<int8_t>(file[28]);
  std::vector<uint8_t> palette;
  if (kind == -8) {
    // Decoding through a palette whose entry i is (i, 0, 0) leaves the index in the blue byte.
    if (file.size() < kShell + kPaletteBytes) return fail(why, "palette truncated");
    // The real palette is saved first, since the loop below overwrites it inside the file.
    palette.assign(file.begin() + kShell, file.begin() + kShell + kPaletteBytes);
    for (int i = 0; i < 256; ++i) {
      file[kShell + size_t(i) * 4] = uint8_t(i);
      file[kShell + size_t(i) * 4 + 1] = file[kShell + size_t(i) * 4 + 2] = 0;
    }
  }
  if (!cell.DecodeAbm(std::move(file), why)) return false;
  // The decoder must agree with the header, because the switch below picks the layout by this
  // kind.
  if (cell.m_nKind != kind) return fail(why, "unsupported image kind " + std::to_string(kind));
  const int32_t w = cell.m_Pix.Width();
  img.kind = kind;
  switch (kind) {
    case 32:
    case -8: {
      const int32_t h = cell.m_Pix.Height();
      if (!side_ok(w) || !side_ok(h)) return fail(why, "bad image size");
      img.w = w;
      img.h = h;
      const size_t px = size_t(w) * size_t(h);
      const uint8_t* p = cell.m_Pix.m_pcPix;
      if (kind == 32) {
        img.pixels.assign(p, p + px * 4);
      } else {
        img.pixels.resize(px);
        img.alpha.resize(px);
        // Index 37 with alpha 200 comes back as the pixel (37, 0, 0, 200), so byte 0 is the index
        // and byte 3 the alpha.
        for (size_t i = 0; i < px; ++i) {
          img.pixels[i] = p[i * 4];
          img.alpha[i] = p[i * 4 + 3];
        }
        img.palette = std::move(palette);
      }
      return true;
    }
    case 1:
    case 3: {
      const int64_t total_h = cell.m_Pix.Height();
      // The frames are stacked: 8 frames in 800 rows are 100 rows each. With no frames the height
      // becomes 0, which the size check then turns down.
      const int64_t h = cell.m_wFrames ? total_h / cell.m_wFrames : 0;
      if (!side_ok(w) || !side_ok(h)) return fail(why, "bad frame size");
      img.w = w;
      img.h = int32_t(h);
      img.frames = cell.m_wFrames;
      img.groups = cell.m_wGroups;
      img.pixels.assign(cell.m_Pix.m_pcPix, cell.m_Pix.m_pcPix + size_t(w) * size_t(total_h) * 4);
      img.seq = cell.m_Seq;
      return true;
    }
    // The frames of this kind have their own table and rectangles, so w and h stay as the header
    // gave them.
    default: {  // 2
      img.frames = cell.m_wFrames;
      img.groups = cell.m_wGroups;
      img.seq = cell.m_Seq;
      img.table = std::move(cell.m_Frames);
      img.rects = std::move(cell.m_Groups);
      return true;
    }
  }
}

// 303 becomes 304, and 304 stays as it is.
uint64_t padded_row(uint64_t row) { return (row + 3) & ~uint64_t(3); }

// Whether the file's rows are a bitmap's (each padded to four bytes) rather than an .abm's
// (exactly the image's width in bytes, whichever way up). The name tells, except for a packed
// picture, which may hold either: it is a bitmap when its data reaches the padded rows.
bool bitmap_rows(const std::string& ext, size_t n, int32_t bits, uint32_t off_bits, int32_t w, int64_t h) {
  if (ext != "cmp") return ext == "bmp";
  if ((bits != 8 && bits != 24) || w <= 0 || h <= 0) return false;
  const uint64_t row = uint64_t(w) * uint64_t(bits / 8);
  const uint64_t stride = padded_row(row);
  // When the width needs no padding both layouts are the same, so false does no harm. A 101 x 10
  // picture of 24 bits with its data at 54 needs 3093 bytes if padded; exact rows end at 3084, so
  // a file of that length is read as an .abm.
  return stride != row && off_bits + stride * uint64_t(h - 1) + row <= n;
}

// The frame kinds move the file out, so file, d and n must not be used after that call. Mode 6
// asks for a screen-sized plane; expand turns 8-bit pictures into colour.
bool decode_image(std::vector<uint8_t>& file, const std::string& ext, int mode, int expand, Image& img,
                  std::string* why) {
  const uint8_t* d = file.data();
  const size_t n = file.size();
  // This covers all the fixed header reads below, the last being byte 28.
  if (n < kShell) return fail(why, "header truncated");
  const uint32_t off_bits = read_le32(d + 10);
  const int32_t w = read_le32s(d + 18);
  const int32_t sh = read_le32s(d + 22);
  const int32_t bits = static_cast<int8_t>(d[28]);
  const int64_t h = sh < 0 ? -int64_t(sh) : sh;
  const bool is_msk = ext == "msk";
  const bool is_bmp = bitmap_rows(ext, n, bits, off_bits, w, h);
  // A bitmap's palette follows its own info header. An .abm's header is always the short one, so
  // a packed picture with a longer one is a bitmap's, whatever its rows look like.
  uint32_t pal_at = kShell;
  const bool long_header = ext == "cmp" && read_le32(d + 14) > kBmpInfoHeader;
  if ((is_bmp || long_header) && !BmpPaletteOffset(d, n, &pal_at, why)) return false;
  if (mode == 6) {
    // Only 8-bit planes can be rule masks.
    if (bits != 8 || !side_ok(w) || !side_ok(h)) return fail(why, "not an 8-bit plane");
    // A .msk has its rows straight after the headers, whatever offset the header states.
    const uint64_t start = is_msk ? kShell : off_bits;
    const uint64_t stride = is_bmp ? padded_row(uint64_t(w)) : uint64_t(w);
    if (!decode_plane(d, n, w, sh, start, stride, img, why)) return false;
    // A plane can do without a palette, so a file too short for one is accepted here, unlike the
    // ordinary 8-bit case below.
    if (!expand && !is_msk && n >= uint64_t(pal_at) + kPaletteBytes)
      img.palette.assign(d + pal_at, d + pal_at + kPaletteBytes);
    return true;
  }
  if (bits == 8 || bits == 24) {
    if (!side_ok(w) || !side_ok(h) || !area_ok(w, h)) return fail(why, "bad image size " + std::to_string(w) + "x" + std::to_string(sh));
    // Needed even when the picture is expanded, since the colours are then looked up in it.
    if (bits == 8 && n < uint64_t(pal_at) + kPaletteBytes) return fail(why, "palette truncated");
    const int bytes = bits / 8;
    const uint64_t row = uint64_t(w) * bytes;
    const uint64_t stride = is_bmp ? padded_row(row) : row;
    img.w = w;
    img.h = int32_t(h);
    // Left unexpanded, the picture keeps its indexes and palette as kind 8; expanded, it becomes
    // kind 24 like a true-colour file.
    if (bits == 8 && !expand) {
      img.kind = 8;
      img.palette.assign(d + pal_at, d + pal_at + kPaletteBytes);
      return plain_rows(d, n, off_bits, w, sh, bytes, stride, img.pixels, why);
    }
    img.kind = 24;
    return expand_rows(d, n, off_bits, w, sh, bytes, stride, d + pal_at, img.pixels, why);
  }
  if (bits == 32 && !is_bmp) {
    // Run-length colour decoded straight into the pixels on their way to the sprite.
    if (!side_ok(w) || !side_ok(h) || !area_ok(w, h))
      return fail(why, "bad image size " + std::to_string(w) + "x" + std::to_string(sh));
    const uint64_t px = uint64_t(w) * uint64_t(h);
    // Each pixel needs at least three decoded bytes. Comparing that with the most the remaining
    // data can yield, before the resize, keeps a short file with a huge stated size from taking
    // the memory.
    if (off_bits > n || px * 3 > MaxRleOutput(n - off_bits)) return fail(why, "colour data too short for the image size");
    img.kind = 32;
    img.w = w;
    img.h = int32_t(h);
    img.pixels.resize(size_t(px) * 4);
    return DecodeColourRle(d, n, off_bits, size_t(px), img.pixels.data(), size_t(px), why);
  }
  if (is_bmp) return fail(why, "unsupported bitmap depth " + std::to_string(bits));
  if (bits != 32 && bits != -8 && bits != 1 && bits != 2 && bits != 3)
    return fail(why, "unsupported image kind " + std::to_string(bits));
  if (!side_ok(w) || !side_ok(h)) return fail(why, "bad image size " + std::to_string(w) + "x" + std::to_string(sh));
  img.w = w;
  img.h = int32_t(h);
  return decode_frames(std::move(file), img, why);
}

// Moves the decoded image into the sprite, keeping its blocks when kind and size match.
void commit(CSprite* spr, Image& img) {
  // Back to a single cell, so that an old cell number cannot point past the end of the new
  // picture.
  spr->m_cCellsM1 = 0;
  spr->m_cCell = 0;
  // A kind -8 image needs its palette to be drawn at all, expanded load or not.
  if (!img.palette.empty()) {
    // A picture that brings no palette leaves the sprite's earlier one as it was.
    if (spr->m_Palette.size() != kPaletteBytes) spr->m_Palette.assign(kPaletteBytes, 0);
    std::copy(img.palette.begin(), img.palette.end(), spr->m_Palette.begin());
  }
  // The plane sizes are compared as well as kind and size, because the copies below write into the
  // sprite's blocks without growing them.
  const bool reuse = img.kind == spr->m_cKind && img.w == spr->m_sWidth && img.h == spr->m_sHeight &&
                     !(img.kind >= 1 && img.kind <= 3) && spr->m_Pixels.size() == img.pixels.size() &&
                     spr->m_Alpha.size() == img.alpha.size();
  if (reuse) {
    std::copy(img.pixels.begin(), img.pixels.end(), spr->m_Pixels.begin());
    std::copy(img.alpha.begin(), img.alpha.end(), spr->m_Alpha.begin());
  } else {
    // The old block goes back to the scratch for the next picture.
    spr->m_Pixels.swap(img.pixels);
    if (img.kind == 8 || img.kind == -8) {
      // Gives a kind 8 sprite an alpha plane as long as its pixels, all zero.
      if (img.alpha.empty()) img.alpha.assign(spr->m_Pixels.size(), 0);
      spr->m_Alpha = std::move(img.alpha);
    }
  }
  // Old frame data goes even when the blocks were reused, and must go before the new table is
  // stored below.
  FreeSpriteFrames(spr);
  FreeSpriteRects(spr);
  spr->m_Seq.clear();
  spr->m_wFrames = spr->m_wGroups = 0;
  spr->m_wCurSeq = spr->m_wCurStep = 0;
  if (img.kind >= 1 && img.kind <= 3) {
    spr->m_wFrames = img.frames;
    spr->m_wGroups = img.groups;
    spr->m_Seq = std::move(img.seq);
  }
  // Kind and size are stored only now, because the reuse test above compares against the old ones.
  spr->m_cKind = static_cast<int8_t>(img.kind);
  spr->m_sWidth = static_cast<int16_t>(img.w);
  spr->m_sHeight = static_cast<int16_t>(img.h);
  if (img.kind == 2) {
    spr->m_FrameTable = std::move(img.table);
    spr->m_GroupRecs.resize(img.groups);
    for (int32_t g = 0; g < img.groups; ++g) {
      CGroupRec& r = spr->m_GroupRecs[size_t(g)];
      // The sequence calls take the sprite itself, so this loop has to follow the storing of the
      // sequence data, group count and kind.
      r.m_sCount = static_cast<int16_t>(GetSequenceLength(spr, g));
      // A group whose sequence is of kind 2 starts out stopped; the others start running.
      r.m_bRunning = GetSequenceKind(spr, g) != 2;
      if (size_t(g) < img.rects.size()) {
        const CellRect& c = img.rects[size_t(g)];
        r.m_nX = c.x;
        r.m_nY = c.y;
        r.m_nW = c.w;
        r.m_nH = c.h;
      }
    }
  }
}

}  // namespace

bool LoadGraphic(CSprite* spr, const std::string& name, int mode, CArc* arc, int tone, int expand) {
  if (!spr) return false;
  std::vector<std::string> tries;
  // A dot anywhere in the name, even in a folder, means it is tried as given. Otherwise "bg01" is
  // tried as "bg01.abm", "bg01.bmp" and "bg01.cmp", in that order.
  if (name.find('.') != std::string::npos) tries = {name};
  else tries = {name + ".abm", name + ".bmp", name + ".cmp"};
  Found found;
  found.data.swap(s_FileBuf);
  // Returns the block on every way out, the failures included. If decoding consumed the file, the
  // scratch is left empty.
  struct GiveBack {
    Found& f;
    ~GiveBack() { f.data.swap(s_FileBuf); }
  } give_back{found};
  std::string read_path;
  switch (find_file(tries, arc, found, read_path)) {
    case Lookup::kMissing: graphic_box(name, "ファイルオープンエラー"); return false;
    case Lookup::kReadError: graphic_box(read_path, "ファイルリードエラー"); return false;
    case Lookup::kFound: break;
  }
  // Taken from the name that was found, as the requested one may have no extension.
  std::string ext = lower_ext(found.name);
  if (ext == "cmp") {
    auto unpacked = UnpackContainer(found.data);
    if (!unpacked) {
      graphic_box(name, "ファイルリードエラー");
      return false;
    }
    // ext stays "cmp" after unpacking; decode_image relies on that to work out the row layout from
    // the data.
    found.data = std::move(*unpacked);
  }
  Image img;
  img.pixels.swap(s_PixelBuf);
  // After commit has swapped blocks, what goes back here is the sprite's old pixels, ready for the
  // next picture.
  struct GivePixelsBack {
    Image& i;
    ~GivePixelsBack() { i.pixels.swap(s_PixelBuf); }
  } give_pixels_back{img};
  std::string why;
  if (!decode_image(found.data, ext, mode, expand, img, &why)) {
    // The detailed reason goes only to the trace; the box shows just the name.
    plat::trace("graphic", plat::sjis_to_utf8(name) + "\t" + why);
    graphic_box(name, "ファイルリードエラー");
    return false;
  }
  commit(spr, img);
  spr->m_szName = name;
  // The filter works on the sprite, so it must follow commit, and it runs only when the caller
  // asks for it and a tone is set.
  if (tone && g_nToneType != 0) ApplyToneFilter(spr, g_nToneType);
  return true;
}

// The bytes are written as found, with no unpacking or decoding. A name without a dot is not tried
// as .cmp here, so such a picture has to be asked for by its full name.
bool ExportGraphic(const std::string& name, CArc* arc) {
  std::vector<std::string> tries;
  if (name.find('.') != std::string::npos) tries = {name};
  else tries = {name + ".abm", name + ".bmp"};
  Found found;
  std::string read_path;
  switch (find_file(tries, arc, found, read_path)) {
    case Lookup::kMissing: graphic_box(name, "ファイルオープンエラー"); return false;
    case Lookup::kReadError: graphic_box(read_path, "ファイルリードエラー"); return false;
    case Lookup::kFound: break;
  }
  // Only the base name goes into the export folder.
  size_t slash = plat::last_name_separator(found.name);
  // "ev\01.bmp" is exported as "01.bmp", so pictures of the same name from different folders share
  // one target.
  std::string base = slash == std::string::npos ? found.name : found.name.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") {
    graphic_box(name, "ファイルオープンエラー");
    return false;
  }
  const std::string target = "save\\bmp\\" + base;
  // An existing export counts as success and is never overwritten; with a shared target the first
  // one written stays.
  if (plat::file_exists(target)) return true;
  plat::create_dir("save");
  plat::create_dir("save\\bmp");
  // The folder calls above are not checked; if one failed, it shows here as a failed write.
  const bool ok = plat::write_file_atomic(target, found.data.data(), found.data.size());
  // Done even after a failed write, since the folders may still have been created.
  plat::invalidate_path_cache();
  if (!ok) ShowWarning(SJ("出力ＢＭＰファイルの書き込みに失敗しました。"));
  return ok;
}
