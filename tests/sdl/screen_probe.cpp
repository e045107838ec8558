// screen_probe X Y W H: a hash of what the X screen shows in the rectangle (R,G,B of each pixel,
// FNV-1a), to tell whether two looks at one place saw the same picture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: screen_probe X Y W H\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  if (w <= 0 || h <= 0) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "screen_probe: no display\n");
    return 1;
  }
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!img) {
    std::fprintf(stderr, "screen_probe: cannot read the screen there\n");
    return 1;
  }
  uint64_t hash = 1469598103934665603ull;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const unsigned long p = XGetPixel(img, c, r);
      for (int shift : {16, 8, 0}) hash = (hash ^ ((p >> shift) & 0xFF)) * 1099511628211ull;
    }
  std::printf("%016llx\n", static_cast<unsigned long long>(hash));
  XDestroyImage(img);
  XCloseDisplay(d);
  return 0;
}
