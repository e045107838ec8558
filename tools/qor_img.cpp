// qor-img: decodes a game image with the engine's own decoders, from a loose file or from an
// archive member (ARCHIVE.VKP:NAME, found as the graphics loader finds it, packed ".cmp" too),
// printing what it holds and writing a frame as PNG.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/arc.h"
#include "archive/grp_file.h"
#include "gfx/abm_decoder.h"
#include "gfx/bmp_decoder.h"
#include "gfx/buffer.h"
#include "gfx/cell_image.h"
#include "gfx/msk_decoder.h"
#include "platform/png.h"
#include "tools/tool_io.h"
#include "tools/usage.h"

namespace {

constexpr const char* kProg = "qor-img";

constexpr const char* kUsage =
    "usage: qor-img [--info] [--frame N] IN [OUT.png]   (IN: FILE or ARCHIVE.VKP:NAME)\n"
    "Decodes a game image (.abm, .bmp, .msk, packed .cmp members too): --info prints what it\n"
    "holds, OUT.png gets one frame (--frame N) or every frame of a frame set.\n";

int usage() { return usage_error(kProg, "", kUsage); }

// Changes only A to Z, so other bytes, those of names outside ASCII included, pass through as they
// are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A dot counts only when it stands after the last slash of either kind: "grp/BG01.BMP" gives
// ".bmp", while "v1.0/BG01" gives an empty string because its dot belongs to the folder.
std::string extension(const std::string& name) {
  size_t slash = name.find_last_of("/\\"), dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lower(name.substr(dot));
}

// What the picture decodes to: one B,G,R,A image per frame.
struct Picture {
  // The image kind's number in decimal for an ABM, otherwise "bmp8", "bmp24" or "msk"; main
  // compares this text to choose how a frame set is written.
  std::string kind;
  int32_t width = 0, height = 0;
  int32_t frames = 1, groups = 1, sequences = 1;
  // Runs in step with sizes: entry k here has its width and height in entry k there, so a decoder
  // must push to both.
  std::vector<std::vector<uint8_t>> images;  // per selectable frame
  std::vector<std::pair<int32_t, int32_t>> sizes;
  // Goes to the PNG writer; the BMP and MSK decoders clear it.
  bool alpha = true;
};

// Takes the file by value because DecodeAbm is given the bytes for good. The shell is read first,
// while they are still here, and supplies the width and height for the picture.
bool decode_abm(std::vector<uint8_t> file, Picture* pic, std::string* why) {
  AbmShell sh;
  if (!ReadAbmShell(file.data(), file.size(), &sh, why)) return false;
  if (!IsKnownAbmKind(sh.kind)) {
    *why = "unknown image kind " + std::to_string(sh.kind);
    return false;
  }
  CCellImage img;
  if (!img.DecodeAbm(std::move(file), why)) return false;
  pic->kind = std::to_string(img.m_nKind);
  pic->frames = img.m_wFrames;
  pic->groups = img.m_wGroups;
  pic->sequences = img.SequenceCount();
  pic->width = sh.width;
  pic->height = sh.height < 0 ? -sh.height : sh.height;
  // In this kind each frame carries its own pixels and its own size, so the sizes are taken frame
  // by frame and not from the shell.
  if (img.m_nKind == ABM_FRAMES_GROUPS) {
    for (const auto& f : img.m_Frames) {
      pic->images.push_back(f.pix);
      pic->sizes.push_back({f.w, f.h});
    }
  } else {
    // The bytes of one frame at 4 a pixel, widened to size_t before multiplying. At 640x480 a band
    // is 1228800 bytes, so frame 2 starts at byte 2457600.
    const size_t band = size_t(pic->width) * size_t(pic->height) * 4;
    // Only these two kinds hold their frames one after another in the pixel buffer; the rest give
    // a single image, whatever their frame count says.
    const int32_t bands = img.m_nKind == ABM_FRAMES_OPAQUE || img.m_nKind == ABM_FRAMES_ALPHA ? pic->frames : 1;
    for (int32_t k = 0; k < bands; ++k) {
      // Copies the band out, since img and its buffer end with this function.
      pic->images.emplace_back(img.m_Pix.m_pcPix + band * size_t(k), img.m_Pix.m_pcPix + band * size_t(k + 1));
      pic->sizes.push_back({pic->width, pic->height});
    }
  }
  return true;
}

bool decode_bmp(const std::vector<uint8_t>& file, Picture* pic, std::string* why) {
  BmpShell sh;
  if (!ReadBmpShell(file.data(), file.size(), &sh, why)) return false;
  // The height may be negative in the file; buffer, picture and PNG all need the row count, so
  // -480 becomes 480.
  const int32_t h = sh.height < 0 ? -sh.height : sh.height;
  CBuffer buf;
  // Create returns 0 on success. The buffer must have its full size before decoding, because the
  // decoder fills it in place.
  if (buf.Create(1, h, sh.width, nullptr) != 0) {
    *why = "out of memory";
    return false;
  }
  // The result is kept and not returned at once, so that the buffer is released below after a
  // failed decode too.
  bool ok = DecodeBmpToBuffer(file.data(), file.size(), &buf, why);
  if (ok) {
    pic->kind = sh.bits == 8 ? "bmp8" : "bmp24";
    pic->width = sh.width;
    pic->height = h;
    pic->alpha = false;
    pic->images.emplace_back(buf.m_pcPix, buf.m_pcPix + size_t(sh.width) * size_t(h) * 4);
    pic->sizes.push_back({sh.width, h});
  }
  CBuffer::Release(&buf);
  return ok;
}

// A mask has one byte a pixel, while the PNG path takes four. Each byte is repeated for blue,
// green and red with a full alpha, so a mask value of 200 becomes the grey pixel 200, 200, 200,
// 255.
bool decode_msk(const std::vector<uint8_t>& file, Picture* pic, std::string* why) {
  MskImage m;
  if (!DecodeMsk(file.data(), file.size(), &m, why)) return false;
  pic->kind = "msk";
  pic->width = m.width;
  pic->height = m.height < 0 ? -m.height : m.height;
  pic->alpha = false;
  std::vector<uint8_t> px(m.bytes.size() * 4);
  for (size_t i = 0; i < m.bytes.size(); ++i) {
    px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = m.bytes[i];
    px[i * 4 + 3] = 255;
  }
  pic->images.push_back(std::move(px));
  pic->sizes.push_back({pic->width, pic->height});
  return true;
}

// Loose file, or ARCHIVE.VKP:NAME through the graphics loader's member precedence.
bool load_input(const std::string& in, std::vector<uint8_t>* data, std::string* name, std::string* why) {
  // The last colon splits archive from member, and only when ".vkp" in any case stands right
  // before it. In "data.vkp:a.bmp" the colon is at 8 and the four characters from 4 are ".vkp".
  // The test for at least 4 keeps the subtraction from wrapping; any other name with a colon is a
  // loose file.
  size_t colon = in.rfind(':');
  if (colon != std::string::npos && colon >= 4 && lower(in.substr(colon - 4, 4)) == ".vkp") {
    std::string arc_path = in.substr(0, colon);
    *name = in.substr(colon + 1);
    CArc arc;
    if (!arc.Open(arc_path.c_str(), 0)) {
      *why = "cannot open the archive " + arc_path;
      return false;
    }
    // The name as asked for wins over its packed form, which is tried only when this one is
    // absent.
    if (arc.Find(name->c_str()) >= 0) {
      auto m = ReadWholeMember(&arc, *name);
      if (!m) {
        *why = "member " + *name + " is unreadable";
        return false;
      }
      *data = std::move(*m);
      // A member asked for by its packed name is unpacked here too, so the decoders get plain
      // image data either way.
      if (extension(*name) == ".cmp") {
        auto u = UnpackContainer(*data);
        if (!u) {
          *why = "packed member " + *name + " is truncated or malformed";
          return false;
        }
        *data = std::move(*u);
      }
      return true;
    }
    // Only the lookup uses the packed name. The caller's name keeps the extension that was asked
    // for, and main picks the decoder by it: a ".bmp" found packed still goes to decode_bmp.
    std::string packed = PackedName(*name);
    if (arc.Find(packed.c_str()) < 0) {
      *why = "no member " + *name + " (nor " + packed + ")";
      return false;
    }
    auto m = ReadWholeMember(&arc, packed);
    if (!m) {
      *why = "member " + packed + " is unreadable";
      return false;
    }
    auto u = UnpackContainer(*m);
    if (!u) {
      *why = "packed member " + packed + " is truncated or malformed";
      return false;
    }
    *data = std::move(*u);
    return true;
  }
  *name = in;
  auto d = tool_read(in, why);
  if (!d) return false;
  *data = std::move(*d);
  if (extension(in) == ".cmp") {
    auto u = UnpackContainer(*data);
    if (!u) {
      *why = "packed data is truncated or malformed";
      return false;
    }
    *data = std::move(*u);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (help_asked(argc, argv)) return usage_shown(kUsage);
  bool info = false;
  // -1 means no --frame was given, which the writing step below tells apart from an explicit
  // --frame 0.
  long frame = -1;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--info") {
      info = true;
    } else if (a == "--frame" && i + 1 < argc) {
      char* end = nullptr;
      frame = std::strtol(argv[++i], &end, 10);
      // Text left over after the digits, as in "3x", is refused, and so is a negative number.
      if (!end || *end || frame < 0) return usage();
    } else if (a.size() > 1 && a[0] == '-') {
      // A --frame with nothing after it ends up here as well, since the branch above needs a
      // following argument.
      return usage();
    } else {
      rest.push_back(a);
    }
  }
  // The output name may be left out only with --info; otherwise the run would produce nothing.
  if (rest.empty() || rest.size() > 2 || (!info && rest.size() < 2)) return usage();
  const std::string& in = rest[0];
  std::vector<uint8_t> data;
  std::string name, why;
  if (!load_input(in, &data, &name, &why)) return tool_fail(kProg, in, why);
  Picture pic;
  const std::string ext = extension(name);
  // Names other than .bmp and .msk are taken as ABM. That branch moves data away, so data must not
  // be used after this statement.
  bool ok = ext == ".bmp" ? decode_bmp(data, &pic, &why)
            : ext == ".msk" ? decode_msk(data, &pic, &why)
                            : decode_abm(std::move(data), &pic, &why);
  if (!ok) return tool_fail(kProg, in, why);
  // Printed before any PNG is written, so the line appears even when the frame number or the write
  // then fails.
  if (info)
    std::printf("kind=%s width=%d height=%d frames=%d groups=%d sequences=%d\n", pic.kind.c_str(), pic.width,
                pic.height, pic.frames, pic.groups, pic.sequences);
  if (rest.size() == 2) {
    // Without --frame this is frame 0, which is also what gets written when the frames are not
    // joined below.
    size_t k = frame < 0 ? 0 : size_t(frame);
    if (k >= pic.images.size())
      return tool_fail(kProg, in, "no frame " + std::to_string(frame) + " (" + std::to_string(pic.images.size()) + " frames)");
    const auto& img = pic.images[k];
    auto [w, h] = pic.sizes[k];
    // Without --frame the frame sets are written whole, every frame a band of rows.
    if (frame < 0 && pic.images.size() > 1 && (pic.kind == "1" || pic.kind == "3")) {
      // The pixels are joined in frame order and the height is frame 0's times the count: 5 frames
      // of 100x80 make one picture of 100x400.
      std::vector<uint8_t> all;
      for (const auto& f : pic.images) all.insert(all.end(), f.begin(), f.end());
      h = h * int32_t(pic.images.size());
      if (!tool_write_with(rest[1], [&](const std::string& p) { return plat::write_png(p, all.data(), w, h, w * 4, true); }, &why))
        return tool_fail(kProg, rest[1], why);
      return 0;
    }
    // Rows are packed with no padding, hence a pitch of width times 4.
    if (!tool_write_with(rest[1], [&](const std::string& p) { return plat::write_png(p, img.data(), w, h, w * 4, pic.alpha); }, &why))
      return tool_fail(kProg, rest[1], why);
  }
  return 0;
}
