// Buffers: headers and pitches, owned buffers, views over DIBs, the rectangle copy and the depth
// conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "gfx/buffer.h"
#include "pixel_image.h"

// A row's pitch is its byte length rounded up to a multiple of 4, while biSizeImage counts the
// rows without that padding. Three pixels of 24 bits take 9 bytes, so the pitch is 12, yet the two
// rows report 2 * 9 = 18 bytes and not 24.
TEST(Buffer, PitchesAndHeaders) {
  struct Case {
    int32_t w, bits, h, pitch, size_image;
  };
  const Case cases[] = {{3, 24, 2, 12, 18}, {88, 8, 88, 88, 7744}, {5, 8, 1, 8, 5}, {7, 32, 3, 28, 84}, {1, 24, 1, 4, 3}};
  for (const Case& c : cases) {
    CBuffer b;
    uint8_t dummy[4];
    EXPECT_EQ(CBuffer::InitView(&b, c.w, c.bits, c.h, dummy), c.pitch) << c.w << "x" << c.bits;
    EXPECT_EQ(b.m_Header.biHeight, -c.h);
    EXPECT_EQ(b.m_Header.biSizeImage, uint32_t(c.size_image));
    EXPECT_EQ(b.m_wBytesPerPixel, c.bits / 8);
    EXPECT_EQ(b.Height(), c.h);
    EXPECT_EQ(b.m_pnMmx, nullptr);
  }
}

TEST(Buffer, CreateAllocatesZeroedAlignedPixelsAndReleases) {
  int32_t mmx = 1;
  CBuffer b;
  ASSERT_EQ(b.Create(1, 720, 1280, &mmx), 0);
  // 1280 * 720 * 4 is 3686400, so the block has 16 bytes more than the pixels need; the start of
  // the pixels has to be divisible by 8.
  EXPECT_EQ(b.m_Block.size(), 3686416u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.m_pcPix) % 8, 0u);
  EXPECT_EQ(b.m_nPitch, 5120);
  EXPECT_EQ(b.m_Header.biHeight, -720);
  EXPECT_EQ(b.m_pnMmx, &mmx);
  EXPECT_EQ(b.m_hDC, nullptr);
  const size_t n = 1280u * 720u * 4u;
  for (size_t i = 0; i < n; i += 997) ASSERT_EQ(b.m_pcPix[i], 0);
  EXPECT_EQ(b.m_pcPix[n - 1], 0);
  CBuffer::Release(&b);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_TRUE(b.m_Block.empty());
  CBuffer::Release(&b);  // a second release changes nothing
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.m_pcPix, nullptr);
}

TEST(Buffer, CreateRefusesSizesBeyond32Bits) {
  CBuffer b;
  // 65536 * 65536 is 2^32 pixels, a product that wraps to 0 in 32 bits, so it must be refused
  // before it can pass for a tiny image. A refusal returns 1, and releasing the buffer afterwards
  // has to work too.
  EXPECT_EQ(b.Create(1, 65536, 65536, nullptr), 1);
  EXPECT_EQ(b.Create(1, -1, 10, nullptr), 1);
  CBuffer::Release(&b);
}

namespace {
// A packed DIB: header, colour table of `entries`, then a marker byte where the bits start.
std::vector<uint8_t> packed_dib(uint32_t bi_size, int32_t w, int32_t h, uint16_t bits, uint32_t clr_used,
                                size_t entries) {
  std::vector<uint8_t> d(bi_size + entries * 4 + 64, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(d.data() + at, &v, 4); };
  put32(0, bi_size);
  put32(4, uint32_t(w));
  put32(8, uint32_t(h));
  d[12] = 1;
  d[14] = uint8_t(bits);
  // The colour count sits at byte 32, so a header needs 36 bytes to hold it. With the 32-byte
  // header in the cases below the count of 5 is dropped, and the full table of 256 entries is
  // expected.
  if (bi_size >= 36) put32(32, clr_used);
  d[bi_size + entries * 4] = 0xAB;
  return d;
}
}  // namespace

TEST(Buffer, ViewFromDibSkipsItsColourTable) {
  struct Case {
    uint32_t bi_size;
    uint16_t bits;
    uint32_t clr_used;
    size_t skipped_entries;
  };
  // A count of 0 means the full table of the depth, 2, 16 or 256 entries for 1, 4 or 8 bits and
  // none for 24, while a count that is given is used even at 32 bits. For 40, 8, 0 the pixels
  // therefore start at 40 + 4 * 256 = 1064.
  const Case cases[] = {{40, 8, 0, 256}, {40, 32, 256, 256}, {40, 24, 0, 0}, {40, 4, 0, 16},
                        {40, 8, 12, 12}, {12 + 20, 8, 5, 256}, {40, 1, 0, 2}};
  for (const Case& c : cases) {
    auto dib = packed_dib(c.bi_size, 88, 40, c.bits, c.clr_used, c.skipped_entries);
    CBuffer v;
    CBuffer::InitViewFromDib(&v, dib.data());
    EXPECT_EQ(v.m_pcPix, dib.data() + c.bi_size + 4 * c.skipped_entries) << c.bits << " " << c.clr_used;
    EXPECT_EQ(*v.m_pcPix, 0xAB);
    EXPECT_EQ(v.Width(), 88);
    EXPECT_EQ(v.m_Header.biHeight, -40);  // the DIB's own height, stored negated
  }
}

TEST(Buffer, CopyRect32CutsAtTheEdgesOfBothBuffers) {
  struct Case {
    int32_t dx, dy, w, h, sx, sy;
    int32_t x0, y0, cw, ch, s0, t0;  // what lands where, 0 x 0 for nothing
  };
  // An edge cut on one side moves the other side too. From (-10, -5) a 30 x 20 copy loses 10
  // columns and 5 rows, leaving 20 x 15 read from source (10, 5); a source start of (-3, -4) moves
  // the target from (5, 5) to (8, 9) and leaves 7 x 6. The INT32_MAX sizes would overflow 32 bits
  // if added to a position such as 3.
  const Case cases[] = {
      {1200, 700, 200, 100, 0, 0, 1200, 700, 80, 20, 0, 0},
      {0, 0, 1280, 720, 0, 0, 0, 0, 300, 200, 0, 0},  // cut by the 300 x 200 source
      {-10, -5, 30, 20, 0, 0, 0, 0, 20, 15, 10, 5},
      {5, 5, 10, 10, -3, -4, 8, 9, 7, 6, 0, 0},
      {0, 0, 10, 10, 295, 195, 0, 0, 5, 5, 295, 195},
      {0, 0, -1, 10, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1280, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0, 0, 0, 0, 0},
      {3, 4, INT32_MAX, INT32_MAX, 0, 0, 3, 4, 300, 200, 0, 0},
  };
  std::mt19937 rng(3);
  TestImage src(300, 200);
  src.randomise(rng);
  for (const Case& c : cases) {
    TestImage dst(1280, 720);
    CopyRect32(&src.buf, &dst.buf, c.dx, c.dy, c.w, c.h, c.sx, c.sy);
    // Counts the positions compared inside the expected rectangle, not bytes that differ, so the
    // final check confirms that this rectangle lies wholly on the target.
    int64_t changed = 0;
    for (int32_t y = 0; y < 720; ++y)
      for (int32_t x = 0; x < 1280; ++x) {
        const bool in = x >= c.x0 && x < c.x0 + c.cw && y >= c.y0 && y < c.y0 + c.ch;
        const uint8_t* d = dst.at(x, y);
        if (in) {
          ASSERT_EQ(std::memcmp(d, src.at(c.s0 + x - c.x0, c.t0 + y - c.y0), 4), 0) << x << "," << y;
          ++changed;
        } else {
          ASSERT_EQ(d[0] | d[1] | d[2] | d[3], 0) << x << "," << y << " case " << c.dx << "," << c.dy;
        }
      }
    EXPECT_EQ(changed, int64_t(c.cw) * c.ch);
  }
}

TEST(Buffer, CopyRect32WithinOneBufferMovesRowsSafely) {
  TestImage img(4, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) img.set(x, y, uint8_t(y * 10 + x), 0, 0, 0);
  // Source and target overlap by four rows. Copied from the top, row 1 would be overwritten before
  // it is read for row 2, and column 2 of row 5 would end with 2 instead of 42.
  CopyRect32(&img.buf, &img.buf, 0, 1, 4, 5, 0, 0);
  for (int y = 1; y < 6; ++y) EXPECT_EQ(img.at(2, y)[0], (y - 1) * 10 + 2);
}

TEST(Buffer, Indexed8BottomUpLandsUpright) {
  // An 88 x 88 bitmap stored bottom-up (positive height): row r of the file is image row 87 - r.
  TestImage src(88, 88, 1);
  for (int y = 0; y < 88; ++y)
    for (int x = 0; x < 88; ++x) src.at(x, y)[0] = uint8_t((y + x) & 0xFF);
  // The view is filled with the file's own positive height, so its header height is -88...
  ASSERT_EQ(src.buf.m_Header.biHeight, -88);
  RgbQuad pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x55), 0};
  TestImage dst(100, 90);
  for (auto& b : dst.px) b = 0x11;
  CopyIndexed8To32(&src.buf, src.buf.m_Header.biHeight, pal, &dst.buf, 88);  // ...passes -88
  for (int r = 0; r < 88; ++r)
    for (int x = 0; x < 88; x += 7) {
      const uint8_t i = src.at(x, 87 - r)[0];
      const uint8_t* d = dst.at(x, r);
      ASSERT_EQ(d[0], pal[i].rgbBlue);
      ASSERT_EQ(d[1], pal[i].rgbGreen);
      ASSERT_EQ(d[2], pal[i].rgbRed);
      ASSERT_EQ(d[3], 0x11);  // alpha left as it was
    }
  EXPECT_EQ(dst.at(88, 0)[0], 0x11);
  EXPECT_EQ(dst.at(0, 88)[0], 0x11);
}

TEST(Buffer, DepthConversionsCopyBgrAndCutToBothBuffers) {
  std::mt19937 rng(9);
  TestImage s24(5, 3, 3);  // pitch 16: one padding byte a row
  s24.randomise(rng);
  TestImage d32(4, 5);
  for (auto& b : d32.px) b = 0x22;
  Copy24To32(&s24.buf, 3, 9, &d32.buf);  // width cut to 4
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(d32.at(x, y)[c], y < 3 && c < 3 ? s24.at(x, y)[c] : 0x22) << x << "," << y << "," << c;

  TestImage bu(3, 2, 3);  // bottom-up rows: source row 1 to destination row 0
  // set() writes four bytes even into a 3-byte image; the fourth lands on the next pixel's blue,
  // which was 0 already.
  bu.set(0, 1, 9, 8, 7, 0);
  // The height comes before the width, and a negative one means that the source is read from its
  // last row up.
  Copy24To32(&bu.buf, -2, 3, &d32.buf);
  EXPECT_EQ(d32.at(0, 0)[0], 9);
  EXPECT_EQ(d32.at(0, 0)[2], 7);

  TestImage s32(3, 2);
  s32.randomise(rng);
  TestImage d24(2, 4, 3);
  Copy32To24(&s32.buf, 5, 3, &d24.buf);  // rows cut to 2 (source), width to 2
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(d24.at(x, y)[c], s32.at(x, y)[c]);
  EXPECT_EQ(d24.at(0, 2)[0], 0);
  Copy24To32(&s24.buf, 3, -1, &d32.buf);  // negative width: nothing
}
