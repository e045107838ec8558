#include <gtest/gtest.h>

#include <memory>

#include "app/core/qor_base.h"

TEST(Tables, MultiplyAndBlendHoldTheirFormulas) {
  auto q = std::make_unique<CQorBase>();
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(q->m_abyMul[255][v], v);
    EXPECT_EQ(q->m_abyMul[0][v], 0);
  }
  for (int s = 0; s < 256; s += 5)
    for (int d = 0; d < 256; d += 7) {
      EXPECT_EQ(q->m_abyBlend[255][s][d], s);
      EXPECT_EQ(q->m_abyBlend[0][s][d], d);
    }
  // Worked out by hand: both halves truncate, so the weights a + 1 and 256 - a never round up.
  struct Mul {
    int a, v, want;
  } muls[] = {
      {0, 255, 0},     // row 0 is black even under white
      {1, 127, 0},     {1, 128, 1},     // 254 / 256 and 256 / 256
      {62, 4, 0},      {63, 4, 1},      // where a 4 first survives
      {127, 200, 100}, {127, 255, 127}, // half of 255 is 127.5: truncated
      {128, 255, 128}, {254, 255, 254}, {254, 1, 0}, {255, 1, 1},
  };
  for (const Mul& m : muls) EXPECT_EQ(q->m_abyMul[m.a][m.v], m.want) << m.a << " " << m.v;
  struct Blend {
    int a, s, d, want;
  } blends[] = {
      {128, 200, 100, 150},  // 100 + 50
      {0, 255, 0, 0},        {0, 0, 255, 255},   {255, 0, 255, 0},   {255, 255, 0, 255},
      {1, 255, 0, 1},        {254, 0, 255, 1},   // the other side shows through by one step
      {127, 1, 1, 0},        {128, 2, 2, 2},     // a dark grey over itself can turn black
      {64, 100, 200, 175},   // 25 + 150
  };
  for (const Blend& b : blends) EXPECT_EQ(q->m_abyBlend[b.a][b.s][b.d], b.want) << b.a << " " << b.s << " " << b.d;
  // White over white stays white at every weight: the two truncated halves always add up to 255.
  for (int a = 0; a < 256; ++a) EXPECT_EQ(q->m_abyBlend[a][255][255], 255) << a;
}
