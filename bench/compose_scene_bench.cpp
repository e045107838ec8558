// Composing a scene (full-screen background, three 600 x 720 characters with alpha, a message
// window frame) into the composition screen, beside as many full-screen memcpys; and loading a
// background and a character by name from the graphics archive.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/app_base.h"
#include "archive/arc.h"
#include "gfx/mul255.h"
#include "gfx/virtual_screen.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/compose.h"
#include "scene/graphics_loader.h"
#include "scene/sprite.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/vkp_writer.h"

namespace {

// The first factor is size_t, so the whole product is computed in that type: 3,686,400 bytes for
// one screen.
constexpr size_t kFrameBytes = size_t(1280) * 720 * 4;
// Background, three characters, the window frame.
constexpr int kLayers = 5;

// Colours wrap at 256: x = 100 gives 300, stored as 44. With alpha, the outer 60 columns on each
// side are clear and the next 40 run through x * 7 modulo 256, so x = 60 gives 164, x = 73 gives
// 255 and x = 74 drops to 6. At a width of 600, columns 100 to 499 are opaque.
Bytes pattern(int w, int h, bool alpha) {
  Bytes px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 3), p[1] = uint8_t(y * 5), p[2] = uint8_t(x + y);
      // Characters: an opaque body with soft edges and a transparent surround.
      p[3] = !alpha ? 255 : (x < 60 || x >= w - 60) ? 0 : (x < 100 || x >= w - 100) ? uint8_t((x * 7) & 255) : 255;
    }
  return px;
}

// Sets up the globals that drawing and loading use, in the order they depend on each other:
// runner, screens, table, archive, sprites. g_pArcGrp points at the member `arc`, so this object
// must outlive each use of that pointer.
struct Scene {
  std::filesystem::path dir;
  std::unique_ptr<plat::headless::Runner> runner;
  CArc arc;
  Scene() {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    g_App.m_nUseMmx = 1;
    g_pVsScene = VsCreate();
    g_pVsCompose = VsCreate();
    g_pVsPrevious = VsCreate();
    g_pVsDisplay = VsCreate();
    g_pVsPresent = g_pVsDisplay;
    // The table is allocated first and filled second; both come before any sprite is loaded or
    // drawn.
    AllocMul255Table();
    BuildMul255Table();
    dir = std::filesystem::temp_directory_path() / ("qor_compose_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "grp");
    Bytes vkp;
    std::string why;
    // The "chr01" and "chr02" members hold the same picture, the first one Huffman-packed, so the
    // two character benchmarks differ by the container alone.
    WriteVkp({{"bg01.abm", WriteAbm24(1280, 720, pattern(1280, 720, false), true)},
              {"chr01.cmp", HuffmanEncode(WriteAbm32(600, 720, pattern(600, 720, true)))},
              {"chr02.abm", WriteAbm32(600, 720, pattern(600, 720, true))},
              {"win01.abm", WriteAbm32(1280, 240, pattern(1280, 240, true))}},
             &vkp, &why);
    // The temporary stream closes the file at the end of this statement, before the archive is
    // opened from it.
    std::ofstream(dir / "GRP.VKP", std::ios::binary).write(reinterpret_cast<const char*>(vkp.data()), std::streamsize(vkp.size()));
    plat::set_program_dir(dir.string());
    arc.Open((dir / "GRP.VKP").string().c_str(), 0);
    g_pArcGrp = &arc;
    // Six sprites are made and the first five loaded: the background, three characters and the
    // frame. That is the count kLayers stands for, so a further layer here needs a change there as
    // well.
    for (int i = 0; i < 6; ++i) g_ppSprite.push_back(MakeTableSprite());
    LoadGraphic(g_ppSprite[0].get(), "bg01", 0, &arc, 1, 1);
    for (int i = 1; i <= 3; ++i) {
      LoadGraphic(g_ppSprite[size_t(i)].get(), "chr01", 1, &arc, 1, 1);
      // The characters go to x = -100, 240 and 580. Each is 600 wide, so neighbours overlap by 260
      // columns and the first has 100 columns left of x = 0.
      g_ppSprite[size_t(i)]->m_sX = int16_t(-100 + 340 * (i - 1));
    }
    CSprite* frame = g_ppSprite[4].get();
    LoadGraphic(frame, "win01", 0, &arc, 0, 0);
    frame->m_cSystem = 2;
    // The frame is 240 high, so from 480 it reaches exactly to the bottom row of the 720.
    frame->m_sY = 480;
  }
  // The pointer is cleared while `arc` still exists, since members are destroyed only after this
  // body has run.
  ~Scene() {
    g_pArcGrp = nullptr;
    std::filesystem::remove_all(dir);
  }
};

// Built by whichever benchmark runs first and shared by the rest; they call it ahead of their
// loops, which keeps the set-up out of the timing.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_ComposeScene(benchmark::State& st) {
  scene();
  for (auto _ : st) {
    DrawSprites();
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ComposeScene)->Unit(benchmark::kMicrosecond);

void BM_MemcpyLayers(benchmark::State& st) {
  scene();
  for (auto _ : st) {
    // Five copies of a whole screen move 18,432,000 bytes per iteration, a yardstick for the same
    // number of layers in BM_ComposeScene.
    for (int i = 0; i < kLayers; ++i) std::memcpy(g_pVsCompose->m_pcBits, g_pVsScene->m_pcBits, kFrameBytes);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_MemcpyLayers)->Unit(benchmark::kMicrosecond);

void BM_LoadBackground(benchmark::State& st) {
  Scene& s = scene();
  // One sprite serves all iterations, so each load after the first goes into a sprite that already
  // holds the picture.
  CSprite spr;
  for (auto _ : st) LoadGraphic(&spr, "bg01", 0, &s.arc, 1, 1);
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_LoadBackground)->Unit(benchmark::kMicrosecond);

void BM_LoadCharacter(benchmark::State& st) {
  Scene& s = scene();
  CSprite spr;
  for (auto _ : st) LoadGraphic(&spr, "chr01", 1, &s.arc, 1, 1);
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_LoadCharacter)->Unit(benchmark::kMicrosecond);

// The same character stored unpacked: what the decoding and the sprite cost without the
// container.
void BM_LoadCharacterUnpacked(benchmark::State& st) {
  Scene& s = scene();
  CSprite spr;
  for (auto _ : st) LoadGraphic(&spr, "chr02", 1, &s.arc, 1, 1);
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_LoadCharacterUnpacked)->Unit(benchmark::kMicrosecond);

}  // namespace
