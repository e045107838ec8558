// Text for the menu strip: a Japanese face found through fontconfig, drawn with FreeType.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::sdl {

struct TextBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width * height, 0..255
};

class MenuFont {
 public:
  MenuFont();
  ~MenuFont();
  MenuFont(const MenuFont&) = delete;
  MenuFont& operator=(const MenuFont&) = delete;
  bool Ready() const { return m_face != nullptr; }
  // One line of UTF-8 text at the strip's size; empty when no face is available.
  TextBitmap Render(const std::string& utf8, int pixel_height);

 private:
  void* m_library = nullptr;
  void* m_face = nullptr;
};

}  // namespace plat::sdl
