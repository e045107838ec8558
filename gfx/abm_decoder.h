// The .abm formats: a bitmap-file shell around raw, palettised and run-length coded pixels and
// three multi-frame layouts. Every size, count and offset is checked against the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CBuffer;

// Image kinds: the low byte of biBitCount as a signed number.
enum AbmKind : int32_t {
  ABM_FRAMES_OPAQUE = 1,
  ABM_FRAMES_GROUPS = 2,
  ABM_FRAMES_ALPHA = 3,
  ABM_INDEXED = 8,
  ABM_INDEXED_RLE = -8,
  ABM_RAW = 24,
  ABM_RLE = 32,
};

struct AbmShell {
  int32_t width = 0;
  int32_t height = 0;  // signed as stored
  int32_t kind = 0;
  uint32_t off_bits = 0;
};

constexpr size_t kAbmShellSize = 54;
constexpr size_t kPaletteOffset = 54;
constexpr size_t kPaletteSize = 1024;

// Reads the 54-byte shell; false with a reason when the file is too short for it.
bool ReadAbmShell(const uint8_t* data, size_t len, AbmShell* shell, std::string* why);
bool IsKnownAbmKind(int32_t kind);

// The colour run-length code: decodes `pixels` B,G,R,A pixels from data[pos..len) and writes the
// first `cap` of them to out (contiguous). False with a reason when the code ends early.
bool DecodeColourRle(const uint8_t* data, size_t len, size_t pos, size_t pixels, uint8_t* out, size_t cap,
                     std::string* why);
// The palettised run-length code of kind -8, palette of 256 RGBQUADs.
bool DecodeIndexedRle(const uint8_t* data, size_t len, size_t pos, const uint8_t* palette, size_t pixels,
                      uint8_t* out, size_t cap, std::string* why);
// The most colour bytes (or pixels) a run-length code of `avail` bytes can produce: a bound that
// refuses impossible sizes before anything is allocated.
inline uint64_t MaxRleOutput(size_t avail) { return uint64_t(avail / 2) * 255; }

// Decodes a kind-32 or kind -8 file into an existing 32-bit buffer (as many pixels as both hold);
// other kinds leave it unchanged. 1 done, 0 a malformed file (the buffer may be partly written).
int DecodeAbmToBuffer(const uint8_t* data, size_t len, CBuffer* dest, std::string* why = nullptr);
// Loads through LoadGrpFile and decodes; 0 when the file is missing or malformed.
int LoadAbmToBuffer(const std::string& name, CBuffer* dest);
