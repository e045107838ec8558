#include <gtest/gtest.h>

#include <memory>

#include "app/core/qor_base.h"

TEST(Tables, MultiplyAndBlendHoldTheirFormulas) {
  auto q = std::make_unique<CQorBase>();
  EXPECT_EQ(q->m_abyBlend[128][200][100], 150);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(q->m_abyMul[255][v], v);
    EXPECT_EQ(q->m_abyMul[0][v], 0);
  }
  for (int s = 0; s < 256; s += 5)
    for (int d = 0; d < 256; d += 7) {
      EXPECT_EQ(q->m_abyBlend[255][s][d], s);
      EXPECT_EQ(q->m_abyBlend[0][s][d], d);
    }
  // Spot checks against the formulas, and the cap at 255.
  for (int a : {1, 64, 127, 200, 254})
    for (int s : {0, 17, 128, 255})
      for (int d : {0, 99, 255}) {
        int mul = (s * (a + 1)) >> 8, mud = (d * (256 - a)) >> 8;
        EXPECT_EQ(q->m_abyBlend[a][s][d], std::min(255, mul + mud)) << a << " " << s << " " << d;
      }
  EXPECT_EQ(q->m_abyMul[127][200], (200 * 128) >> 8);
}
