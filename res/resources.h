// Bitmap resources compiled into the program, as packed DIBs (a BITMAPINFOHEADER, its colour
// table, then the rows bottom-up), the way a RT_BITMAP resource is laid out in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct BitmapResource {
  const char* name;
  const uint8_t* dib;
  size_t size;
};

// The packed DIB of a bitmap resource (name compared without regard to ASCII case), or null.
const BitmapResource* FindBitmapResource(std::string_view name);

// Images of the resource type "IMG": whole .abm files.
struct ImageResource {
  const char* name;
  const uint8_t* data;
  size_t size;
};
const ImageResource* FindImageResource(std::string_view name);

// Generated at build time.
extern const BitmapResource g_aGlyphBitmaps[];
extern const size_t g_nGlyphBitmaps;
extern const ImageResource g_aParticleImages[];
extern const size_t g_nParticleImages;
