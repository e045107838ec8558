// Our own RIFF/WAVE reader: the first chunk must be RIFF/WAVE, "fmt " (at least 16 bytes) and
// "data" are found among its chunks in either order, and no read goes past the data chunk, the
// RIFF chunk or the file, whatever their size fields say.
#include <algorithm>
#include <cstring>

#include "archive/arc.h"
#include "platform/files.h"
#include "sound/sound_streams.h"

namespace {

constexpr uint32_t fourcc(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool read_at(CArcStream& s, uint32_t pos, void* buf, uint32_t n) {
  if (s.Seek(pos, 0) != 0) return false;
  return s.Read(buf, n) == int64_t(n);
}

// The end of the RIFF chunk's data, never past the file.
uint32_t riff_end(const CSoundChannel& ch) {
  const uint64_t end = uint64_t(ch.m_ckRiff.data_offset) + ch.m_ckRiff.size;
  return uint32_t(std::min<uint64_t>(end, ch.m_hWave->Size()));
}

// Finds the chunk `id` among the chunks from `pos` to the RIFF chunk's end.
bool find_chunk(CSoundChannel& ch, uint32_t pos, uint32_t id, WaveChunk* out) {
  const uint32_t end = riff_end(ch);
  while (uint64_t(pos) + 8 <= end) {
    uint8_t h[8];
    if (!read_at(*ch.m_hWave, pos, h, 8)) return false;
    const uint32_t size = le32(h + 4);
    if (le32(h) == id) {
      out->id = id;
      out->data_offset = pos + 8;
      // A chunk claiming more than the RIFF chunk holds is cut at its end.
      out->size = uint32_t(std::min<uint64_t>(size, end - out->data_offset));
      return true;
    }
    const uint64_t next = uint64_t(pos) + 8 + size + (size & 1);
    if (next > end) return false;
    pos = uint32_t(next);
  }
  return false;
}

}  // namespace

int WaveOpenFile(CSoundChannel& ch, const std::string& name) {
  WaveClose(ch);
  if (ch.m_pArc) ch.m_hWave = ch.m_pArc->SeekMember(name.c_str());
  else ch.m_hWave = OpenFileStream(plat::resolve_path(name).value_or(name));
  if (!ch.m_hWave) return -1;
  if (WaveReadFormat(ch) != 0) {
    WaveClose(ch);
    return -1;
  }
  return 0;
}

int WaveReadFormat(CSoundChannel& ch) {
  ch.m_pWaveFormat.reset();
  uint8_t h[12];
  if (!read_at(*ch.m_hWave, 0, h, 12) || le32(h) != fourcc("RIFF") || le32(h + 8) != fourcc("WAVE")) return -1;
  ch.m_ckRiff.id = fourcc("RIFF");
  ch.m_ckRiff.size = le32(h + 4);
  ch.m_ckRiff.form = fourcc("WAVE");
  ch.m_ckRiff.data_offset = 8;
  WaveChunk fmt;
  if (!find_chunk(ch, 12, fourcc("fmt "), &fmt) || fmt.size < 16) return -1;
  uint8_t f[16];
  if (!read_at(*ch.m_hWave, fmt.data_offset, f, 16)) return -1;
  auto wf = std::make_unique<WaveFormat>();
  wf->tag = le16(f);
  wf->channels = le16(f + 2);
  wf->rate = le32(f + 4);
  wf->bytes_per_sec = le32(f + 8);
  wf->block_align = le16(f + 12);
  wf->bits = le16(f + 14);
  if (wf->tag != 1) {
    // Other formats carry their extra bytes, which must lie inside the chunk.
    uint8_t n[2];
    if (fmt.size < 18 || !read_at(*ch.m_hWave, fmt.data_offset + 16, n, 2)) return -1;
    const uint16_t extra = le16(n);
    if (uint32_t(extra) > fmt.size - 18) return -1;
    wf->extra.resize(extra);
    if (extra && !read_at(*ch.m_hWave, fmt.data_offset + 18, wf->extra.data(), extra)) return -1;
  }
  ch.m_pWaveFormat = std::move(wf);
  return 0;
}

int WaveStartDataRead(CSoundChannel& ch) {
  if (!ch.m_hWave) return -1;
  if (!find_chunk(ch, ch.m_ckRiff.data_offset + 4, fourcc("data"), &ch.m_ckData)) return -1;
  ch.m_dwWavePos = ch.m_ckData.data_offset;
  return 0;
}

int WaveReadData(CSoundChannel& ch, uint8_t* buffer, uint32_t start, uint32_t end, uint32_t* reached) {
  *reached = start;
  if (!ch.m_hWave || end < start) return -1;
  const uint32_t want = std::min(end - start, ch.m_ckData.size);
  if (want == 0) return 0;
  if (ch.m_hWave->Seek(ch.m_dwWavePos, 0) != 0) return -1;
  const int64_t got = ch.m_hWave->Read(buffer + start, want);
  if (got <= 0) return -1;
  ch.m_dwWavePos += uint32_t(got);
  ch.m_ckData.size -= uint32_t(got);
  *reached = start + uint32_t(got);
  return uint32_t(got) == want ? 0 : -1;
}

void WaveClose(CSoundChannel& ch) {
  ch.m_hWave.reset();
  ch.m_pWaveFormat.reset();
  ch.m_ckRiff = WaveChunk{};
  ch.m_ckData = WaveChunk{};
  ch.m_dwWavePos = 0;
}
