// The window's picture reaches the display only where it changed: the rectangles a present
// gets, merged where they touch, and no present at all when a redraw changed nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dirty_rects.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string show(const std::vector<RECT>& rs) {
  std::string s;
  for (const RECT& r : rs)
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
  return s;
}

// Each case adds its rectangles in order and compares the result by position, so the order of the
// list is checked as well as its contents.
TEST(DirtyRects, MergeWhatTouchesAndKeepApartWhatDoesNot) {
  struct Case {
    const char* what;
    std::vector<RECT> added;
    std::vector<RECT> want;
  };
  // In the fourth case the last rectangle spans x 5 to 55 and bridges two that were apart, so all
  // three become one from 0 to 60. A rectangle without width or height adds nothing.
  const Case cases[] = {
      {"apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, {{0, 0, 10, 10}, {100, 100, 110, 110}}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
      {"sharing an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"a union that reaches a third", {{0, 0, 10, 10}, {50, 0, 60, 10}, {5, 0, 55, 5}}, {{0, 0, 60, 10}}},
      {"empty ones", {{0, 0, 0, 10}, {5, 5, 5, 5}}, {}},
  };
  for (const Case& c : cases) {
    plat::DirtyRects d;
    for (const RECT& r : c.added) d.Add(r);
    // A wrong count has to end the test here, because the loop below indexes the result by the
    // wanted size.
    ASSERT_EQ(d.Rects().size(), c.want.size()) << c.what << ": " << show(d.Rects());
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_TRUE(same(d.Rects()[i], c.want[i])) << c.what << ": " << show(d.Rects());
  }
  // Past a handful the union is one upload.
  plat::DirtyRects many;
  // The loop adds kMaxRects + 1 rectangles with gaps of 10 pixels between them. None touch, so
  // only their number can cause the merge.
  for (int i = 0; i <= int(plat::DirtyRects::kMaxRects); ++i) many.Add(RECT{i * 20, 0, i * 20 + 10, 10});
  ASSERT_EQ(many.Rects().size(), 1u);
  EXPECT_TRUE(same(many.Rects()[0], RECT{0, 0, int(plat::DirtyRects::kMaxRects) * 20 + 10, 10}));
}

intptr_t test_proc(HWND h, uint32_t m, uintptr_t w, intptr_t l) { return plat::def_window_proc(h, m, w, l); }

class WindowPicture : public ::testing::Test {
 protected:
  // Built on first use and never deleted, so the tests of this fixture share one runner and its
  // present count keeps growing from test to test.
  static plat::headless::Runner& Runner() {
    static plat::headless::Runner* r = [] {
      auto* x = new plat::headless::Runner(plat::headless::Config{});
      x->Install();
      return x;
    }();
    return *r;
  }
  // The window is also created once and shared. Drawing and flushing the full frame here leaves
  // its picture equal to `frame` with nothing pending, whatever the previous test did.
  void SetUp() override {
    Runner();
    static HWND h = [] {
      plat::register_window_class("PICTURETEST", test_proc);
      plat::WindowCreate wc;
      wc.class_name = "PICTURETEST";
      return plat::create_window(wc);
    }();
    hwnd = h;
    frame.assign(size_t(1280) * 720 * 4, 0);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 13 + 5);
    Blit(0, 0, 1280, 720);
    plat::flush_window(hwnd);
  }
  // Copies a part of `frame` to the same place in the window. A pixel is 4 bytes and a row 1280 *
  // 4 = 5120, so the part must lie inside the frame.
  void Blit(int x, int y, int w, int h) {
    plat::blit_to_window(hwnd, frame.data() + (size_t(y) * 1280 + x) * 4, 1280, 720, 5120, x, y, w, h, 0, 0);
  }
  // The presents the flush made, and their rectangles.
  int Flush(std::vector<RECT>* rects) {
    const int before = Runner().PresentCount();
    plat::flush_window(hwnd);
    // Without a new present, the last rectangles would belong to an earlier flush, so the caller
    // gets an empty list.
    if (rects) *rects = Runner().PresentCount() > before ? Runner().LastPresentRects() : std::vector<RECT>{};
    return Runner().PresentCount() - before;
  }
  uint8_t* At(int x, int y) { return &frame[(size_t(y) * 1280 + x) * 4]; }

  HWND hwnd = nullptr;
  std::vector<uint8_t> frame;
};

TEST_F(WindowPicture, TheSamePixelsAgainPresentNothing) {
  Blit(0, 0, 1280, 720);
  Blit(100, 200, 300, 50);
  EXPECT_EQ(Flush(nullptr), 0);
  EXPECT_FALSE(plat::window_has_changes(hwnd));
}

TEST_F(WindowPicture, APresentGetsTheChangedPixelsOfEachBlit) {
  // One byte of one pixel inside a large blit, and a block elsewhere.
  At(701, 402)[2] ^= 0xFF;
  for (int y = 10; y < 14; ++y)
    for (int x = 20; x < 23; ++x) At(x, y)[0] ^= 0x80;
  Blit(600, 300, 400, 300);
  Blit(0, 0, 100, 100);
  std::vector<RECT> rects;
  ASSERT_EQ(Flush(&rects), 1);
  // Right and bottom are exclusive, so the single pixel at 701, 402 ends at 702, 403. The
  // rectangles come in the order of the blits, not by position.
  ASSERT_EQ(rects.size(), 2u) << show(rects);
  EXPECT_TRUE(same(rects[0], RECT{701, 402, 702, 403})) << show(rects);
  EXPECT_TRUE(same(rects[1], RECT{20, 10, 23, 14})) << show(rects);
  const uint8_t* pic = plat::window_picture(hwnd);
  EXPECT_EQ(std::memcmp(pic, frame.data(), frame.size()), 0);
  // Shown once: nothing more until something changes again.
  EXPECT_EQ(Flush(nullptr), 0);
}

// Nothing is drawn here, so the full rectangle comes from the invalidation alone and not from
// comparing pixels.
TEST_F(WindowPicture, AWholeInvalidationPresentsEverything) {
  plat::invalidate_picture(hwnd);
  std::vector<RECT> rects;
  ASSERT_EQ(Flush(&rects), 1);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(same(rects[0], RECT{0, 0, 1280, 720}));
}

}  // namespace
