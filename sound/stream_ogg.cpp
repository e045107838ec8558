// Ogg Vorbis streams of a channel, over loose files or archive members.
#include <algorithm>
#include <cstring>

#include "archive/arc.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "sound/sound_errors.h"
#include "sound/sound_streams.h"

namespace {

const ov_callbacks kSliceCallbacks = {ArcSliceRead, ArcSliceSeek, ArcSliceClose, ArcSliceTell};

void ErrorBox(const char* utf8) { SoundBox(SJ(utf8), SJ("エラー")); }

}  // namespace

// Works like fread, in whole items: with 10 bytes left, size 4 and count 5 it reads 8 bytes and
// returns 2. The end of the data, no stream and a failed read all give 0.
size_t ArcSliceRead(void* buffer, size_t size, size_t count, void* datasource) {
  auto* slice = static_cast<CArcSlice*>(datasource);
  if (!slice->stream || size == 0) return 0;
  // A position past the end counts as nothing left; the unsigned subtraction would wrap otherwise.
  const uint32_t left = slice->stream->Size() - std::min(slice->stream->Tell(), slice->stream->Size());
  const size_t items = std::min(count, size_t(left) / size);
  if (items == 0) return 0;
  const int64_t got = slice->stream->Read(buffer, items * size);
  return got > 0 ? size_t(got) / size : 0;
}

int ArcSliceSeek(void* datasource, ogg_int64_t offset, int whence) {
  auto* slice = static_cast<CArcSlice*>(datasource);
  if (!slice->stream) return -1;
  // Outside the member (before its start, past its end) is refused.
  return slice->stream->Seek(offset, whence);
}

// The stream belongs to the channel, which drops it itself, so ov_clear closes nothing here.
int ArcSliceClose(void*) { return 0; }

long ArcSliceTell(void* datasource) {
  auto* slice = static_cast<CArcSlice*>(datasource);
  return slice->stream ? long(slice->stream->Tell()) : -1;
}

// The old stream goes first, so a failed open leaves none behind.
int ArcSliceOpen(CSoundChannel& ch, const std::string& member) {
  ch.m_Slice.stream.reset();
  if (!ch.m_pArc || ch.m_pArc->GetSize(member.c_str()) == -1) return 0;
  ch.m_Slice.stream = ch.m_pArc->SeekMember(member.c_str());
  return ch.m_Slice.stream ? 1 : 0;
}

int OggStreamOpen(CSoundChannel& ch, const std::string& name) {
  CLockGuard lock(&ch.m_csDecoder);
  const bool loose = ch.m_pArc == nullptr;
  if (loose) {
    ch.m_Slice.stream = OpenFileStream(plat::resolve_path(name).value_or(name));
    if (!ch.m_Slice.stream) return -1;
  } else if (!ArcSliceOpen(ch, name)) {
    return -1;
  }
  std::memset(&ch.m_Ogg, 0, sizeof ch.m_Ogg);
  // vorbisfile keeps the address of m_Slice and reads through it until ov_clear, so the slice must
  // stay in place while the stream is open.
  if (ov_open_callbacks(&ch.m_Slice, &ch.m_Ogg, nullptr, 0, kSliceCallbacks) < 0) {
    // vorbisfile leaves the source to its caller.
    ch.m_Slice.stream.reset();
    ErrorBox("PCMデータのオープンに失敗しました。");
    return -1;
  }
  ch.m_bOggOpen = true;
  vorbis_info* info = nullptr;
  // A loose file that cannot seek is reported but still opened. An archive member is cleared here,
  // which leaves info null and makes the open fail below.
  if (!ov_seekable(&ch.m_Ogg)) {
    if (loose) {
      ErrorBox("seekableではありませんでした。");
      info = ov_info(&ch.m_Ogg, -1);
    } else {
      ov_clear(&ch.m_Ogg);
      ch.m_bOggOpen = false;
    }
  } else {
    info = ov_info(&ch.m_Ogg, -1);
  }
  if (!info) {
    ErrorBox("PCM情報が取得できませんでした。");
    // Released first because OggStreamClose takes the same lock.
    lock.ReleaseLockGuard();
    OggStreamClose(ch);
    return -1;
  }
  return 0;
}

plat::audio::Format OggStreamFormat(CSoundChannel& ch) {
  CLockGuard lock(&ch.m_csDecoder);
  plat::audio::Format f{0, 0, 16};
  if (!ch.m_bOggOpen) return f;
  if (vorbis_info* vi = ov_info(&ch.m_Ogg, -1)) {
    // A rate or channel count out of range is reported as 0, the same as no stream.
    f.rate = vi->rate > 0 && vi->rate <= 0x7FFFFFFF ? uint32_t(vi->rate) : 0;
    f.channels = vi->channels > 0 && vi->channels <= 255 ? uint16_t(vi->channels) : 0;
  }
  return f;
}

uint32_t OggStreamFill(CSoundChannel& ch, uint32_t offset, int stop_at_loop_end) {
  CLockGuard lock(&ch.m_csDecoder);
  if (!ch.m_bOggOpen) return offset;
  vorbis_info* vi = ov_info(&ch.m_Ogg, -1);
  if (!vi || vi->channels <= 0 || vi->rate <= 0) return offset;
  // At least 1, because it is used as a divisor below.
  const uint32_t block = std::max<uint32_t>(ch.m_PlayFormat.BlockAlign(), 1);
  // One second of 16-bit samples: stereo at 44100 Hz is 2 x 2 x 44100 = 176400 bytes.
  uint64_t target = uint64_t(vi->channels) * 2 * uint64_t(vi->rate);
  if (stop_at_loop_end && ch.m_anLoop[1] != -1) {
    const uint64_t end = uint32_t(ch.m_anLoop[1]);
    if (end >= ch.m_dwSamplePos && end < uint64_t(ch.m_dwSamplePos) + target / block)
      target = (end - ch.m_dwSamplePos) * block;
  }
  // However the file describes itself, a fill never writes past the decode buffer or the half
  // it is meant for.
  target = std::min<uint64_t>({target, ch.m_DecodeBuf.size(), ch.m_dwBufferBytes / 2});
  // Counted from the start of the buffer: with offset 44100 and target 176400, at most 132300
  // bytes are added.
  uint32_t got = offset;
  while (got < target) {
    // ov_read gives signed 16-bit little-endian samples and often fewer bytes than asked for,
    // hence the loop.
    const long n = ov_read(&ch.m_Ogg, reinterpret_cast<char*>(ch.m_DecodeBuf.data()) + got, int(target - got), 0, 2, 1,
                           nullptr);
    if (n <= 0) break;
    got += uint32_t(n);
    // Counts whole sample frames: 4096 bytes with a block of 4 advance it by 1024.
    ch.m_dwSamplePos += uint32_t(n) / block;
  }
  return got;
}

int OggStreamSeek(CSoundChannel& ch, uint32_t sample) {
  CLockGuard lock(&ch.m_csDecoder);
  if (!ch.m_bOggOpen || ov_pcm_seek(&ch.m_Ogg, ogg_int64_t(sample)) != 0) {
    ErrorBox("oggデータのシークに失敗しました。");
    return 0;
  }
  // Moved only after a successful seek, since OggStreamFill counts on from it.
  ch.m_dwSamplePos = sample;
  return 1;
}

int OggStreamClose(CSoundChannel& ch) {
  CLockGuard lock(&ch.m_csDecoder);
  if (ch.m_bOggOpen) {
    // Reset before ov_clear, so a later close does not clear the decoder again even if this one
    // fails.
    ch.m_bOggOpen = false;
    if (ov_clear(&ch.m_Ogg) != 0) {
      ErrorBox("PCMデータのクローズに失敗しました。");
      return 0;
    }
  }
  // The reference lasts for one sound; PlaySoundFile sets it again before it calls Play.
  ch.m_pArc = nullptr;
  ch.m_Slice.stream.reset();
  std::fill(ch.m_DecodeBuf.begin(), ch.m_DecodeBuf.end(), 0);
  return 1;
}
