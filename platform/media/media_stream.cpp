#include "platform/media/media_stream.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/audio_format.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/sound_buffer.h"

namespace plat::media {
namespace {

constexpr int64_t kUnitsPerSecond = 10000000;  // 100-ns units
constexpr AVRational kUnits{1, int(kUnitsPerSecond)};
constexpr uint32_t kRate = audio::kOutputRate;
// The sound ring holds one second; the stream keeps a quarter of a second written ahead of the
// play cursor, and everything past what it wrote is silence, so a late tick never replays old
// sound.
constexpr uint32_t kRingFrames = kRate;
constexpr uint32_t kLeadFrames = kRate / 4;
// A file whose streams are badly interleaved could make us read far ahead for one of them:
// beyond this many waiting packets the other stream's oldest are dropped.
constexpr size_t kMaxQueued = 4096;
// Pictures larger than this are refused rather than allocated.
constexpr int kMaxSide = 8192;

void free_queue(std::deque<AVPacket*>& q) {
  for (AVPacket* p : q) av_packet_free(&p);
  q.clear();
}

}  // namespace

struct MediaStream::Impl {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* vdec = nullptr;
  AVCodecContext* adec = nullptr;
  int vindex = -1, aindex = -1;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* pkt = nullptr;
  std::deque<AVPacket*> vq, aq;
  bool demux_eof = false;
  bool vflushed = false, vdone = false;
  bool aflushed = false, adone = false;
  AVFrame* next = nullptr;  // decoded, not yet due
  AVFrame* aframe = nullptr;
  int64_t start = 0;  // the container's first time, 100-ns units
  int64_t time_per_frame = 0;
  int64_t duration = 0;

  bool running = false;
  bool aborted = false;
  int64_t base = 0;     // stream time when the clock last started or stopped
  uint32_t run_ms = 0;  // platform time when it started

  uint8_t* surf = nullptr;
  int32_t surf_pitch = 0, surf_w = 0, surf_h = 0;

  audio::Mixer* mixer = nullptr;
  std::unique_ptr<audio::SoundBuffer> voice;
  uint64_t played = 0;   // frames the ring has played since the last seek
  uint64_t written = 0;  // frames written since the last seek
  uint32_t last_cursor = 0;
  int64_t audio_next = 0;  // stream time of the next sample to be written
  bool audio_synced = false;
  std::vector<int16_t> pending;  // converted samples not yet written (stereo)
  size_t pending_pos = 0;        // in frames

  ~Impl() {
    av_frame_free(&next);
    av_frame_free(&aframe);
    av_packet_free(&pkt);
    free_queue(vq);
    free_queue(aq);
    sws_freeContext(sws);
    swr_free(&swr);
    avcodec_free_context(&vdec);
    avcodec_free_context(&adec);
    avformat_close_input(&fmt);
    voice.reset();
  }

  int64_t Now() const {
    if (!running) return base;
    return base + int64_t(uint32_t(plat::time_ms() - run_ms)) * 10000;
  }

  // One more packet into its stream's queue; false at the end of the file (or a read error,
  // which counts as the end: a truncated file plays what it has).
  bool ReadPacket() {
    if (demux_eof) return false;
    if (av_read_frame(fmt, pkt) < 0) {
      demux_eof = true;
      return false;
    }
    std::deque<AVPacket*>* q = pkt->stream_index == vindex ? &vq : pkt->stream_index == aindex ? &aq : nullptr;
    if (!q) {
      av_packet_unref(pkt);
      return true;
    }
    AVPacket* p = av_packet_alloc();
    if (!p) {
      av_packet_unref(pkt);
      return true;
    }
    av_packet_move_ref(p, pkt);
    q->push_back(p);
    std::deque<AVPacket*>& other = q == &vq ? aq : vq;
    if (q->size() > kMaxQueued && !other.empty()) {
      av_packet_free(&other.front());
      other.pop_front();
    }
    return true;
  }

  // The next decoded frame of a stream into `out`; false when the stream has ended.
  bool Decode(AVCodecContext* dec, std::deque<AVPacket*>& q, bool& flushed, bool& done, AVFrame* out) {
    if (!dec || done) return false;
    for (;;) {
      const int r = avcodec_receive_frame(dec, out);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN)) {
        done = true;
        return false;
      }
      while (q.empty() && ReadPacket()) {
      }
      if (q.empty()) {
        if (flushed) {
          done = true;
          return false;
        }
        avcodec_send_packet(dec, nullptr);
        flushed = true;
        continue;
      }
      AVPacket* p = q.front();
      q.pop_front();
      // A damaged packet is skipped; the decoder goes on with the next one.
      avcodec_send_packet(dec, p);
      av_packet_free(&p);
    }
  }

  int64_t FrameTime(const AVFrame* f, int index) const {
    int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = f->pts;
    if (ts == AV_NOPTS_VALUE) return 0;
    return av_rescale_q(ts, fmt->streams[index]->time_base, kUnits) - start;
  }

  void Convert(const AVFrame* f) {
    if (!surf || f->width < 1 || f->height < 1) return;
    sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), surf_w, surf_h,
                               AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return;
    uint8_t* dst[4] = {surf, nullptr, nullptr, nullptr};
    int stride[4] = {surf_pitch, 0, 0, 0};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
  }

  // Converts the next decoded sound into `pending`; false when the sound has ended.
  bool DecodeAudio() {
    if (!Decode(adec, aq, aflushed, adone, aframe)) return false;
    if (!swr) {
      AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, int(kRate), &adec->ch_layout, adec->sample_fmt,
                              adec->sample_rate, 0, nullptr) < 0 ||
          swr_init(swr) < 0) {
        swr_free(&swr);
        adone = true;
        return false;
      }
    }
    const int64_t t = FrameTime(aframe, aindex);
    const int cap = swr_get_out_samples(swr, aframe->nb_samples);
    if (cap <= 0) {
      av_frame_unref(aframe);
      return true;
    }
    std::vector<int16_t> buf(size_t(cap) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buf.data())};
    const int n = swr_convert(swr, out, cap, const_cast<const uint8_t**>(aframe->extended_data), aframe->nb_samples);
    av_frame_unref(aframe);
    if (n <= 0) return true;
    buf.resize(size_t(n) * 2);
    if (pending_pos) {
      pending.erase(pending.begin(), pending.begin() + ptrdiff_t(pending_pos * 2));
      pending_pos = 0;
    }
    if (!audio_synced) {
      // The first sound after a seek starts where the clock is: earlier samples are skipped, a
      // late start is preceded by silence.
      audio_synced = true;
      const int64_t gap = (t - audio_next) * kRate / kUnitsPerSecond;
      if (gap > 0) pending.insert(pending.end(), size_t(std::min<int64_t>(gap, kRate)) * 2, 0);
      else if (gap < 0) {
        const size_t skip = std::min<size_t>(size_t(-gap), buf.size() / 2);
        buf.erase(buf.begin(), buf.begin() + ptrdiff_t(skip * 2));
      }
    }
    pending.insert(pending.end(), buf.begin(), buf.end());
    return true;
  }

  // Keeps the ring written a quarter of a second ahead of its play cursor.
  void FeedAudio() {
    if (!voice) return;
    const uint32_t cur = voice->GetCurrentPosition() / 4;
    played += (cur + kRingFrames - last_cursor) % kRingFrames;
    last_cursor = cur;
    if (written < played) {
      // The cursor overtook us: what should have played there is dropped to stay in step.
      uint64_t gap = played - written;
      written = played;
      while (gap) {
        if (pending_pos * 2 >= pending.size() && !DecodeAudio()) break;
        const uint64_t have = pending.size() / 2 - pending_pos;
        const uint64_t n = std::min(have, gap);
        pending_pos += size_t(n);
        gap -= n;
      }
    }
    const uint64_t want = played + kLeadFrames > written ? played + kLeadFrames - written : 0;
    // Nothing played since the last feed: the ring is as it should be.
    if (want == 0) return;
    std::vector<int16_t> out;
    out.reserve(size_t(want) * 2);
    while (out.size() / 2 < want) {
      if (pending_pos * 2 >= pending.size()) {
        pending.clear();
        pending_pos = 0;
        if (!DecodeAudio()) break;
        continue;
      }
      const size_t n = std::min<size_t>(pending.size() / 2 - pending_pos, size_t(want) - out.size() / 2);
      out.insert(out.end(), pending.begin() + ptrdiff_t(pending_pos * 2),
                 pending.begin() + ptrdiff_t((pending_pos + n) * 2));
      pending_pos += n;
    }
    // What follows the sound written is silence up to the cursor, one ring on.
    const uint32_t frames = uint32_t(played + kRingFrames - written);
    if (frames == 0) return;
    out.resize(size_t(frames) * 2, 0);
    uint8_t *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!voice->Lock(uint32_t(written % kRingFrames) * 4, frames * 4, &p1, &n1, &p2, &n2)) return;
    std::memcpy(p1, out.data(), n1);
    if (p2) std::memcpy(p2, reinterpret_cast<const uint8_t*>(out.data()) + n1, n2);
    voice->Unlock(p1, n1, p2, n2);
    written += want;
    audio_next += int64_t(want) * kUnitsPerSecond / kRate;
  }

  void ResetAudio(int64_t t) {
    pending.clear();
    pending_pos = 0;
    played = written = 0;
    last_cursor = 0;
    audio_next = t;
    audio_synced = false;
    if (!voice) return;
    voice->Stop();
    voice->SetCurrentPosition(0);
    uint8_t *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (voice->Lock(0, 0, &p1, &n1, &p2, &n2, true)) {
      std::memset(p1, 0, n1);
      voice->Unlock(p1, n1, p2, n2);
    }
  }

  void SeekTo(int64_t t) {
    if (t < 0) t = 0;
    const int64_t target = av_rescale_q(t + start, kUnits, AV_TIME_BASE_Q);
    if (av_seek_frame(fmt, -1, target, AVSEEK_FLAG_BACKWARD) < 0 && t == 0) {
      // Some files cannot seek by time; the beginning is always at the first byte.
      av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BYTE);
    }
    if (vdec) avcodec_flush_buffers(vdec);
    if (adec) avcodec_flush_buffers(adec);
    if (swr) swr_free(&swr);
    free_queue(vq);
    free_queue(aq);
    av_frame_free(&next);
    demux_eof = false;
    vflushed = vdone = false;
    aflushed = adone = false;
    base = t;
    run_ms = plat::time_ms();
    const bool was_running = running;
    ResetAudio(t);
    if (was_running && voice) {
      FeedAudio();
      voice->Play(true);
    }
  }

  AVCodecContext* OpenDecoder(int index) {
    if (index < 0) return nullptr;
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    // One thread: the same frames on every run, and plenty for the sizes games use.
    c->thread_count = 1;
    if (avcodec_parameters_to_context(c, fmt->streams[index]->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
      avcodec_free_context(&c);
      return nullptr;
    }
    return c;
  }
};

MediaStream::MediaStream() : m_p(std::make_unique<Impl>()) {
  // Damaged files are reported by our own messages; the library's notes would only be noise.
  av_log_set_level(AV_LOG_FATAL);
}

MediaStream::~MediaStream() = default;

bool MediaStream::AddAudio(audio::Mixer* mixer) {
  std::lock_guard<std::mutex> lk(m_lock);
  if (!mixer) return false;
  m_p->mixer = mixer;
  return true;
}

bool MediaStream::OpenFile(const std::string& host_path) {
  std::lock_guard<std::mutex> lk(m_lock);
  Impl& s = *m_p;
  if (s.fmt) return false;
  if (avformat_open_input(&s.fmt, host_path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(s.fmt, nullptr) < 0) return false;
  s.pkt = av_packet_alloc();
  s.aframe = av_frame_alloc();
  if (!s.pkt || !s.aframe) return false;
  s.vindex = av_find_best_stream(s.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  s.aindex = av_find_best_stream(s.fmt, AVMEDIA_TYPE_AUDIO, -1, s.vindex, nullptr, 0);
  s.vdec = s.OpenDecoder(s.vindex);
  if (!s.vdec || s.vdec->width < 1 || s.vdec->height < 1 || s.vdec->width > kMaxSide || s.vdec->height > kMaxSide) {
    avcodec_free_context(&s.vdec);
    s.vindex = -1;
  }
  s.adec = s.OpenDecoder(s.aindex);
  if (!s.adec) s.aindex = -1;
  if (s.vindex < 0 && s.aindex < 0) return false;
  s.start = s.fmt->start_time == AV_NOPTS_VALUE ? 0 : av_rescale_q(s.fmt->start_time, AV_TIME_BASE_Q, kUnits);
  s.duration = s.fmt->duration == AV_NOPTS_VALUE ? 0 : av_rescale_q(s.fmt->duration, AV_TIME_BASE_Q, kUnits);
  if (s.vindex >= 0) {
    const AVStream* st = s.fmt->streams[s.vindex];
    AVRational r = st->avg_frame_rate;
    if (r.num <= 0 || r.den <= 0) r = st->r_frame_rate;
    if (r.num > 0 && r.den > 0) s.time_per_frame = kUnitsPerSecond * r.den / r.num;
  }
  if (s.aindex >= 0 && s.mixer) {
    s.voice = s.mixer->CreateBuffer(audio::Format{kRate, 2, 16}, kRingFrames * 4);
  }
  return true;
}

bool MediaStream::HasVideo() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->vdec != nullptr;
}
int32_t MediaStream::Width() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->vdec ? m_p->vdec->width : 0;
}
int32_t MediaStream::Height() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->vdec ? m_p->vdec->height : 0;
}
bool MediaStream::HasAudioTrack() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->adec != nullptr;
}
int64_t MediaStream::TimePerFrame() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->time_per_frame;
}
int64_t MediaStream::Duration() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->duration;
}
int64_t MediaStream::Time() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->Now();
}

void MediaStream::Seek(int64_t t) {
  std::lock_guard<std::mutex> lk(m_lock);
  if (m_p->fmt) m_p->SeekTo(t);
}

bool MediaStream::Running() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_p->running;
}

void MediaStream::SetRunning(bool run) {
  std::lock_guard<std::mutex> lk(m_lock);
  Impl& s = *m_p;
  if (!s.fmt || run == s.running) {
    if (run) s.aborted = false;
    return;
  }
  if (run) {
    s.aborted = false;
    s.run_ms = plat::time_ms();
    s.running = true;
    if (s.voice) {
      s.FeedAudio();
      s.voice->Play(true);
    }
  } else {
    s.base = s.Now();
    s.running = false;
    if (s.voice) s.voice->Stop();
  }
}

void MediaStream::BindSurface(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
  std::lock_guard<std::mutex> lk(m_lock);
  m_p->surf = pixels;
  m_p->surf_pitch = pitch;
  m_p->surf_w = width;
  m_p->surf_h = height;
}

Sample MediaStream::Update() {
  std::lock_guard<std::mutex> lk(m_lock);
  Impl& s = *m_p;
  if (!s.running || s.aborted || !s.fmt) return Sample::NotRunning;
  s.FeedAudio();
  if (!s.vdec) return Sample::EndOfStream;
  const int64_t now = s.Now();
  AVFrame* due = nullptr;
  for (;;) {
    if (!s.next) {
      s.next = av_frame_alloc();
      if (!s.next || !s.Decode(s.vdec, s.vq, s.vflushed, s.vdone, s.next)) {
        av_frame_free(&s.next);
        break;
      }
    }
    if (s.FrameTime(s.next, s.vindex) > now) break;
    // Older due frames are dropped: the picture keeps up with the clock.
    av_frame_free(&due);
    due = s.next;
    s.next = nullptr;
  }
  if (due) {
    s.Convert(due);
    av_frame_free(&due);
    return Sample::Frame;
  }
  if (!s.next && s.vdone) return Sample::EndOfStream;
  return Sample::Pending;
}

void MediaStream::Abort() {
  std::lock_guard<std::mutex> lk(m_lock);
  m_p->aborted = true;
}

bool MediaStream::SetVolume(int32_t hundredths_db) {
  std::lock_guard<std::mutex> lk(m_lock);
  if (hundredths_db < audio::kVolumeMin || hundredths_db > audio::kVolumeMax) return false;
  if (m_p->voice) return m_p->voice->SetVolume(hundredths_db);
  return true;
}

}  // namespace plat::media
