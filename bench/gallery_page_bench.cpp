// A gallery page of 12 thumbnails from packed images (".cmp" members of GRP.VKP): the background
// and the two thumbnail sheets holding them unpacked and decoded, then the page composed (the
// background copied, each thumbnail tinted onto it). The page must fit in one 33-ms refresh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "archive/arc.h"
#include "archive/grp_file.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/buffer.h"
#include "platform/files.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/vkp_writer.h"

namespace {

// Picture-like content: smooth gradients with some texture, as event pictures have.
Bytes picture(int32_t w, int32_t h, int seed) {
  Bytes px(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // A slow slope plus a texture of 0 to 7 that changes from pixel to pixel; sums above 255
      // wrap. With seed 1, x = 100 and y = 0 it is 340 / 5 + 4 = 72.
      p[0] = uint8_t((x * 3 + seed * 40) / 5 + ((x ^ y) & 7));
      p[1] = uint8_t((y * 2 + seed * 17) / 3 + ((x * y) & 3));
      p[2] = uint8_t((x + y + seed * 60) / 4);
      p[3] = 255;
    }
  return px;
}

// Writes a small GRP.VKP into a directory of its own, named after the process, and makes it the
// archive the loader reads. g_pArcGrp points at the member `arc`, so the destructor clears it
// before `arc` goes away.
struct Game {
  std::filesystem::path dir;
  CArc arc;
  Game() {
    dir = std::filesystem::temp_directory_path() / ("qor_gallery_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    plat::set_program_dir(dir.string());
    std::vector<VkpMember> m;
    // Stored under the name PackedName makes from the .bmp name, while the benchmark asks the
    // loader for the plain .bmp name.
    m.push_back({PackedName("cgm_bk0.bmp"), HuffmanEncode(WriteBmp24(1280, 720, picture(1280, 720, 0), true))});
    // A sheet of 768 x 432 holds nine thumbnails of 256 x 144, three across and three down.
    m.push_back({PackedName("cgm000.bmp"), HuffmanEncode(WriteBmp24(768, 432, picture(768, 432, 1), true))});
    m.push_back({PackedName("cgm001.bmp"), HuffmanEncode(WriteBmp24(768, 432, picture(768, 432, 2), true))});
    std::vector<uint8_t> b;
    std::string why;
    WriteVkp(m, &b, &why);
    const std::string path = (dir / "GRP.VKP").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    arc.Open(path.c_str(), 0);
    g_pArcGrp = &arc;
  }
  ~Game() {
    g_pArcGrp = nullptr;
    std::filesystem::remove_all(dir);
  }
};

void BM_GalleryPageOf12Thumbnails(benchmark::State& state) {
  // Static, so the archive is written once even when the library calls this function several times
  // to settle on an iteration count.
  static Game game;
  int32_t mmx = 0;
  CBuffer display, background, sheet0, sheet1;
  display.Create(1, 720, 1280, &mmx);
  background.Create(1, 720, 1280, &mmx);
  sheet0.Create(1, 432, 768, &mmx);
  sheet1.Create(1, 432, 768, &mmx);
  for (auto _ : state) {
    // Loading is inside the timed loop on purpose, since the page's cost includes unpacking and
    // decoding. The test stops at the first picture that fails.
    if (!LoadBmpToBuffer("cgm_bk0.bmp", &background) || !LoadBmpToBuffer("cgm000.bmp", &sheet0) ||
        !LoadBmpToBuffer("cgm001.bmp", &sheet1)) {
      // SkipWithError does not leave the loop by itself, so the break is needed; the buffers are
      // still released below.
      state.SkipWithError("a picture did not load");
      break;
    }
    CopyRect32(&background, &display, 0, 0, 1280, 720, 0, 0);
    for (int i = 0; i < 12; ++i) {
      // Thumbnails 0 to 8 fill the first sheet, so 9 to 11 are cells 0 to 2 of the second.
      const CBuffer* sheet = i < 9 ? &sheet0 : &sheet1;
      const int cell = i % 9;
      // Four thumbnails to a row: i = 10 is column 2 of row 2, drawn at (640, 440) from cell 1,
      // which starts at (256, 0) in its sheet. The value in the top byte is 64 for the first
      // thumbnail and 128 for the others.
      BufTintBlit(sheet, &display, 16 + 312 * (i % 4), 40 + 200 * (i / 4), 256, 144, 256 * (cell % 3), 144 * (cell / 3),
                  uint32_t(i == 0 ? 64 : 128) << 24, 0);
    }
    benchmark::DoNotOptimize(display.m_pcPix);
  }
  CBuffer::Release(&display);
  CBuffer::Release(&background);
  CBuffer::Release(&sheet0);
  CBuffer::Release(&sheet1);
}
BENCHMARK(BM_GalleryPageOf12Thumbnails)->Unit(benchmark::kMillisecond);

}  // namespace
