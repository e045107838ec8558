// The refresh of a scene that moves: a full-screen background, an animated character (a frame
// set with alpha), falling snow and the scrolling overlay, timed beside a full-screen memcpy in
// the same iterations (counter x_memcpy: refresh time over memcpy time); beside it the least
// pixel work that refresh must do, timed the same way; the 64 particles of each kind drawn
// alone; and the refresh of a still scene, which draws nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "bench/sprite_picture.h"
#include "gfx/buffer.h"
#include "gfx/blit.h"
#include "gfx/mul255.h"
#include "gfx/pixel_kernels.h"
#include "gfx/virtual_screen.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/compose.h"
#include "scene/graphics_loader.h"
#include "scene/idle_redraw.h"
#include "scene/refresh.h"
#include "scene/sprite.h"
#include "scene/weather.h"
#include "tools/writers/image_writers.h"

namespace {

constexpr size_t kFrameBytes = size_t(1280) * 720 * 4;

// A fog: white with a soft, uneven alpha.
Bytes fog() {
  Bytes b(kFrameBytes);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      uint8_t* p = &b[(size_t(y) * 1280 + size_t(x)) * 4];
      p[0] = p[1] = p[2] = 240;
      p[3] = uint8_t(40 + ((x / 7 + y / 5) % 60));
    }
  return b;
}

struct World {
  std::filesystem::path dir;
  std::unique_ptr<plat::headless::Runner> runner;
  CQorBase qor;
  World() {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    g_App.m_nUseMmx = 1;
    g_App.m_pQorBase = &qor;
    VsCreateScreens(nullptr, &g_App.m_nUseMmx);
    AllocMul255Table();
    BuildMul255Table();
    dir = std::filesystem::temp_directory_path() / ("qor_weather_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "grp");
    auto put = [&](const char* name, const Bytes& b) {
      std::ofstream(dir / "grp" / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    put("bg01.abm", WriteAbm24(1280, 720, painting(1280, 720), true));
    std::vector<AbmFrame> frames(4);
    for (int i = 0; i < 4; ++i) frames[size_t(i)].bgra = sprite(400, 600, i * 16);
    put("chr01.abm", WriteAbmFrames(3, 400, 600, 1, frames, {{0, 0, {0, 1, 2, 3}}}));
    put("still.abm", WriteAbm32(400, 600, sprite(400, 600, 0)));
    put("fog.abm", WriteAbm32(1280, 720, fog()));
    plat::set_program_dir(dir.string());
    plat::invalidate_path_cache();
    for (int i = 0; i < 3; ++i) g_ppSprite.push_back(MakeTableSprite());
    LoadGraphic(g_ppSprite[0].get(), "bg01", 0, nullptr, 1, 1);
    InstallSceneActionRunner();
    CreatePixLayers();
  }
  ~World() {
    ReleasePixLayers();
    std::filesystem::remove_all(dir);
  }
  // The character: animated or still; the layers on or off.
  void Set(const char* character, bool layers) {
    CSprite* c = g_ppSprite[1].get();
    LoadGraphic(c, character, 1, nullptr, 1, 1);
    c->m_sX = 440;
    c->m_sY = 120;
    g_PixLayer.m_nState = g_PixFrLayer.m_nState = kLayerOff;
    if (layers) {
      g_PixLayer.m_nKind = kSnow;
      g_PixLayer.m_nState = kLayerOn;
      g_PixLayer.m_nAlpha = 255;
      g_PixLayer.SetSizes();
      g_PixLayer.ResetFrames();
      g_PixFrLayer.Load("fog");
      g_PixFrLayer.m_nAlpha = 255;
      g_PixFrLayer.m_nDx = 2;
      g_PixFrLayer.m_nDy = 1;
    }
    DrawSprites();
  }
};

World& world() {
  static World w;
  return w;
}

// Each iteration times one full-screen memcpy and then the work, so that the ratio compares the
// two under the same load; the reported time is the work's alone.
template <class Work>
void time_beside_memcpy(benchmark::State& st, Work&& work) {
  double work_ns = 0, copy_ns = 0;
  for (auto _ : st) {
    const auto a = std::chrono::steady_clock::now();
    std::memcpy(g_pVsPrevious->m_pcBits, g_pVsScene->m_pcBits, kFrameBytes);
    benchmark::ClobberMemory();
    const auto b = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    const auto c = std::chrono::steady_clock::now();
    const double f = std::chrono::duration<double, std::nano>(c - b).count();
    copy_ns += std::chrono::duration<double, std::nano>(b - a).count();
    work_ns += f;
    st.SetIterationTime(f * 1e-9);
  }
  st.counters["x_memcpy"] = work_ns / copy_ns;
  st.counters["memcpy_us"] = copy_ns / double(st.iterations()) / 1000.0;
}

// One refresh. Argument 1: with snow and the overlay; 0: the animated character alone.
void BM_RefreshAnimatedWithSnowAndOverlay(benchmark::State& st) {
  World& w = world();
  w.Set("chr01", st.range(0) == 1);
  time_beside_memcpy(st, [] { RefreshScreen(); });
}
BENCHMARK(BM_RefreshAnimatedWithSnowAndOverlay)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The least a refresh of that scene must do to leave its screens as they are, in the fastest
// form: the character's frame blended over the background into its rectangle of the scene (all
// that changes there), then one pass that reads the scene and the overlay and writes the
// overlay's blend to the composition and the display (every pixel of both changes as the
// overlay moves). The particles are left out.
void BM_RefreshFloor(benchmark::State& st) {
  World& w = world();
  w.Set("chr01", true);
  static const Bytes frame = sprite(400, 600, 0);
  CBuffer scene, bg, chr;
  VsView(g_pVsScene, &scene);
  const CSprite* back = g_ppSprite[0].get();
  CBuffer::InitView(&bg, 1280, 32, 720, const_cast<uint8_t*>(back->m_Pixels.data()));
  CBuffer::InitView(&chr, 400, 32, 600, const_cast<uint8_t*>(frame.data()));
  scene.m_pnMmx = &g_App.m_nUseMmx;
  const CBuffer* fog = g_PixFrLayer.m_pcPixFr.get();
  constexpr size_t kRow = 1280 * 4;
  time_beside_memcpy(st, [&] {
    BlendBufferAlpha(&scene, 440, 120, 400, 600, &chr, 0, 0, &bg, 440, 120);
    for (int y = 0; y < 720; ++y) {
      uint8_t* c = g_pVsCompose->m_pcBits + size_t(y) * kRow;
      pix::blend_row<pix::Formula::Pair, pix::Weight::SrcAlpha, pix::AlphaOut::Weight>(
          c, g_pVsScene->m_pcBits + size_t(y) * kRow, fog->At(0, y), 1280, 0);
      std::memcpy(g_pVsDisplay->m_pcBits + size_t(y) * kRow, c, kRow);
    }
  });
}
BENCHMARK(BM_RefreshFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A still scene: the refresh composes and presents nothing.
void BM_RefreshStill(benchmark::State& st) {
  World& w = world();
  w.Set("still", false);
  int drawn = 0;
  for (auto _ : st) {
    CBuffer display, scene;
    VsView(g_pVsDisplay, &display);
    VsView(g_pVsScene, &scene);
    drawn += RunSceneAction(&display, &scene);
    benchmark::ClobberMemory();
  }
  st.counters["drawn"] = drawn;
}
BENCHMARK(BM_RefreshStill)->Unit(benchmark::kNanosecond);

// The 64 particles of one kind (0 snow, 1 rain, 2 petals) stepped and drawn once.
void BM_Particles64(benchmark::State& st) {
  world();
  CBuffer view;
  VsView(g_pVsCompose, &view);
  g_PixLayer.m_nKind = int32_t(st.range(0));
  g_PixLayer.m_nState = kLayerOn;
  g_PixLayer.m_nAlpha = 255;
  g_PixLayer.SetSizes();
  g_PixLayer.ResetFrames();
  for (auto _ : st) {
    g_PixLayer.Draw(&view, 1);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * 64);
}
BENCHMARK(BM_Particles64)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
