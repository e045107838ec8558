// Our own writers of the game's sound formats, for tests, tools and the demo game: RIFF/WAVE
// files (also odd ones, chunk by chunk), Ogg Vorbis through libvorbisenc, and the `.cog` timing
// of a voice's mouth movements.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/writers/image_writers.h"

// One RIFF chunk: a four-letter id and its data (padded to an even length when written).
struct RiffChunk {
  std::string id;
  Bytes data;
};
// "RIFF", the form type and the chunks; the RIFF size counts what follows it.
Bytes WriteRiff(const std::string& form, const std::vector<RiffChunk>& chunks);
// The 16 bytes of a "fmt " chunk, followed by `extra` (non-PCM formats give its size first).
Bytes WavFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& extra = {});
// A PCM WAV file: "fmt " then "data".
Bytes WriteWav(uint32_t rate, uint16_t channels, uint16_t bits, const Bytes& data);
// Interleaved 16-bit samples as little-endian bytes.
Bytes Pcm16(const std::vector<int16_t>& samples);

// An Ogg Vorbis file of interleaved 16-bit samples at the quality (-0.1 to 1); the same input
// gives the same bytes. False with a reason when the encoder refuses the format.
bool WriteOgg(uint32_t rate, int channels, const std::vector<int16_t>& samples, float quality, Bytes* out,
              std::string* why);

// A `.cog`: 16 unused bytes, the end time used when the table is empty, the (start, end) pairs
// in ms, and the end marker unless told otherwise.
Bytes WriteCog(uint32_t empty_end, const std::vector<std::pair<uint32_t, uint32_t>>& pairs, bool marker = true);
