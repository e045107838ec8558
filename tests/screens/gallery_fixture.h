// The galleries' pictures and lists for their tests, made by our own writers: flat backgrounds a
// colour per category, the colour-coded button sheet, thumbnail sheets whose nine cells are flat
// colours of their own, a flat lock picture; lists loose in the game folder or in SCR.VKP.
#pragma once
#include <filesystem>
#include <set>

#include "tests/screens/screen_fixture.h"
#include "tools/writers/album_writer.h"

namespace screen_test {

constexpr int kChipSheet = 9;
// The lock picture's colour.
inline const Bgr kLock = {10, 200, 30};
// A frame set's frames: frame 0 everywhere, frames 1 and 2 over the middle only.
inline const std::vector<int> kFrameColours[3] = {{50, 60, 70}, {200, 10, 10}, {10, 10, 200}};

// The button sheet's cells: the three tabs (0 to 2), the ten page buttons (3 to 12) and the
// return button (13), each with its normal, hover and pressed looks.
inline std::vector<SheetCell> ChipCells() {
  std::vector<SheetCell> cells;
  for (int t = 0; t < 3; ++t) cells.push_back({232 * t, 0, 232, 128, 3, 0, 128});
  for (int p = 0; p < 10; ++p) cells.push_back({48 * p, 384, 48, 48, 3, 0, 48});
  cells.push_back({480, 384, 128, 48, 3, 0, 48});
  return cells;
}
inline Bgr SheetLook(int sheet, int cell, int look) { return ColourOf(CellColour(sheet, cell, look)); }
// Cell i of the thumbnail sheet of category c, page p.
inline Bgr Cell(int c, int p, int i) { return ColourOf(CellColour(10 + 2 * c + p, i, 0)); }
inline Bgr Background(int c) { return {20 + 10 * c, 40, 60}; }
// A colour tinted toward black by k, as the plain formula does it.
inline Bgr Tinted(const Bgr& c, int k) {
  Bgr out;
  for (int v : c) out.push_back(v + ((0 - v) * k >> 8));
  return out;
}

// A dump's pixel as B, G, R (the dumps are R, G, B).
inline Bgr Px(const DumpImage& img, int x, int y) {
  const auto* p = img.at(x, y);
  return {p[2], p[1], p[0]};
}
// The picture row a probe of the tall picture shows.
inline int RowOf(const DumpImage& img, int y) { return img.at(640, y)[0] * 256 + img.at(640, y)[1]; }
// Pixels of a rectangle that are (nearly) white: a count text drawn there.
inline int White(const DumpImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto* p = img.at(x, y);
      n += p[0] > 220 && p[1] > 220 && p[2] > 220 ? 1 : 0;
    }
  return n;
}

// 1280 x 1440, each row telling its number: R its high byte, G its low byte.
inline Bytes TallBmp() {
  Bytes px(size_t(1280) * 1440 * 4);
  for (size_t y = 0; y < 1440; ++y)
    for (size_t x = 0; x < 1280; ++x) {
      uint8_t* p = &px[(y * 1280 + x) * 4];
      p[0] = 0, p[1] = uint8_t(y & 0xFF), p[2] = uint8_t(y >> 8), p[3] = 255;
    }
  return WriteBmp24(1280, 1440, px, true);
}

// A kind-1 frame set of 1280 x 720 frames with the sequence 0, 1, 2.
inline Bytes FrameSet() {
  std::vector<AbmFrame> frames;
  for (int f = 0; f < 3; ++f) {
    Bytes px(size_t(1280) * 720 * 4, 0);
    for (size_t y = 0; y < 720; ++y)
      for (size_t x = 0; x < 1280; ++x) {
        const bool covered = f == 0 || (x >= 320 && x < 960 && y >= 180 && y < 540);
        if (!covered) continue;
        uint8_t* p = &px[(y * 1280 + x) * 4];
        p[0] = uint8_t(kFrameColours[f][0]), p[1] = uint8_t(kFrameColours[f][1]), p[2] = uint8_t(kFrameColours[f][2]);
        p[3] = 255;
      }
    frames.push_back({0, 0, 0, 0, 0, std::move(px)});
  }
  AbmSequence seq;
  seq.frames = {0, 1, 2};
  return WriteAbmFrames(1, 1280, 720, 1, frames, {seq});
}

class GalleryTest : public ScreenTest {
 protected:
  void SetUp() override {
    if (!m_Archived.empty()) {
      ASSERT_TRUE(WriteArchive("SCR.VKP", m_Archived));
    }
    ScreenTest::SetUp();
  }

 public:
  // A list loose in the game folder: the rows, or the bytes as given.
  void WriteList(const std::string& name, const std::vector<AlbumRowSpec>& rows, const Bytes& raw = {}) {
    const Bytes b = raw.empty() ? WriteAlbumList(rows) : raw;
    game.Write(name, std::string(b.begin(), b.end()));
    plat::invalidate_path_cache();
  }
  // A list only in SCR.VKP (before SetUp, which opens the archives).
  void ArchiveList(const std::string& name, const std::vector<AlbumRowSpec>& rows) {
    const Bytes b = WriteAlbumList(rows);
    m_Archived.push_back({name, std::vector<uint8_t>(b.begin(), b.end())});
  }
  // A gallery's pictures ("cgm" or "hm"): three backgrounds, the button sheet, the lock picture
  // and the thumbnail sheets named by category and page ("000", "001", "100" ...).
  void Pictures(const std::string& prefix, const std::vector<std::string>& sheets) {
    for (int c = 0; c < 3; ++c) {
      const Bgr bg = Background(c);
      Picture(prefix + "_bk" + std::to_string(c) + ".bmp", FlatBmp(uint8_t(bg[0]), uint8_t(bg[1]), uint8_t(bg[2])));
    }
    Picture(prefix + "_cp.abm", WriteAbm32(696, 528, DrawSheet(696, 528, kChipSheet, ChipCells())));
    Bytes lock(size_t(256) * 144 * 4);
    for (size_t i = 0; i < lock.size(); i += 4)
      lock[i] = uint8_t(kLock[0]), lock[i + 1] = uint8_t(kLock[1]), lock[i + 2] = uint8_t(kLock[2]), lock[i + 3] = 255;
    Picture(prefix + "_no.abm", WriteAbm32(256, 144, lock));
    for (const std::string& s : sheets) {
      std::vector<SheetCell> cells;
      for (int i = 0; i < 9; ++i) cells.push_back({256 * (i % 3), 144 * (i / 3), 256, 144});
      const int c = s[0] - '0', p = std::stoi(s.substr(1));
      Picture(prefix + s + ".bmp", WriteBmp24(768, 432, DrawSheet(768, 432, 10 + 2 * c + p, cells), true));
    }
  }

  std::vector<VkpMember> m_Archived;
};

}  // namespace screen_test
