/*
 * Builds sound files in memory as byte vectors. The WAV path nests: WriteWav makes a format chunk
 * with WavFormat and hands it with the data to WriteRiff, which adds sizes and padding. WriteOgg
 * instead drives libvorbis and libogg, moving samples through blocks, packets and pages into the
 * output. WriteCog lays out a flat table of 32-bit values.
 */
#include "tools/writers/sound_writers.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

#include "tools/writers/le_bytes.h"

Bytes WriteRiff(const std::string& form, const std::vector<RiffChunk>& chunks) {
  Bytes body;
  put_id(body, form);
  for (const RiffChunk& c : chunks) {
    put_id(body, c.id);
    put32(body, uint32_t(c.data.size()));
    body.insert(body.end(), c.data.begin(), c.data.end());
    // The pad byte is left out of the chunk's own size but counted in the RIFF size: 3 data bytes
    // are written as size 3 and occupy 4.
    if (c.data.size() % 2) body.push_back(0);
  }
  Bytes out;
  put_id(out, "RIFF");
  put32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes WavFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& extra) {
  Bytes f;
  // Bytes per frame over all channels, with sample widths below 8 bits counted as 8. Stereo at 16
  // bits gives 4, so 44100 Hz gives 176400 bytes per second.
  const uint16_t align = uint16_t(channels * std::max<uint16_t>(bits, 8) / 8);
  put16(f, tag);
  put16(f, channels);
  put32(f, rate);
  put32(f, rate * align);
  put16(f, align);
  put16(f, bits);
  f.insert(f.end(), extra.begin(), extra.end());
  return f;
}

Bytes WriteWav(uint32_t rate, uint16_t channels, uint16_t bits, const Bytes& data) {
  return WriteRiff("WAVE", {{"fmt ", WavFormat(1, channels, rate, bits)}, {"data", data}});
}

Bytes Pcm16(const std::vector<int16_t>& samples) {
  Bytes b(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    b[i * 2] = uint8_t(uint16_t(samples[i]));
    b[i * 2 + 1] = uint8_t(uint16_t(samples[i]) >> 8);
  }
  return b;
}

bool WriteOgg(uint32_t rate, int channels, const std::vector<int16_t>& samples, float quality, Bytes* out,
              std::string* why) {
  out->clear();
  // The channel test comes first because it guards the remainder against division by zero.
  if (channels < 1 || samples.size() % size_t(channels)) {
    *why = "the samples do not divide into the channels";
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, long(rate), quality) != 0) {
    vorbis_info_clear(&vi);
    *why = "the Vorbis encoder refuses " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number keeps the output the same from run to run.
  ogg_stream_init(&os, 0x514F52);
  ogg_packet h0, h1, h2;
  vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
  // The three headers must precede the audio in this order. Flushing them afterwards makes the
  // audio start on a fresh page.
  ogg_stream_packetin(&os, &h0);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  ogg_page og;
  // Copies the page at once, since og only points into the stream's own buffers.
  auto put_page = [&] {
    out->insert(out->end(), og.header, og.header + og.header_len);
    out->insert(out->end(), og.body, og.body + og.body_len);
  };
  while (ogg_stream_flush(&os, &og)) put_page();

  const size_t frames = samples.size() / size_t(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    const size_t n = std::min<size_t>(frames - done, 1024);
    if (n == 0) {
      // Writing zero samples tells the encoder that the input has ended, so it releases its
      // remaining blocks. Empty input comes here on the first pass.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * size_t(channels) + size_t(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    // Drains all blocks that are ready before more samples go in; one write may yield none or
    // several.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          put_page();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // Ends the loop even if no page carried the end flag, after writing out what the stream still
    // holds.
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &og)) put_page();
      eos = true;
    }
  }
  // The block and the analysis state are cleared before the vorbis_info they were set up from.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

Bytes WriteCog(uint32_t empty_end, const std::vector<std::pair<uint32_t, uint32_t>>& pairs, bool marker) {
  // Sixteen zero bytes come first, so empty_end lands at offset 16 and the first pair at 20.
  Bytes b(16, 0);
  put32(b, empty_end);
  for (const auto& [s, e] : pairs) {
    put32(b, s);
    put32(b, e);
  }
  if (marker) {
    put32(b, 0xFFFFFFFFu);
    put32(b, 0xFFFFFFFFu);
  }
  return b;
}
