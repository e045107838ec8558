/*
 * Builds the demo game with the mkdemo tool into a temporary directory, then walks the recipe list
 * that names its pictures. Each name is loaded through the graphics archive and handed to the
 * decoder its kind calls for. The start script is then unpacked and compared with its source text.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "archive/arc.h"
#include "archive/grp_file.h"
#include "gfx/bmp_decoder.h"
#include "gfx/cell_image.h"
#include "gfx/msk_decoder.h"
#include "platform/files.h"
#include "tests/archive/run_tool.h"

namespace fs = std::filesystem;

// The demo game's pictures are found by the graphics loader (loose, member and packed member alike)
// and decode with the engine's own decoders.
TEST(DemoImages, EveryRecipeLoadsAndDecodes) {
  // The process id keeps parallel test runs apart.
  fs::path out = fs::temp_directory_path() / ("qor_demo_" + std::to_string(::getpid()));
  fs::remove_all(out);
  ToolRun r = run_tool("mkdemo", {std::string(QOR_SOURCE_DIR) + "/demo", out.string()}, fs::temp_directory_path());
  ASSERT_EQ(r.status, 0) << r.err;
  // Process-wide state that the lookup of loose files depends on; it is put back at the end.
  plat::set_program_dir(out.string());
  CArc grp;
  ASSERT_EQ(grp.Open((out / "GRP.VKP").string().c_str(), 0), 1);
  std::istringstream recipes(slurp(fs::path(QOR_SOURCE_DIR) / "demo/grp/images.txt"));
  std::string line;
  // Collects the storage forms met, so that the check after the loop fails if the recipes stop
  // covering one of them.
  std::set<std::string> stores;
  while (std::getline(recipes, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name, store, kind;
    int32_t w, h;
    ls >> name >> store >> kind >> w >> h;
    stores.insert(store);
    auto file = LoadGrpFileFrom(&grp, name);
    ASSERT_TRUE(file.has_value()) << name;
    std::string why;
    if (kind == "msk") {
      MskImage m;
      EXPECT_TRUE(DecodeMsk(file->data(), file->size(), &m, &why)) << name << why;
      EXPECT_EQ(m.width, w);
    } else if (kind.rfind("bmp", 0) == 0) {
      CBuffer b;
      // Height goes before width.
      ASSERT_EQ(b.Create(1, h, w, nullptr), 0);
      EXPECT_TRUE(DecodeBmpToBuffer(file->data(), file->size(), &b, &why)) << name << why;
      CBuffer::Release(&b);
    } else {
      CCellImage img;
      ASSERT_EQ(img.DecodeAbm(std::move(*file), &why), 1) << name << why;
      // An 8-bit picture reports kind 24 once decoded; other kinds report their own number.
      EXPECT_EQ(std::to_string(img.m_nKind), kind == "8" ? "24" : kind) << name;
    }
  }
  EXPECT_EQ(stores, (std::set<std::string>{"loose", "member", "packed"}));
  CArc scr;
  ASSERT_EQ(scr.Open((out / "SCR.VKP").string().c_str(), 0), 1);
  auto start = ReadWholeMember(&scr, "start.scr");
  ASSERT_TRUE(start.has_value());
  auto text = UnpackContainer(*start);
  ASSERT_TRUE(text.has_value());
  // The script must survive packing byte for byte.
  EXPECT_EQ(std::string(text->begin(), text->end()), slurp(out / "txt/START.TXT"));
  plat::set_program_dir(".");
  fs::remove_all(out);
}
