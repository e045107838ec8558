/*
 * Turns one recipe into a movie held in memory, by two routes. WriteMpeg feeds flat pictures and a
 * sine tone to the encoders in time order and lets the muxer write into a growing memory buffer,
 * which becomes the output after the trailer. WriteAvi encodes nothing: it builds the header
 * lists, the picture and sound chunks and the index by hand and nests them as RIFF chunks. Both
 * take their samples from MovieTone, where an empty result means a movie without sound.
 */
#include "tools/writers/movie_writers.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include "tools/writers/le_bytes.h"
#include "tools/writers/sound_writers.h"

namespace {

RiffChunk chunk(const char* id, const Bytes& data) { return RiffChunk{id, data}; }

// A LIST chunk: its type, then its chunks.
RiffChunk list(const char* type, const std::vector<RiffChunk>& parts) {
  // Dropping the first 8 bytes removes the outer RIFF id and size but keeps the type and the
  // parts, which become the data of the LIST chunk.
  const Bytes riff = WriteRiff(type, parts);
  return RiffChunk{"LIST", Bytes(riff.begin() + 8, riff.end())};
}

double sound_seconds(const MovieRecipe& s) {
  if (s.tone_hz <= 0) return 0;
  // 50 frames at 25 fps give 2 seconds. The fallback divides by fps, so fps must not be 0.
  return s.sound_seconds > 0 ? s.sound_seconds : double(s.frames.size()) / s.fps;
}

// Everything the encoder and muxer made, freed together.
struct Encoding {
  // Every pointer starts null and the free calls below accept null, so WriteMpeg can return at any
  // step and only what was made is freed.
  AVFormatContext* oc = nullptr;
  AVCodecContext* venc = nullptr;
  AVCodecContext* aenc = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* pkt = nullptr;
  ~Encoding() {
    // pb is still set only when WriteMpeg stopped early. avformat_free_context does not close it,
    // so that has to happen first.
    if (oc && oc->pb) {
      uint8_t* buf = nullptr;
      avio_close_dyn_buf(oc->pb, &buf);
      av_free(buf);
      oc->pb = nullptr;
    }
    avformat_free_context(oc);
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    av_frame_free(&frame);
    av_packet_free(&pkt);
  }
};

// One frame sent can yield no packet or several, so this reads until the encoder wants more input
// (EAGAIN) or has been flushed (EOF); both are normal ends.
bool drain(Encoding& e, AVCodecContext* enc, AVStream* st) {
  for (;;) {
    const int r = avcodec_receive_packet(enc, e.pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The muxer may pick its own time base when the header is written, so encoder ticks are
    // converted: from 1/25 to 1/90000, 1 becomes 3600.
    av_packet_rescale_ts(e.pkt, enc->time_base, st->time_base);
    e.pkt->stream_index = st->index;
    // The muxer takes over the packet's data and leaves it blank, so the same packet serves the
    // next round.
    if (av_interleaved_write_frame(e.oc, e.pkt) < 0) return false;
  }
}

}  // namespace

std::vector<int16_t> MovieTone(const MovieRecipe& recipe) {
  const size_t frames = size_t(std::lround(sound_seconds(recipe) * recipe.rate));
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    // The phase comes from i and is not summed up, so rounding errors do not build up. The
    // amplitude has to stay within 32767 to fit the sample.
    const int16_t v = int16_t(std::lround(recipe.amplitude * std::sin(2 * M_PI * recipe.tone_hz * double(i) / recipe.rate)));
    s[i * 2] = s[i * 2 + 1] = v;
  }
  return s;
}

bool WriteMpeg(const MovieRecipe& recipe, Bytes* out, std::string* why) {
  auto fail = [&](const char* w) {
    if (why) *why = w;
    return false;
  };
  av_log_set_level(AV_LOG_FATAL);
  Encoding e;
  if (avformat_alloc_output_context2(&e.oc, nullptr, "mpeg", nullptr) < 0 || !e.oc) return fail("no MPEG muxer");
  e.pkt = av_packet_alloc();
  e.frame = av_frame_alloc();
  if (!e.pkt || !e.frame) return fail("out of memory");

  AVStream* vs = nullptr;
  if (!recipe.frames.empty()) {
    const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!vc) return fail("no MPEG-1 video encoder");
    e.venc = avcodec_alloc_context3(vc);
    e.venc->width = recipe.width;
    e.venc->height = recipe.height;
    // One tick per picture, so a picture's pts is its number; sound likewise uses one tick per
    // sample.
    e.venc->time_base = AVRational{1, recipe.fps};
    e.venc->framerate = AVRational{recipe.fps, 1};
    e.venc->pix_fmt = AV_PIX_FMT_YUV420P;
    e.venc->gop_size = 5;
    e.venc->max_b_frames = 0;
    e.venc->thread_count = 1;
    e.venc->bit_rate = 4000000;
    // Asks for a fixed quantiser, here 2 in lambda units; each frame's quality repeats it below.
    e.venc->flags |= AV_CODEC_FLAG_QSCALE;
    e.venc->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(e.venc, vc, nullptr) < 0) return fail("the MPEG-1 video encoder refused the size or rate");
    vs = avformat_new_stream(e.oc, nullptr);
    vs->time_base = e.venc->time_base;
    // Copied after avcodec_open2, which may fill in or adjust fields the muxer reads.
    avcodec_parameters_from_context(vs->codecpar, e.venc);
  }
  AVStream* as = nullptr;
  const std::vector<int16_t> tone = MovieTone(recipe);
  if (!tone.empty()) {
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!ac) return fail("no MP2 encoder");
    e.aenc = avcodec_alloc_context3(ac);
    e.aenc->sample_fmt = AV_SAMPLE_FMT_S16;
    e.aenc->sample_rate = int(recipe.rate);
    av_channel_layout_default(&e.aenc->ch_layout, 2);
    e.aenc->bit_rate = 192000;
    e.aenc->time_base = AVRational{1, int(recipe.rate)};
    if (avcodec_open2(e.aenc, ac, nullptr) < 0) return fail("the MP2 encoder refused the rate");
    as = avformat_new_stream(e.oc, nullptr);
    as->time_base = e.aenc->time_base;
    avcodec_parameters_from_context(as->codecpar, e.aenc);
  }
  // The muxer needs somewhere to write before avformat_write_header is called.
  if (avio_open_dyn_buf(&e.oc->pb) < 0) return fail("out of memory");
  if (avformat_write_header(e.oc, nullptr) < 0) return fail("the muxer refused the streams");

  // Pictures and sound in time order, so the muxer interleaves them evenly.
  const int fsz = e.aenc ? e.aenc->frame_size : 0;
  // Counted per channel, like apos and the sound pts; tone holds two values for each.
  const size_t total_audio = tone.size() / 2;
  size_t apos = 0;
  int64_t vnext = 0;
  const int64_t vcount = int64_t(recipe.frames.size());
  while (vnext < vcount || apos < total_audio) {
    // Compares vnext / fps with apos / rate without dividing. At 25 fps, 44100 Hz and 1152 samples
    // a sound frame, picture 1 is due at sample 1764, so picture 0 is followed by two sound
    // frames. On a tie the picture goes first.
    const bool video_first =
        vnext < vcount && (apos >= total_audio || vnext * int64_t(recipe.rate) <= int64_t(apos) * recipe.fps);
    if (video_first) {
      // The encoder may still refer to the last picture's data, so the frame gets a fresh buffer
      // each time; the unref also resets its format and size.
      av_frame_unref(e.frame);
      e.frame->format = AV_PIX_FMT_YUV420P;
      e.frame->width = recipe.width;
      e.frame->height = recipe.height;
      if (av_frame_get_buffer(e.frame, 0) < 0) return fail("out of memory");
      const Rgb c = recipe.frames[size_t(vnext)];
      // BT.601 video range, with luma from 16 and chroma around 128: pure red gives y 82, u 90, v
      // 240.
      const int y = int(std::lround(16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b));
      const int u = int(std::lround(128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b));
      const int v = int(std::lround(128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b));
      for (int row = 0; row < recipe.height; ++row) std::memset(e.frame->data[0] + row * e.frame->linesize[0], y, size_t(recipe.width));
      // 4:2:0 chroma has half the rows and columns, rounded up for odd sizes.
      for (int row = 0; row < (recipe.height + 1) / 2; ++row) {
        std::memset(e.frame->data[1] + row * e.frame->linesize[1], u, size_t((recipe.width + 1) / 2));
        std::memset(e.frame->data[2] + row * e.frame->linesize[2], v, size_t((recipe.width + 1) / 2));
      }
      e.frame->pts = vnext++;
      e.frame->quality = e.venc->global_quality;
      if (avcodec_send_frame(e.venc, e.frame) < 0 || !drain(e, e.venc, vs)) return fail("video encoding failed");
    } else {
      av_frame_unref(e.frame);
      e.frame->format = AV_SAMPLE_FMT_S16;
      e.frame->sample_rate = int(recipe.rate);
      av_channel_layout_default(&e.frame->ch_layout, 2);
      e.frame->nb_samples = fsz;
      if (av_frame_get_buffer(e.frame, 0) < 0) return fail("out of memory");
      auto* dst = reinterpret_cast<int16_t*>(e.frame->data[0]);
      // Each sound frame is sent full, with silence past the end: 2000 samples in frames of 1152
      // leave 848 for the second, then 304 zeros. apos can therefore pass total_audio.
      for (int i = 0; i < fsz; ++i) {
        const size_t f = apos + size_t(i);
        dst[i * 2] = f < total_audio ? tone[f * 2] : 0;
        dst[i * 2 + 1] = f < total_audio ? tone[f * 2 + 1] : 0;
      }
      e.frame->pts = int64_t(apos);
      apos += size_t(fsz);
      if (avcodec_send_frame(e.aenc, e.frame) < 0 || !drain(e, e.aenc, as)) return fail("sound encoding failed");
    }
  }
  // A null frame makes the encoder give out what it held back; those packets must reach the muxer
  // before the trailer.
  if (e.venc && (avcodec_send_frame(e.venc, nullptr) < 0 || !drain(e, e.venc, vs))) return fail("video encoding failed");
  if (e.aenc && (avcodec_send_frame(e.aenc, nullptr) < 0 || !drain(e, e.aenc, as))) return fail("sound encoding failed");
  if (av_write_trailer(e.oc) < 0) return fail("the muxer could not end the stream");
  uint8_t* buf = nullptr;
  // Closing hands the buffer over, to be released with av_free. pb is cleared so that the
  // destructor does not close it again.
  const int n = avio_close_dyn_buf(e.oc->pb, &buf);
  e.oc->pb = nullptr;
  out->assign(buf, buf + std::max(n, 0));
  av_free(buf);
  return true;
}

Bytes WriteAvi(const MovieRecipe& recipe) {
  const uint32_t w = uint32_t(recipe.width), h = uint32_t(recipe.height);
  const uint32_t row = (w * 3 + 3) & ~3u;
  const uint32_t image = row * h;
  const uint32_t nframes = uint32_t(recipe.frames.size());
  const std::vector<int16_t> tone = MovieTone(recipe);
  const bool sound = !tone.empty();
  const uint32_t streams = sound ? 2 : 1;

  Bytes avih;
  // Microseconds per picture: 40000 at 25 fps.
  put32(avih, uint32_t(1000000 / recipe.fps));
  put32(avih, image * uint32_t(recipe.fps) + recipe.rate * 4);
  put32(avih, 0);
  put32(avih, 0x10);  // has an index
  put32(avih, nframes);
  put32(avih, 0);
  put32(avih, streams);
  put32(avih, image);
  put32(avih, w);
  put32(avih, h);
  for (int i = 0; i < 4; ++i) put32(avih, 0);

  // rate / scale is the number of units per second and length counts those units: pictures for
  // video, 4-byte stereo samples for sound.
  auto strh = [&](const char* type, uint32_t scale, uint32_t rate, uint32_t length, uint32_t bufsize, uint32_t sample) {
    Bytes b;
    put_id(b, type);
    put32(b, 0);  // no handler: uncompressed
    put32(b, 0);
    put16(b, 0);
    put16(b, 0);
    put32(b, 0);
    put32(b, scale);
    put32(b, rate);
    put32(b, 0);
    put32(b, length);
    put32(b, bufsize);
    put32(b, 0xFFFFFFFFu);
    put32(b, sample);
    put16(b, 0);
    put16(b, 0);
    put16(b, uint16_t(w));
    put16(b, uint16_t(h));
    return b;
  };
  Bytes bih;
  put32(bih, 40);
  put32(bih, w);
  put32(bih, h);  // positive: bottom-up rows
  put16(bih, 1);
  put16(bih, 24);
  put32(bih, 0);
  put32(bih, image);
  for (int i = 0; i < 4; ++i) put32(bih, 0);

  std::vector<RiffChunk> hdrl{chunk("avih", avih),
                          list("strl", {chunk("strh", strh("vids", 1, uint32_t(recipe.fps), nframes, image, 0)),
                                        chunk("strf", bih)})};
  // One sound chunk per picture: the samples of that picture's time.
  std::vector<size_t> cut(nframes + 1, 0);
  const size_t total = tone.size() / 2;
  // Picture i owns samples cut[i] up to cut[i + 1]: 0, 1764, 3528 at 25 fps and 44100 Hz. The
  // product is taken in 64 bits, as it passes 32 bits from picture 97392 on.
  for (uint32_t i = 0; i <= nframes; ++i) cut[i] = std::min(total, size_t(uint64_t(i) * recipe.rate / uint32_t(recipe.fps)));
  // The last picture takes all the sound left, so a tone longer than the pictures is kept whole.
  if (nframes) cut[nframes] = total;
  if (sound) {
    Bytes wf;
    put16(wf, 1);
    put16(wf, 2);
    put32(wf, recipe.rate);
    put32(wf, recipe.rate * 4);
    put16(wf, 4);
    put16(wf, 16);
    hdrl.push_back(list("strl", {chunk("strh", strh("auds", 4, recipe.rate * 4, uint32_t(total), recipe.rate, 4)),
                                 chunk("strf", wf)}));
  }

  std::vector<RiffChunk> movi;
  Bytes idx;
  uint32_t at = 4;  // index offsets count from the "movi" type
  // Must be called in file order, because at is a running position: it moves past the 8-byte chunk
  // header and the data, rounded up to even as RIFF pads it. After a 64 x 48 picture of 9216 bytes
  // it goes from 4 to 9228.
  auto add = [&](const char* id, const Bytes& data) {
    put_id(idx, id);
    put32(idx, 0x10);
    put32(idx, at);
    put32(idx, uint32_t(data.size()));
    at += 8 + uint32_t((data.size() + 1) & ~size_t(1));
    movi.push_back(chunk(id, data));
  };
  for (uint32_t i = 0; i < nframes; ++i) {
    Bytes pic(image, 0);
    const Rgb c = recipe.frames[i];
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* p = pic.data() + y * row + x * 3;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
      }
    add("00db", pic);
    // Once a short tone has run out, the remaining pictures get no sound chunk and no index entry
    // for one.
    if (sound && cut[i + 1] > cut[i]) {
      Bytes pcm;
      for (size_t f = cut[i]; f < cut[i + 1]; ++f) {
        put16(pcm, uint16_t(tone[f * 2]));
        put16(pcm, uint16_t(tone[f * 2 + 1]));
      }
      add("01wb", pcm);
    }
  }
  return WriteRiff("AVI ", {list("hdrl", hdrl), list("movi", movi), chunk("idx1", idx)});
}
