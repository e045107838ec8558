// Glyphs drawn per second by the anti-aliased renderer with IPAGothic: from the cache, and
// with every glyph rendered and filtered afresh.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/anti_font.h"
#include "platform/cp932.h"

namespace {

// Forty two-byte characters, as a full message line holds.
const std::string& line() {
  static const std::string s = SJ("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじ");
  return s;
}

struct Setup {
  int32_t mmx = 1;
  CAntiFont font;
  std::unique_ptr<plat::Font> reference;
  std::vector<uint8_t> screen = std::vector<uint8_t>(1280 * 720 * 4, 0);
  explicit Setup(int32_t height) {
    font.Init(nullptr, nullptr, &mmx);
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::string("IPAGothic").copy(lf.lfFaceName, 31);
    reference = plat::Font::Create(lf);
    font.SetFont(lf, reference.get());
  }
};

void BM_GlyphsCached(benchmark::State& state) {
  Setup s(static_cast<int32_t>(state.range(0)));
  const std::string& t = line();
  s.font.DrawString(t.data(), 20, s.screen.data(), 0xFFFFFF, 100, static_cast<int32_t>(t.size()));
  for (auto _ : state) {
    s.font.DrawString(t.data(), 20, s.screen.data(), 0xFFFFFF, 100, static_cast<int32_t>(t.size()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(t.size() / 2));
}
BENCHMARK(BM_GlyphsCached)->Arg(16)->Arg(24)->Arg(32)->Arg(64);

// Every glyph a miss in the renderer's cache (the font service's own glyph cache stays warm,
// as it does after a flush in play).
void BM_GlyphsUncached(benchmark::State& state) {
  Setup s(static_cast<int32_t>(state.range(0)));
  const std::string& t = line();
  for (auto _ : state) {
    s.font.FreeCache();
    s.font.DrawString(t.data(), 20, s.screen.data(), 0xFFFFFF, 100, static_cast<int32_t>(t.size()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(t.size() / 2));
}
BENCHMARK(BM_GlyphsUncached)->Arg(16)->Arg(24)->Arg(32)->Arg(64);

// A cache that holds a backlog's worth of other glyphs, so that the look-up has company.
void BM_GlyphsCachedFullCache(benchmark::State& state) {
  Setup s(24);
  std::string all;
  for (int lead = 0x88; lead <= 0x8C; ++lead)
    for (int trail = 0x40; trail <= 0xFC && all.size() < 2600; ++trail)
      if (trail != 0x7F) all += {static_cast<char>(lead), static_cast<char>(trail)};
  for (size_t i = 0; i < all.size(); i += 80)
    s.font.DrawString(all.data() + i, 20, s.screen.data(), 0xFFFFFF, 200, static_cast<int32_t>(std::min<size_t>(80, all.size() - i)));
  const std::string& t = line();
  s.font.DrawString(t.data(), 20, s.screen.data(), 0xFFFFFF, 100, static_cast<int32_t>(t.size()));
  for (auto _ : state) {
    s.font.DrawString(t.data(), 20, s.screen.data(), 0xFFFFFF, 100, static_cast<int32_t>(t.size()));
    benchmark::ClobberMemory();
  }
  state.counters["cached"] = static_cast<double>(s.font.CacheCount());
  state.SetItemsProcessed(state.iterations() * int64_t(t.size() / 2));
}
BENCHMARK(BM_GlyphsCachedFullCache);

// Outlined cells as the message window draws them: each glyph sixteen times around its place
// (Arg 1; Arg 0 draws all seventeen at the place itself), then once in the text colour.
void BM_OutlinedCells(benchmark::State& state) {
  static constexpr int kDx[8] = {1, -1, 1, -1, 0, -1, 1, 0}, kDy[8] = {1, 1, -1, -1, 1, 0, 0, -1};
  const int32_t spread = static_cast<int32_t>(state.range(0));
  Setup s(24);
  const std::string& t = line();
  auto draw = [&] {
    for (size_t i = 0; i + 1 < t.size(); i += 2) {
      const int32_t x = 20 + int32_t(i / 2) * 26, y = 100;
      for (int w = 1; w <= 2; ++w)
        for (int k = 0; k < 8; ++k) s.font.DrawGlyph(t.data() + i, s.screen.data(), 0x202020, x + kDx[k] * w * spread, y + kDy[k] * w * spread);
      s.font.DrawGlyph(t.data() + i, s.screen.data(), 0xFFFFFF, x, y);
    }
  };
  draw();
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(t.size() / 2) * 17);
}
BENCHMARK(BM_OutlinedCells)->Arg(0)->Arg(1);

// One cached glyph of the 24-pixel font blended by each row path (0 plain loops, 1 SSE2,
// 2 AVX2), on the MMX switch (Arg 1) and off.
void BM_BlendPath(benchmark::State& state) {
  const auto path = static_cast<glyph::BlendPath>(state.range(0));
  const bool pair = state.range(1) != 0;
  if (!glyph::PathAvailable(path)) {
    state.SkipWithError("not on this processor");
    return;
  }
  Setup s(24);
  const uint8_t* bitmap = nullptr;
  s.font.GetGlyph(0x8CE1, "\x8C\xE1", &bitmap);  // a character with strokes all over its cell
  for (auto _ : state) {
    CAntiFont::BlendGlyph(s.screen.data(), 301, 101, bitmap, s.font.BitmapWidth(), s.font.Height(), 0x202020, pair, path);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlendPath)->ArgsProduct({{0, 1, 2}, {1, 0}});

}  // namespace
