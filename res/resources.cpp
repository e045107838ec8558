/*
 * Finds built-in bitmaps and images by scanning their generated tables from the start; the first
 * match wins, and the pointer returned leads into the table itself, so the caller has nothing to
 * free.
 */
#include "res/resources.h"

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only a to z are folded; other bytes must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const BitmapResource* FindBitmapResource(std::string_view name) {
  for (size_t i = 0; i < g_nGlyphBitmaps; ++i)
    if (same_name(g_aGlyphBitmaps[i].name, name)) return &g_aGlyphBitmaps[i];
  return nullptr;
}

const ImageResource* FindImageResource(std::string_view name) {
  for (size_t i = 0; i < g_nParticleImages; ++i)
    if (same_name(g_aParticleImages[i].name, name)) return &g_aParticleImages[i];
  return nullptr;
}
