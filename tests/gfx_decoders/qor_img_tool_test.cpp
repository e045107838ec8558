/*
 * Runs the qor-img tool as a separate process on files written into a directory of its own, and
 * checks its exit status, its text and the PNG it leaves. Expected pictures are encoded here from
 * the source pixels and compared as whole files. The tests cover the picture kinds, bitmap header
 * sizes, archive members and bad input.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "platform/png.h"
#include "tests/archive/run_tool.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/vkp_writer.h"

namespace fs = std::filesystem;

namespace {

class QorImgTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("qor_img_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void put(const std::string& name, const Bytes& data) {
    std::ofstream f(dir_ / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  fs::path dir_;
};

// Without alpha each pixel is opaque; with it, alpha is 0, 255 or 99. The caller's fixed seed
// makes the pixels the same on every run.
Bytes random_bgra(std::mt19937& rng, size_t pixels, bool with_alpha) {
  Bytes b(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t a = with_alpha ? uint8_t(std::array<int, 3>{0, 255, 99}[rng() % 3]) : 255;
    // A fully transparent pixel gets colour 0, so no expected picture depends on a colour hidden
    // under zero alpha.
    for (int c = 0; c < 3; ++c) b[i * 4 + size_t(c)] = a == 0 ? 0 : uint8_t(rng());
    b[i * 4 + 3] = a;
  }
  return b;
}

// Files are compared byte for byte, so size and alpha flag must match as well as the pixels.
std::string png(const Bytes& bgra, int w, int h, bool alpha) {
  Bytes p = plat::encode_png(bgra.data(), w, h, w * 4, alpha);
  return std::string(p.begin(), p.end());
}

}  // namespace

TEST_F(QorImgTool, EveryKindComesBackAsItsPixels) {
  std::mt19937 rng(21);
  const int W = 12, H = 5;
  Bytes bgra = random_bgra(rng, W * H, true), opaque = random_bgra(rng, W * H, false);
  Bytes pal(1024), idx(W * H), alpha(W * H, 255), pal_px(W * H * 4);
  for (auto& v : pal) v = uint8_t(rng());
  for (size_t i = 0; i < idx.size(); ++i) {
    idx[i] = uint8_t(rng());
    // Only three bytes of the palette entry are used: its fourth is random and must not reach the
    // picture as alpha.
    std::memcpy(&pal_px[i * 4], &pal[size_t(idx[i]) * 4], 3);
    pal_px[i * 4 + 3] = 255;
  }
  Bytes f1 = random_bgra(rng, W * H, true);
  std::vector<AbmFrame> frames = {{0, 0, 0, 0, 0, opaque}, {0, 0, 0, 0, 0, f1}};
  // The second frame is only 2 by 2: its PNG has that size, while the info line still reports the
  // whole picture's 12 by 5.
  std::vector<AbmFrame> groups = {{0, 0, W, H, 0, opaque}, {0, 0, 2, 2, 1, random_bgra(rng, 4, true)}};
  Bytes pal_opaque_rgb = pal_px;
  // An empty want skips the picture comparison and checks only the info line. The 8-bit file
  // k8.abm reports kind 24, and k3.abm, written with no sequences, still reports one.
  struct Case {
    const char* name;
    Bytes file;
    std::vector<std::string> extra;
    std::string info;
    std::string want;
  } cases[] = {
      {"k32.abm", WriteAbm32(W, H, bgra), {}, "kind=32 width=12 height=5 frames=1 groups=1 sequences=1", png(bgra, W, H, true)},
      {"k24.abm", WriteAbm24(W, H, opaque, true), {}, "kind=24 width=12 height=5 frames=1 groups=1 sequences=1", png(opaque, W, H, true)},
      {"k8.abm", WriteAbm8(W, H, pal, idx, false), {}, "kind=24 width=12 height=5 frames=1 groups=1 sequences=1", png(pal_px, W, H, true)},
      {"km8.abm", WriteAbmM8(W, H, pal, idx, alpha), {}, "kind=-8 width=12 height=5 frames=1 groups=1 sequences=1", png(pal_px, W, H, true)},
      {"k1.abm", WriteAbmFrames(1, W, H, 1, frames, {{0, 0, {0, 1}}, {0, 2, {1}}}), {"--frame", "1"},
       "kind=1 width=12 height=5 frames=2 groups=1 sequences=2", png(f1, W, H, true)},
      {"k3.abm", WriteAbmFrames(3, W, H, 1, frames, {}), {"--frame", "0"}, "kind=3 width=12 height=5 frames=2 groups=1 sequences=1", png(opaque, W, H, true)},
      {"k2.abm", WriteAbmFrames(2, W, H, 2, groups, {{0, 0, {0}}}), {"--frame", "1"}, "kind=2 width=12 height=5 frames=2 groups=2 sequences=1",
       png(groups[1].bgra, 2, 2, true)},
      {"b24.bmp", WriteBmp24(W, H, opaque, true), {}, "kind=bmp24 width=12 height=5 frames=1 groups=1 sequences=1", ""},
      {"b8.bmp", WriteBmp8(W, H, pal, idx, true), {}, "kind=bmp8 width=12 height=5 frames=1 groups=1 sequences=1", ""},
      {"m.msk", WriteMsk(W, H, idx), {}, "kind=msk width=12 height=5 frames=1 groups=1 sequences=1", ""},
  };
  for (const auto& c : cases) {
    put(c.name, c.file);
    // Options come first, then the input, then the output.
    std::vector<std::string> args = {"--info"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back(c.name);
    args.push_back("out.png");
    ToolRun r = run_tool("qor-img", args, dir_);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.info + "\n") << c.name;
    if (!c.want.empty()) {
      EXPECT_EQ(slurp(dir_ / "out.png"), c.want) << c.name;
    }
  }
  // Kinds 1 and 3 without --frame: every frame a band.
  Bytes both = opaque;
  // Frame 1 follows frame 0 in memory, so it forms the lower band of a picture 12 wide and 2 * 5 =
  // 10 high.
  both.insert(both.end(), f1.begin(), f1.end());
  // Uses k1.abm as the loop above left it in the directory.
  ASSERT_EQ(run_tool("qor-img", {"k1.abm", "all.png"}, dir_).status, 0);
  EXPECT_EQ(slurp(dir_ / "all.png"), png(both, W, H * 2, true));
  // Bitmaps carry no alpha; masks are grey.
  ASSERT_EQ(run_tool("qor-img", {"b24.bmp", "b.png"}, dir_).status, 0);
  Bytes opaque0 = opaque;
  for (size_t i = 3; i < opaque0.size(); i += 4) opaque0[i] = 0;
  EXPECT_EQ(slurp(dir_ / "b.png"), png(opaque0, W, H, false));
}

TEST_F(QorImgTool, BitmapsAreReadByTheirOwnHeader) {
  // Five wide, so that every row is padded; palette entries and colours all differ.
  std::mt19937 rng(30);
  const int W = 5, H = 3;
  Bytes opaque = random_bgra(rng, W * H, false), pal(1024), idx(W * H), pal_px(W * H * 4);
  for (auto& v : pal) v = uint8_t(rng());
  for (size_t i = 0; i < idx.size(); ++i) {
    // Runs from 1 to 1 + 14 * 13 = 183 without repeating, so a pixel read from the wrong place
    // picks another palette entry.
    idx[i] = uint8_t(1 + i * 13);
    // The fourth byte stays 0 from the construction of pal_px, as a bitmap's alpha should be.
    std::memcpy(&pal_px[i * 4], &pal[size_t(idx[i]) * 4], 3);
  }
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0;  // bitmaps carry no alpha
  // After the 14-byte file header, what follows the info header starts at 54, 122 or 138, so a
  // reader with a fixed 54 fails on the longer two.
  for (uint32_t header : {40u, 108u, 124u}) {
    for (bool bottom_up : {true, false}) {
      const std::string tag = std::to_string(header) + (bottom_up ? " bottom-up" : " top-down");
      const struct {
        const char* kind;
        Bytes file;
        // A reference is enough, as both pixel arrays outlive the table.
        const Bytes& want;
      } files[] = {{"bmp24", WriteBmp24(W, H, opaque, bottom_up, header), opaque},
                   {"bmp8", WriteBmp8(W, H, pal, idx, bottom_up, header), pal_px}};
      for (const auto& f : files) {
        // Names the kind, header size and row order in the message of a failure inside this block.
        SCOPED_TRACE(std::string(f.kind) + " " + tag);
        put("b.bmp", f.file);
        ToolRun r = run_tool("qor-img", {"--info", "b.bmp", "o.png"}, dir_);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string("kind=") + f.kind + " width=5 height=3 frames=1 groups=1 sequences=1\n");
        EXPECT_EQ(slurp(dir_ / "o.png"), png(f.want, W, H, false));
      }
    }
  }
}

TEST_F(QorImgTool, ArchiveMembersAndTheirPackedForm) {
  std::mt19937 rng(4);
  Bytes px = random_bgra(rng, 16, true);
  Bytes abm = WriteAbm32(4, 4, px);
  std::vector<VkpMember> m = {{"plain.abm", abm}, {"ev01.cmp", HuffmanEncode(abm)}};
  Bytes vkp;
  std::string why;
  ASSERT_TRUE(WriteVkp(m, &vkp, &why));
  put("GRP.VKP", vkp);
  // The packed member must open under its own name and under the .abm name, in either case, and
  // give the same picture as the plain one.
  for (const char* in : {"GRP.VKP:plain.abm", "GRP.VKP:EV01.ABM", "GRP.VKP:ev01.cmp"}) {
    ToolRun r = run_tool("qor-img", {in, "o.png"}, dir_);
    ASSERT_EQ(r.status, 0) << in << r.err;
    EXPECT_EQ(slurp(dir_ / "o.png"), png(px, 4, 4, true)) << in;
  }
}

TEST_F(QorImgTool, BadInputGivesOneLineAndNoOutput) {
  Bytes good = WriteAbm32(4, 4, Bytes(64, 255));
  // Too short even for the 54 bytes of header.
  put("trunc.abm", Bytes(good.begin(), good.begin() + 20));
  // The header is whole but the last two bytes of data are gone.
  put("short.abm", Bytes(good.begin(), good.end() - 2));
  Bytes zero = WriteAbmFrames(3, 4, 4, 1, {{0, 0, 0, 0, 0, Bytes(64, 255)}}, {});
  zero[58] = 0;
  put("zero.abm", zero);
  Bytes kind = good;
  // No decoder takes kind 7, so the file must be refused though its size is right.
  kind[28] = 7;
  put("kind.abm", kind);
  put("bad.cmp", {50, 0, 0, 0, 0x80});
  put("bad.bmp", Bytes(good.begin(), good.begin() + 60));
  put("bad.msk", Bytes(good.begin(), good.begin() + 54));
  Bytes vkp;
  std::string why;
  ASSERT_TRUE(WriteVkp({{"a.abm", good}}, &vkp, &why));
  put("A.VKP", vkp);
  // The file is the name expected in the message, exactly as given on the command line, archive
  // part included. Frames count from 0, so --frame 1 is already past the end of the one-frame
  // a.abm.
  struct Case {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {
      {{"trunc.abm", "o.png"}, "trunc.abm"},
      {{"short.abm", "o.png"}, "short.abm"},
      {{"zero.abm", "o.png"}, "zero.abm"},
      {{"kind.abm", "o.png"}, "kind.abm"},
      {{"bad.cmp", "o.png"}, "bad.cmp"},
      {{"bad.bmp", "o.png"}, "bad.bmp"},
      {{"--info", "bad.msk"}, "bad.msk"},
      {{"missing.abm", "o.png"}, "missing.abm"},
      {{"A.VKP:b.abm", "o.png"}, "A.VKP:b.abm"},
      {{"B.VKP:a.abm", "o.png"}, "B.VKP:a.abm"},
      {{"--frame", "3", "short.abm", "o.png"}, "short.abm"},
      {{"--frame", "1", "A.VKP:a.abm", "o.png"}, "A.VKP:a.abm"},
  };
  for (const auto& c : cases) {
    ToolRun r = run_tool("qor-img", c.args, dir_);
    // Status 1 means bad input, as against 2 for wrong usage.
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("qor-img: " + c.file + ": "), std::string::npos) << r.err;
    // The cases share one directory, so an output left by an earlier case would show here too.
    EXPECT_FALSE(fs::exists(dir_ / "o.png")) << c.file;
  }
  // No loose a.abm was written, so status 2 also shows that the arguments are judged before the
  // file is looked for.
  EXPECT_EQ(run_tool("qor-img", {"a.abm"}, dir_).status, 2);  // neither --info nor an output: a usage error
}
