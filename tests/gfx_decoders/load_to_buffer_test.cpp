/*
 * Puts one picture in a loose file and the same pixels in a packed archive member, then loads both
 * by name into one buffer. The loaders take only a name, so the program directory and the global
 * archive pointer must be set first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "archive/arc.h"
#include "gfx/abm_decoder.h"
#include "gfx/bmp_decoder.h"
#include "gfx/buffer.h"
#include "platform/files.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/vkp_writer.h"

namespace fs = std::filesystem;

// The screens' loaders find their files as the graphics loader does, loose or in the archive.
TEST(LoadToBuffer, LoadsThroughTheGraphicsLoader) {
  fs::path dir = fs::temp_directory_path() / ("qor_load_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "grp");
  Bytes px(4 * 2 * 4);
  // The largest value is 31 * 7 + 1 = 218, so no byte wraps or is zero.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + 1);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  auto put = [](const fs::path& p, const Bytes& b) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened for reading.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  put(dir / "grp" / "loose.abm", WriteAbm32(4, 2, px));
  Bytes vkp;
  std::string why;
  ASSERT_TRUE(WriteVkp({{"packed.cmp", HuffmanEncode(WriteBmp24(4, 2, px, true))}}, &vkp, &why));
  put(dir / "GRP.VKP", vkp);
  plat::set_program_dir(dir.string());
  CArc arc;
  ASSERT_EQ(arc.Open((dir / "GRP.VKP").string().c_str(), 0), 1);
  g_pArcGrp = &arc;
  CBuffer dest;
  ASSERT_EQ(dest.Create(1, 2, 4, nullptr), 0);
  EXPECT_EQ(LoadAbmToBuffer("LOOSE.ABM", &dest), 1);
  EXPECT_EQ(Bytes(dest.m_pcPix, dest.m_pcPix + px.size()), px);
  // Clears the first picture, so the next comparison cannot pass on leftover pixels.
  std::memset(dest.m_pcPix, 0, px.size());
  // The member is stored as packed.cmp, yet is asked for under its unpacked name.
  EXPECT_EQ(LoadBmpToBuffer("packed.bmp", &dest), 1);
  Bytes no_alpha = px;
  for (size_t i = 3; i < no_alpha.size(); i += 4) no_alpha[i] = 0;  // a bitmap leaves alpha alone
  EXPECT_EQ(Bytes(dest.m_pcPix, dest.m_pcPix + px.size()), no_alpha);
  EXPECT_EQ(LoadAbmToBuffer("missing.abm", &dest), 0);
  EXPECT_EQ(LoadBmpToBuffer("missing.bmp", &dest), 0);
  CBuffer::Release(&dest);
  // The global must not outlive the local archive it points to.
  g_pArcGrp = nullptr;
  plat::set_program_dir(".");
  fs::remove_all(dir);
}
