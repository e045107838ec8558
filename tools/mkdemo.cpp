// mkdemo SRC OUT: builds the demo game folder from its sources. Scripts are written in UTF-8 and
// stored as Shift-JIS, loose under txt and packed into SCR.VKP; pictures are made from the
// recipes of grp/images.txt by our own writers (the colour-coded sheets of the screens with the
// cells of grp/cells.txt) and stored loose, as GRP.VKP members or packed as ".cmp" members; the
// galleries' lists of lists.txt are stored loose in the game folder or in SCR.VKP; sounds are made from snd/sounds.txt and stored loose or in BGM.VKP, SE.VKP and CV.VKP; so that
// every way the engine finds a file has something to find. The movies of movie/movies.txt go to
// the movie folder.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "archive/grp_file.h"
#include "platform/cp932.h"
#include "tools/demo_sounds.h"
#include "tools/recipe_lines.h"
#include "tools/usage.h"
#include "tools/writers/album_writer.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/movie_writers.h"
#include "tools/writers/sheet_writer.h"
#include "tools/writers/vkp_writer.h"

namespace fs = std::filesystem;

namespace {

bool write_file(const fs::path& p, const std::string& data) {
  std::ofstream f(p, std::ios::binary);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}

bool write_bytes(const fs::path& p, const Bytes& data) { return write_file(p, std::string(data.begin(), data.end())); }

bool read_text(const fs::path& p, std::string* out) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  *out = ss.str();
  return true;
}

// One B,G,R,A picture of a pattern; `frame` shifts it so that frame sets move.
Bytes pattern(const std::string& name, int32_t w, int32_t h, int frame) {
  Bytes b(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &b[(size_t(y) * size_t(w) + size_t(x)) * 4];
      int xs = x + frame * w / 16;
      uint8_t bl = 0, g = 0, r = 0, a = 255;
      if (name == "gradient") {
        bl = uint8_t(255 * y / std::max(h - 1, 1));
        g = uint8_t(128 + frame * 12);
        r = uint8_t(255 * (xs % w) / std::max(w - 1, 1));
      } else if (name == "stripes") {
        bl = g = r = ((xs / 16) % 2) ? 220 : 40;
        g = uint8_t(g + 20);
      } else if (name == "checker") {
        bool on = ((xs / 32) + (y / 32)) % 2;
        bl = on ? 200 : 60;
        g = on ? 180 : 50;
        r = on ? 90 : 30;
      } else if (name == "disc") {
        double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
        double d = std::sqrt(dx * dx + dy * dy);
        if (d >= 1.0) {
          a = 0;
        } else {
          a = d > 0.85 ? uint8_t(255 * (1.0 - d) / 0.15) : 255;
          bl = uint8_t(100 + 100 * (1 - d));
          g = uint8_t((60 + frame * 20) % 256);
          r = uint8_t(200 * (1 - d) + 40);
        }
      } else if (name == "glow") {
        // A light that swells over ten frames and fades over ten more, frame 0 black: in rings of
        // 16 levels, which the run-length code keeps short.
        const int t = frame % 20, level = (t <= 10 ? t : 20 - t) * 25;
        double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
        double d = std::sqrt(dx * dx + dy * dy);
        const int v = d >= 1.0 ? 0 : (int(level * (1.0 - d)) / 16) * 16;
        a = v == 0 ? 0 : 255;
        r = uint8_t(v);
        g = uint8_t(v * 7 / 8);
        bl = uint8_t(v / 2);
      } else {  // ramp: a left-to-right rule
        bl = g = r = uint8_t(255 * x / std::max(w - 1, 1));
      }
      if (a == 0) bl = g = r = 0;
      p[0] = bl;
      p[1] = g;
      p[2] = r;
      p[3] = a;
    }
  return b;
}

// A palette of 256 grey-blue levels and the picture's pixels as indices of it.
void palettise(const Bytes& bgra, Bytes* palette, Bytes* index, Bytes* alpha) {
  palette->assign(1024, 0);
  for (size_t i = 0; i < 256; ++i) {
    (*palette)[i * 4] = uint8_t(i);
    (*palette)[i * 4 + 1] = uint8_t(i * 3 / 4);
    (*palette)[i * 4 + 2] = uint8_t(i / 2);
  }
  const size_t n = bgra.size() / 4;
  index->resize(n);
  alpha->resize(n);
  for (size_t i = 0; i < n; ++i) {
    (*alpha)[i] = bgra[i * 4 + 3];
    (*index)[i] = (*alpha)[i] == 0 ? 0 : uint8_t((bgra[i * 4] + bgra[i * 4 + 1] + bgra[i * 4 + 2]) / 3);
  }
}

// Kind 2: a base picture (group 0), two blinking parts (group 1) and three mouth parts (group 2).
Bytes make_groups(int32_t w, int32_t h, const std::string& pat) {
  std::vector<AbmFrame> frames;
  frames.push_back({0, 0, w, h, 0, pattern(pat, w, h, 0)});
  const int32_t pw = w / 4, ph = h / 10;
  for (int k = 0; k < 2; ++k) frames.push_back({w / 2 - pw / 2, h / 4, pw, ph, 1, pattern("stripes", pw, ph, k * 8)});
  for (int k = 0; k < 3; ++k) frames.push_back({w / 2 - pw / 2, h / 2, pw, ph, 2, pattern("checker", pw, ph, k * 4)});
  return WriteAbmFrames(2, w, h, 3, frames, {{0, 0, {0}}, {0, 0, {1, 2}}, {0, 2, {3, 4, 5}}});
}

using SheetCells = std::map<std::string, std::vector<SheetCell>>;

// grp/cells.txt: NAME X Y W H [LOOKS DX DY], the cells of each sheet in their order (a demo
// without sheets has no such file).
bool read_cells(const fs::path& file, SheetCells* cells, std::string* why) {
  return ForEachRecipeLine(file, [&](std::istringstream& ls, const std::string& where) {
    std::string name;
    SheetCell c;
    if (!(ls >> name >> c.x >> c.y >> c.w >> c.h) || c.w <= 0 || c.h <= 0) {
      *why = where + "expected NAME X Y W H [LOOKS DX DY]";
      return false;
    }
    if (ls >> c.looks) ls >> c.dx >> c.dy;
    (*cells)[name].push_back(c);
    return true;
  });
}

bool make_image(const std::string& name, const std::string& kind, int32_t w, int32_t h, const std::string& pat,
                int frames, const SheetCells& cells, Bytes* out, std::string* why) {
  // For still pictures the frame count picks a variant of the pattern (a character's expressions);
  // for a sheet it is the sheet's number.
  const bool frame_set = kind == "1" || kind == "3";
  Bytes px, pal, idx, alpha;
  if (pat == "sheet") {
    auto it = cells.find(name);
    if (it == cells.end()) {
      *why = "no cells for the sheet " + name;
      return false;
    }
    px = DrawSheet(w, h, frames, it->second);
  } else {
    px = pattern(pat, w, h, frame_set ? 0 : frames - 1);
  }
  palettise(px, &pal, &idx, &alpha);
  if (kind == "32") *out = WriteAbm32(w, h, px);
  else if (kind == "24") *out = WriteAbm24(w, h, px, true);
  else if (kind == "8") *out = WriteAbm8(w, h, pal, idx, true);
  else if (kind == "-8") *out = WriteAbmM8(w, h, pal, idx, alpha);
  else if (kind == "bmp24") *out = WriteBmp24(w, h, px, true);
  else if (kind == "bmp8") *out = WriteBmp8(w, h, pal, idx, true);
  else if (kind == "msk") *out = WriteMsk(w, h, idx);
  else if (kind == "2") *out = make_groups(w, h, pat);
  else if (kind == "1" || kind == "3") {
    std::vector<AbmFrame> fs;
    AbmSequence all;
    for (int k = 0; k < frames; ++k) {
      Bytes f = pattern(pat, w, h, k);
      if (kind == "1" && k == 0)
        for (size_t i = 3; i < f.size(); i += 4) f[i] = 255;
      fs.push_back({0, 0, 0, 0, 0, std::move(f)});
      all.frames.push_back(uint16_t(k));
    }
    *out = WriteAbmFrames(kind == "1" ? 1 : 3, w, h, 1, fs, {all});
  } else {
    *why = "unknown kind " + kind;
    return false;
  }
  return true;
}

bool build_images(const fs::path& recipes, const fs::path& out, std::vector<VkpMember>* grp, std::string* why) {
  if (!fs::exists(recipes)) return true;  // a demo without pictures
  SheetCells cells;
  if (!read_cells(recipes.parent_path() / "cells.txt", &cells, why)) return false;
  fs::create_directories(out / "grp");
  return ForEachRecipeLine(recipes, [&](std::istringstream& ls, const std::string& where) {
    std::string name, store, kind, pat;
    int32_t w = 0, h = 0;
    int frames = 1;
    if (!(ls >> name >> store >> kind >> w >> h >> pat) || w <= 0 || h <= 0) {
      *why = where + "expected NAME STORE KIND WIDTH HEIGHT PATTERN [FRAMES]";
      return false;
    }
    ls >> frames;
    Bytes img;
    if (!make_image(name, kind, w, h, pat, std::max(frames, 1), cells, &img, why)) {
      *why = where + *why;
      return false;
    }
    if (store == "loose") {
      if (!write_bytes(out / "grp" / name, img)) {
        *why = (out / "grp" / name).string() + ": cannot write";
        return false;
      }
    } else if (store == "member") {
      grp->push_back({name, std::move(img)});
    } else if (store == "packed") {
      grp->push_back({PackedName(name), HuffmanEncode(img)});
    } else {
      *why = where + "unknown store " + store;
      return false;
    }
    return true;
  });
}

// lists.txt: NAME STORE KIND ROWS..., each row NAME:GROUP:VALUE; a CG list counts its runs of
// group numbers, a scene list its rows. STORE: loose (the game folder) or member (SCR.VKP only).
bool build_lists(const fs::path& recipes, const fs::path& out, std::vector<VkpMember>* scr, std::string* why) {
  return ForEachRecipeLine(recipes, [&](std::istringstream& ls, const std::string& where) {
    std::string name, store, kind, row;
    if (!(ls >> name >> store >> kind) || (kind != "cg" && kind != "scene") || (store != "loose" && store != "member")) {
      *why = where + "expected NAME loose|member cg|scene ROWS";
      return false;
    }
    std::vector<AlbumRowSpec> rows;
    while (ls >> row) {
      const size_t a = row.find(':'), b = a == std::string::npos ? a : row.find(':', a + 1);
      if (b == std::string::npos) {
        *why = where + "a row is NAME:GROUP:VALUE";
        return false;
      }
      rows.push_back({row.substr(0, a), std::stoi(row.substr(a + 1, b - a - 1)), std::stoi(row.substr(b + 1))});
    }
    const int32_t n = int32_t(rows.size());
    const Bytes list = kind == "cg" ? WriteAlbumList(rows) : WriteAlbumList(rows, n, n);
    if (store == "member") {
      scr->push_back({name, list});
    } else if (!write_bytes(out / name, list)) {
      *why = (out / name).string() + ": cannot write";
      return false;
    }
    return true;
  });
}

bool write_archive(const fs::path& p, const std::vector<VkpMember>& members, std::string* why) {
  Bytes b;
  if (!WriteVkp(members, &b, why)) return false;
  if (!write_bytes(p, b)) {
    *why = p.string() + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace

// movies.txt: FILE WIDTH HEIGHT FPS SECONDS TONE_HZ COLOURS..., each colour (RRGGBB) filling the
// picture for SECONDS in turn, with a tone of TONE_HZ (0: no sound) all along.
bool build_movies(const fs::path& recipes, const fs::path& out, std::string* why) {
  return ForEachRecipeLine(recipes, [&](std::istringstream& w, const std::string& where) {
    std::string file, colour;
    MovieRecipe recipe;
    double seconds = 0;
    if (!(w >> file >> recipe.width >> recipe.height >> recipe.fps >> seconds >> recipe.tone_hz) || seconds <= 0) {
      *why = where + "FILE WIDTH HEIGHT FPS SECONDS TONE_HZ COLOURS... expected";
      return false;
    }
    const size_t frames = size_t(std::lround(seconds * recipe.fps));
    while (w >> colour) {
      char* end = nullptr;
      const unsigned long rgb = std::strtoul(colour.c_str(), &end, 16);
      if (colour.size() != 6 || *end != '\0') {
        *why = where + colour + ": not a colour RRGGBB";
        return false;
      }
      recipe.frames.insert(recipe.frames.end(), frames, Rgb{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
    Bytes bytes;
    std::string refused;
    fs::create_directories(out / "movie");
    if (recipe.frames.empty() || !WriteMpeg(recipe, &bytes, &refused) || !write_bytes(out / "movie" / file, bytes)) {
      *why = where + (refused.empty() ? "no colours, or the movie cannot be written" : refused);
      return false;
    }
    return true;
  });
}

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: mkdemo SRC_DIR OUT_DIR\n"
      "Builds the demo game from its sources (demo/ in the source tree) into OUT_DIR.\n";
  if (help_asked(argc, argv)) return usage_shown(kUsage);
  if (argc != 3) return usage_error("mkdemo", argc < 3 ? "two folders needed" : "two folders only", kUsage);
  fs::path src = argv[1], out = argv[2];
  std::error_code ec;
  if (!fs::is_directory(src, ec)) {
    std::fprintf(stderr, "mkdemo: %s: not a folder\n", argv[1]);
    return 1;
  }
  fs::create_directories(out / "txt", ec);
  if (ec) {
    std::fprintf(stderr, "mkdemo: %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  std::vector<VkpMember> scr;
  if (fs::is_directory(src / "txt")) {
    for (const auto& e : fs::directory_iterator(src / "txt")) {
      if (!e.is_regular_file()) continue;
      std::string text;
      if (!read_text(e.path(), &text)) {
        std::fprintf(stderr, "mkdemo: %s: cannot read\n", e.path().c_str());
        return 1;
      }
      // Games ship their scripts with CR LF line ends, which the script reader expects.
      std::string crlf;
      for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') crlf += '\r';
        crlf += c;
      }
      std::string sjis = plat::utf8_to_sjis(crlf);
      if (!write_file(out / "txt" / e.path().filename(), sjis)) {
        std::fprintf(stderr, "mkdemo: %s: cannot write\n", (out / "txt" / e.path().filename()).c_str());
        return 1;
      }
      // The same script packed, as the script archive holds it ("NAME.SCR").
      scr.push_back({e.path().stem().string() + ".SCR", HuffmanEncode(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size())});
    }
  }
  std::vector<VkpMember> grp;
  std::map<std::string, std::vector<VkpMember>> sounds;
  std::string why;
  bool ok = build_images(src / "grp" / "images.txt", out, &grp, &why) && write_archive(out / "GRP.VKP", grp, &why) &&
            build_lists(src / "lists.txt", out, &scr, &why) &&
            write_archive(out / "SCR.VKP", scr, &why) && BuildDemoSounds(src / "snd" / "sounds.txt", out, &sounds, &why) &&
            build_movies(src / "movie" / "movies.txt", out, &why);
  for (auto it = sounds.begin(); ok && it != sounds.end(); ++it) ok = write_archive(out / it->first, it->second, &why);
  if (!ok) {
    std::fprintf(stderr, "mkdemo: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
