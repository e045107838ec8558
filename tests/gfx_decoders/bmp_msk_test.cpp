/*
 * Builds small bitmaps and masks in memory, decodes them and compares the result with values that
 * can be worked out by hand. Each bitmap is decoded into a Dest prefilled with 0x77, so a byte the
 * decoder leaves alone still reads 0x77, which is how kept alpha, cropping and refusal are seen.
 * The damaged inputs are good files cut short or with header bytes patched.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/bmp_decoder.h"
#include "gfx/buffer.h"
#include "gfx/msk_decoder.h"
#include "tools/writers/image_writers.h"

namespace {

struct Dest {
  CBuffer buf;
  Dest(int32_t w, int32_t h) {
    // EXPECT, because ASSERT returns from its function and cannot be used in a constructor.
    EXPECT_EQ(buf.Create(1, h, w, nullptr), 0);
    std::memset(buf.m_pcPix, 0x77, size_t(w * h) * 4);
  }
  ~Dest() { CBuffer::Release(&buf); }
  Bytes at(int x, int y) const {
    const uint8_t* p = buf.m_pcPix + size_t(y) * size_t(buf.m_nPitch) + size_t(x) * 4;
    return Bytes(p, p + 4);
  }
};

Bytes gradient(int32_t w, int32_t h) {
  Bytes b(size_t(w * h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &b[size_t(y * w + x) * 4];
      // Pixel (2, 1) becomes 2, 1, 2 + 16 = 18, so a swapped row or column shows in the bytes.
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = uint8_t(x + y * 16);
      p[3] = 255;
    }
  return b;
}

}  // namespace

TEST(Bmp, RowsLandUprightAndAlphaIsKept) {
  Bytes pal(1024);
  // Index 6, which lies at (2, 1), therefore gives 6, 0, 255 - 6 = 249.
  for (size_t i = 0; i < 256; ++i) pal[i * 4] = uint8_t(i), pal[i * 4 + 2] = uint8_t(255 - i);
  Bytes idx = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"24 bottom-up", WriteBmp24(3, 2, gradient(3, 2), true)},
      {"24 top-down", WriteBmp24(3, 2, gradient(3, 2), false)},
      {"8 bottom-up", WriteBmp8(3, 2, pal, idx, true)},
      {"8 top-down", WriteBmp8(3, 2, pal, idx, false)},
  };
  for (const auto& c : cases) {
    Dest d(3, 2);
    std::string why;
    ASSERT_TRUE(DecodeBmpToBuffer(c.file.data(), c.file.size(), &d.buf, &why)) << c.what << why;
    // Byte 28 is the low byte of the header's bit count.
    bool eight = c.file[28] == 8;
    EXPECT_EQ(d.at(2, 1), eight ? Bytes({6, 0, 249, 0x77}) : Bytes({2, 1, 18, 0x77})) << c.what;
    EXPECT_EQ(d.at(0, 0), eight ? Bytes({1, 0, 254, 0x77}) : Bytes({0, 0, 0, 0x77})) << c.what;
  }
}

TEST(Bmp, ThreeWideRowsAreTwelveBytes) {
  Bytes f = WriteBmp24(3, 2, gradient(3, 2), true);
  // Nine bytes of pixels are padded to 12 a row: two rows make 24, after 54 bytes of headers.
  EXPECT_EQ(f.size(), 54u + 24u);
  Dest d(3, 2);
  ASSERT_TRUE(DecodeBmpToBuffer(f.data(), f.size(), &d.buf));
  EXPECT_EQ(d.at(0, 1), Bytes({0, 1, 16, 0x77}));
}

TEST(Bmp, CutToTheDestination) {
  Bytes f = WriteBmp24(5, 5, gradient(5, 5), true);
  Dest d(2, 3);
  ASSERT_TRUE(DecodeBmpToBuffer(f.data(), f.size(), &d.buf));
  // Rows are cut from the picture's bottom, although those are stored first: row 2 gives 1, 2, 1 +
  // 32 = 33.
  EXPECT_EQ(d.at(1, 2), Bytes({1, 2, 33, 0x77}));
  Dest big(8, 8);
  ASSERT_TRUE(DecodeBmpToBuffer(f.data(), f.size(), &big.buf));
  EXPECT_EQ(big.at(5, 0), Bytes({0x77, 0x77, 0x77, 0x77}));
  EXPECT_EQ(big.at(0, 5), Bytes({0x77, 0x77, 0x77, 0x77}));
}

TEST(Bmp, DamagedFilesAreRefused) {
  Bytes good = WriteBmp24(4, 4, gradient(4, 4), true);
  Bytes sixteen = good;
  sixteen[28] = 16;  // read as 24 bits, as the game does: its rows now run past the end
  sixteen.resize(54 + 4 * 2 * 4);
  Bytes pal8 = WriteBmp8(4, 4, Bytes(1024), Bytes(16), true);
  // The palette ends at 14 + 124 + 1024 = 1162, so the cut to 1100 falls inside it. A reader
  // assuming a 40-byte header would need only 54 + 1024 + 16 = 1094 and accept the file.
  Bytes pal8v5 = WriteBmp8(4, 4, Bytes(1024), Bytes(16), true, 124);
  // Patches a little-endian 32-bit field in a copy, so the source stays good and calls can be
  // nested.
  auto with = [&](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"truncated header", Bytes(good.begin(), good.begin() + 40)},
      {"rows past the end", Bytes(good.begin(), good.end() - 1)},
      {"16 bits read as 24", sixteen},
      {"zero height", with(good, 22, 0)},
      {"negative width", with(good, 18, 0xFFFFFFFFu)},
      {"size overflows", with(with(good, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF)},
      {"8-bit offset past the end", with(pal8, 10, 0xFFFFFFF0u)},
      {"8-bit palette truncated", Bytes(pal8.begin(), pal8.begin() + 300)},
      {"core header of 12 bytes", with(good, 14, 12)},
      {"info header past the end", with(good, 14, 200)},
      {"8-bit palette after a long header truncated", Bytes(pal8v5.begin(), pal8v5.begin() + 1100)},
  };
  for (const auto& c : cases) {
    Dest d(4, 4);
    std::string why;
    EXPECT_FALSE(DecodeBmpToBuffer(c.file.data(), c.file.size(), &d.buf, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    // Even the first pixel must keep its fill when a file is refused.
    EXPECT_EQ(d.at(0, 0), Bytes({0x77, 0x77, 0x77, 0x77})) << c.what;
  }
}

TEST(Msk, ThresholdsFollowTheHeaderAsTheyStand) {
  Bytes t(12);
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i * 20);
  Bytes f = WriteMsk(4, 3, t);
  MskImage m;
  ASSERT_TRUE(DecodeMsk(f.data(), f.size(), &m));
  EXPECT_EQ(m.width, 4);
  EXPECT_EQ(m.height, 3);
  // The bytes keep their order: no bottom-up flip as in a bitmap.
  EXPECT_EQ(m.bytes, t);
  // The huge case sets the top bytes of width and height, so their product no longer fits 32 bits.
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {{"short", Bytes(f.begin(), f.end() - 1)},
               {"header only", Bytes(f.begin(), f.begin() + 54)},
               {"truncated header", Bytes(f.begin(), f.begin() + 20)},
               {"24 bits", [&] { Bytes b = f; b[28] = 24; return b; }()},
               {"huge", [&] { Bytes b = f; b[21] = 0x7F; b[25] = 0x7F; return b; }()}};
  for (const auto& c : cases) EXPECT_FALSE(DecodeMsk(c.file.data(), c.file.size(), &m)) << c.what;
}
