/*
 * Plays one sound per channel from a two-second ring buffer that is refilled a second at a time.
 * Play opens and checks the file, fills the first half and starts the ring; from then on the
 * channel's thread wakes when a half begins and calls Fill to write the other one. When the data
 * has run out and been played, Fill posts WM_SOUND_END and leaves the ring running. Stop waits for
 * the channel thread's acknowledgement before it closes the stream, so it must run on another
 * thread. Play, Fill and Stop do nothing until g_bSoundReady is set.
 */
#include "sound/sound_player.h"

#include <algorithm>
#include <cstring>

#include "app/core/qor_base.h"
#include "app/core/app_base.h"
#include "app/core/window.h"
#include "archive/arc.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/thread.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "sound/chara_check.h"
#include "sound/sound_errors.h"
#include "sound/sound_fade.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"
#include "sound/sound_streams.h"

CSoundPlayer g_SoundPlayer;
int32_t g_bSoundReady = 0;

namespace {

// The decode buffer holds three seconds of 44.1 kHz 16-bit stereo, or one second of whatever a
// sound in another format needs.
constexpr size_t kDecodeBufferBytes = 529200;

const plat::audio::Format kChannelFormats[] = {{44100, 2, 16}, {22050, 2, 16}, {44100, 1, 16}, {22050, 2, 16}};

// Channel 3 and all above it share the last entry.
plat::audio::Format ChannelFormat(int ch) { return kChannelFormats[std::min(ch, 3)]; }

// The part from the last dot on, in lower case: "A.OGG" gives ".ogg". Without a dot it is empty,
// which is also the result for an idle channel's empty name.
std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string e = name.substr(dot);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return e;
}

void Warn(const char* utf8) { plat::message_box(g_hWnd, SJ(utf8), SJ("警告"), MB_OK); }
void Debug(const std::string& text_sjis) { plat::message_box(g_hWnd, text_sjis, SJ("デバッグ"), MB_OK); }

// 8-bit PCM is unsigned with its midpoint at 0x80; wider samples are signed and rest at 0.
void Silence(uint8_t* p, uint32_t n, const plat::audio::Format& f) { std::memset(p, f.bits == 8 ? 0x80 : 0, n); }

void ZeroBuffer(CSoundChannel& c) {
  uint8_t *p1, *p2;
  uint32_t n1, n2;
  if (c.m_pBuffer && c.m_pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, true)) {
    Silence(p1, n1, c.m_PlayFormat);
    c.m_pBuffer->Unlock(p1, n1, p2, n2);
  }
}

void* ThreadEntry(void* arg);

// The thread takes a single pointer, so both values travel in one heap object, which ThreadEntry
// frees.
struct ThreadStart {
  CSoundPlayer* player;
  int channel;
};

// Wakes the thread as play enters either half and when it stops. With 44.1 kHz 16-bit stereo the
// buffer has 352800 bytes and the second mark is at 176400. The mark depends on the buffer size,
// so it is set again after a Reformat.
void SetNotifications(CSoundChannel& c) {
  const plat::audio::Notify n[] = {{0, &c.m_Events, kEvHalf0},
                                   {c.m_dwBufferBytes / 2, &c.m_Events, kEvHalf1},
                                   {plat::audio::kOffsetStop, &c.m_Events, kEvStopped}};
  c.m_pBuffer->SetNotificationPositions(n, 3);
}

}  // namespace

// Level 50 gives -(2500 / 2) = -1250, in hundredths of a decibel. Level 100 is a case of its own,
// since the formula would give only -5000 and not DirectSound's full silence of -10000.
int32_t LevelToVolume(int32_t level) {
  const int64_t sq = int64_t(level) * level;
  if (sq == 10000) return -10000;
  return int32_t(-(sq / 2));
}

// -1250 becomes -625, but full silence stays full silence instead of rising to -5000.
int32_t HalveDsVolume(int32_t v) { return v == -10000 ? v : int32_t(v * 0.5); }

int32_t SettingLevel(int ch) {
  if (ch == kMusicChannel) return g_nBgmVolume;
  if (ch == kVoiceChannel) return g_nVoiceVolume;
  return g_nSeVolume;
}

CSoundPlayer::~CSoundPlayer() {
  // A player left running stops its threads rather than leaving them on a dead object.
  for (int ch = 0; ch < kSoundChannels; ++ch) ReleaseChannel(ch);
}

int CSoundPlayer::Create(HWND) {
  // The calling thread becomes the one that shows boxes, before any channel can raise one.
  SetSoundMainThread();
  m_pDevice = plat::audio::open_sound_device();
  if (!m_pDevice) {
    Warn("DirectSoundが使用できません。");
    return 0;
  }
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    if (!CreateChannel(ch)) {
      Debug(SJ("DirectSoundのセカンダリバッファ生成に失敗しました。"));
      return 0;
    }
  }
  return 1;
}

int CSoundPlayer::CreateChannel(int ch) {
  CSoundChannel& c = m_aChannel[ch];
  c.m_Format = c.m_PlayFormat = ChannelFormat(ch);
  c.m_dwBufferBytes = 2 * c.m_Format.BytesPerSec();
  c.m_pBuffer = m_pDevice->CreateBuffer(c.m_Format, c.m_dwBufferBytes);
  if (!c.m_pBuffer) {
    Warn("セカンダリ DirectSoundBuffer オブジェクトの生成に失敗しました。");
    return 0;
  }
  c.m_DecodeBuf.assign(kDecodeBufferBytes, 0);
  SetVolume(SettingLevel(ch), ch);
  ZeroBuffer(c);
  SetNotifications(c);
  // A signal left from earlier use would pass for a stop or wake the new thread, so both are
  // cleared before it starts.
  c.m_StopAck.Reset();
  c.m_Events.Reset();
  auto* start = new ThreadStart{this, ch};
  pthread_t t;
  if (!plat::start_thread(&t, 0x200000, &ThreadEntry, start)) {
    // Ownership passes to the thread only when it starts.
    delete start;
    // A null buffer marks the channel as unusable; Play, Fill, Stop and SetVolume all test for it.
    c.m_pBuffer.reset();
    Warn("DirectSoundNotify オブジェクトの通知イベント生成に失敗しました。");
    return 0;
  }
  c.m_hThread = t;
  c.m_bThread = true;
  // The thread is ready once it waits on its events (signals sent earlier are kept anyway).
  c.m_Events.WaitForWaiter();
  return 1;
}

// The order matters: the ring stops and the thread acknowledges while it is still alive, then the
// stream and buffer go, and the thread quits and is joined last.
void CSoundPlayer::ReleaseChannel(int ch) {
  CSoundChannel& c = m_aChannel[ch];
  if (c.m_pBuffer && c.m_pBuffer->IsPlaying()) {
    c.m_pBuffer->Stop();
    c.m_StopAck.Wait(INFINITE_WAIT);
    c.m_StopAck.Reset();
  }
  // An idle channel has no extension and takes the WaveClose branch, so WaveClose must accept a
  // channel with nothing open.
  if (Extension(c.m_szName) == ".ogg") OggStreamClose(c);
  else WaveClose(c);
  c.m_szName.clear();
  c.m_pBuffer.reset();
  if (c.m_bThread) {
    c.m_Events.Signal(kEvQuit);
    pthread_join(c.m_hThread, nullptr);
    c.m_bThread = false;
  }
  c.m_Events.Reset();
}

void CSoundPlayer::Release() {
  // Every channel that was made is torn down, also when Create failed half-way.
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    if (g_bSoundReady) Stop(ch);
    ReleaseChannel(ch);
  }
  // The device goes last, after the buffers it created.
  m_pDevice.reset();
}

// Fill asks this whenever the data runs out, so a mode changed during play decides whether the
// sound repeats or ends at that point. Other channels never repeat.
bool CSoundPlayer::Repeats(int ch) const {
  return (ch == kMusicChannel && g_nBgmMode == 2) || (ch == kEnvChannel && g_nEnvMode == 2) ||
         (ch == kFirstSeChannel && g_nSeMode == 2);
}

// Needs the stream already open, because the format comes from the decoder or the WAV header. On 0
// the stream is still open and Play closes it.
int CSoundPlayer::PrepareFormat(CSoundChannel& c, const std::string& path) {
  plat::audio::Format f;
  if (Extension(path) == ".ogg") {
    f = OggStreamFormat(c);
  } else {
    const WaveFormat& w = *c.m_pWaveFormat;
    f = {w.rate, w.channels, w.bits};
    // PCM, also in its extensible form; anything compressed would play as noise.
    static const uint8_t kPcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // In the extensible form the sub-format GUID follows 6 bytes of valid bits and speaker mask,
    // hence at least 6 + 16 = 22 extra bytes.
    const bool pcm = w.tag == 1 || (w.tag == 0xFFFE && w.extra.size() >= 22 &&
                                    std::memcmp(w.extra.data() + 6, kPcmGuid, 16) == 0);
    if (!pcm || w.block_align != f.BlockAlign()) f.channels = 0;
  }
  // A sound in another format than its channel's plays in its own (the mixer resamples it);
  // one the device cannot play is refused.
  if (!plat::audio::format_supported(f)) {
    Debug(FormatSjis(SJ("指定サウンドファイル：%s は不正なファイルです。"), path));
    return 0;
  }
  // Compared with the last sound's format, not the channel's own, so a run of sounds in one format
  // keeps its buffer.
  if (!(f == c.m_PlayFormat)) {
    const uint32_t bytes = 2 * f.BytesPerSec();
    if (!c.m_pBuffer->Reformat(f, bytes)) return 0;
    c.m_PlayFormat = f;
    c.m_dwBufferBytes = bytes;
    SetNotifications(c);
    // Fill decodes up to one second at once: 192 kHz 16-bit stereo would need 768000 bytes, more
    // than the initial 529200.
    if (c.m_DecodeBuf.size() < bytes / 2) c.m_DecodeBuf.assign(bytes / 2, 0);
  }
  return 1;
}

int CSoundPlayer::Play(const std::string& path, int ch) {
  if (!g_bSoundReady || ch < 0 || ch >= kSoundChannels) return 0;
  CSoundChannel& c = m_aChannel[ch];
  if (!c.m_pBuffer) return 0;
  // A busy channel is stopped first, so that its stream is never opened over the live one; the
  // source just chosen for the new sound stays.
  if (Busy(ch)) {
    CArc* source = c.m_pArc;
    Stop(ch);
    c.m_pArc = source;
  }
  const std::string ext = Extension(path);
  if (path.rfind('.') == std::string::npos) {
    Debug(SJ("不正なBGMが指定されました。"));
    return 0;
  }
  if (ext == ".ogg") {
    if (OggStreamOpen(c, path) != 0) return 0;
  } else if (ext == ".wav") {
    if (WaveOpenFile(c, path) != 0) return 0;
    if (WaveStartDataRead(c) != 0) {
      WaveClose(c);
      return 0;
    }
  } else {
    Debug(FormatSjis(SJ("指定サウンドファイル：%s は不正なファイルです。"), path));
    return 0;
  }
  if (!PrepareFormat(c, path)) {
    if (ext == ".ogg") OggStreamClose(c);
    else WaveClose(c);
    return 0;
  }
  ZeroBuffer(c);
  // An archive member keeps its whole path as its name; a loose file keeps only the file name, so
  // "bgm\a.ogg" becomes "a.ogg".
  if (c.m_pArc) {
    c.m_szName = path;
  } else {
    // The file name: after the last backslash, looked for at most 32 bytes before the extension.
    const size_t dot = path.rfind('.');
    const size_t from = dot > 32 ? dot - 32 : 0;
    const size_t slash = path.rfind('\\', dot);
    c.m_szName = path.substr(slash != std::string::npos && slash >= from ? slash + 1 : from);
  }
  c.m_pBuffer->SetCurrentPosition(0);
  // Reset before the first Fill, which sets it again at once when the sound is shorter than a
  // second.
  c.m_nEndHalf = -1;
  c.m_nLastHalf = 1;
  c.m_dwSamplePos = 0;
  c.m_bEndMessage = 0;
  // Passing 1 writes half 0, so the first second is in place before play starts. Half 1 stays
  // silent until the event for half 0.
  Fill(ch, 1);
  c.m_pBuffer->SetCurrentPosition(0);
  int32_t level;
  switch (ch) {
    case kMusicChannel: level = g_nBgmVolume; break;
    case kEnvChannel: level = g_nSeVolume; break;
    case kVoiceChannel: {
      const int32_t v = g_nVoiceVolume;
      const int32_t s = g_nVoiceSpeaker >= 0 && g_nVoiceSpeaker < kSpeakerCount ? g_anSpeakerVolume[g_nVoiceSpeaker] : 0;
      // The speaker's own level takes its share of what is left to silence: v 20 and s 50 give 20
      // + 80 * 50 / 100 = 60. A speaker out of range counts as 0 and leaves v.
      level = v + (100 - v) * s / 100;
      break;
    }
    case kFirstSeChannel: level = g_nFirstSeLevel; break;
    default: level = g_nSeVolume; break;
  }
  SetVolume(level, ch);
  // A fade left from the previous sound would go on lowering the new one and then stop it.
  ClearSoundFade(ch);
  // The ring loops endlessly; even a sound that has ended needs a Stop.
  c.m_pBuffer->Play(true);
  plat::trace("sound", std::to_string(ch) + "\tplay\t" + plat::sjis_to_utf8(c.m_szName));
  return 1;
}

// n is the half that has just begun to play, so the other one, h, is free to be written.
// m_nEndHalf is -1 while data lasts, then the half with the last of it. If data runs out while
// half 1 is written (n = 0), the event for half 1 silences half 0, and the next event for half 0
// reports the end.
int CSoundPlayer::Fill(int ch, int n) {
  if (!g_bSoundReady) return 0;
  CSoundChannel& c = m_aChannel[ch];
  if (!c.m_pBuffer) return 0;
  const uint32_t half = c.m_dwBufferBytes / 2;
  const int h = 1 - n;
  uint8_t *p1, *p2;
  uint32_t n1, n2;
  auto lock_half = [&](int which) { return c.m_pBuffer->Lock(uint32_t(which) * half, half, &p1, &n1, &p2, &n2); };
  if (c.m_nEndHalf == n) {
    // The half holding the end has just started; the other one falls silent.
    if (lock_half(h)) {
      Silence(p1, n1, c.m_PlayFormat);
      c.m_pBuffer->Unlock(p1, n1, p2, n2);
    }
    return 1;
  }
  if (c.m_nEndHalf != -1) {
    // The end has played.
    if (!c.m_bEndPosted) {
      c.m_bEndPosted = 1;
      c.m_bEndMessage = 1;
      c.m_pBuffer->SetVolume(-10000);
      // The tail would come round again until the stop: the whole ring goes silent, so a
      // volume set meanwhile (ducking, a fade step) brings nothing back.
      if (lock_half(n)) {
        Silence(p1, n1, c.m_PlayFormat);
        c.m_pBuffer->Unlock(p1, n1, p2, n2);
      }
      // Posted rather than stopped here: Stop waits for an acknowledgement that only this thread
      // can give.
      plat::post_message(g_hWnd, WM_SOUND_END, uintptr_t(ch), 0);
    }
    return 1;
  }
  c.m_nLastHalf = n;
  if (!lock_half(h)) return 0;
  const std::string ext = Extension(c.m_szName);
  if (ext.empty()) {
    // Zero lengths tell the buffer that nothing was written.
    c.m_pBuffer->Unlock(p1, 0, p2, 0);
    return 1;
  }
  if (ext == ".wav") {
    uint32_t got = 0;
    // A read error counts as the end of the data: the bytes that arrived are kept, and the sound
    // repeats or ends after them.
    if (WaveReadData(c, p1, 0, half, &got) != 0) c.m_ckData.size = 0;
    if (got < half) {
      if (Repeats(ch)) {
        if (WaveStartDataRead(c) != 0) {
          c.m_pBuffer->Unlock(p1, 0, p2, 0);
          return 0;
        }
        uint32_t more = got;
        // Reading goes on at offset got, so the seam has no gap: with a half of 176400 and 100000
        // bytes read, the restart supplies the other 76400.
        if (WaveReadData(c, p1, got, half, &more) != 0) c.m_ckData.size = 0;
        Silence(p1 + more, half - more, c.m_PlayFormat);
      } else {
        Silence(p1 + got, half - got, c.m_PlayFormat);
        c.m_nEndHalf = h;
      }
    }
  } else {
    const bool loops = c.m_anLoop[0] != -1;
    uint32_t got = OggStreamFill(c, 0, loops);
    if (got > 0 && got <= half) std::memcpy(p1, c.m_DecodeBuf.data(), got);
    if (got < half) {
      // With a loop start the repeat goes back there, skipping the intro; otherwise to the
      // beginning.
      const uint32_t seek_to = loops ? uint32_t(c.m_anLoop[0]) : 0;
      // A stream that cannot seek back ends here, as if its data had ended.
      if (Repeats(ch) && OggStreamSeek(c, seek_to)) {
        const uint32_t total = OggStreamFill(c, got, loops);
        if (total <= half && total > got) std::memcpy(p1 + got, c.m_DecodeBuf.data() + got, total - got);
        // If the second decode returns less than got, the first part still stands. The cap at half
        // keeps the unsigned half - have from wrapping.
        const uint32_t have = std::min(std::max(total, got), half);
        Silence(p1 + have, half - have, c.m_PlayFormat);
      } else {
        Silence(p1 + got, half - got, c.m_PlayFormat);
        c.m_nEndHalf = h;
      }
    }
  }
  c.m_pBuffer->Unlock(p1, n1, p2, n2);
  return 1;
}

int CSoundPlayer::Stop(int ch) {
  if (!g_bSoundReady || ch < 0 || ch >= kSoundChannels) return 0;
  CSoundChannel& c = m_aChannel[ch];
  if (!c.m_pBuffer) return 1;
  if (c.m_pBuffer->IsPlaying()) {
    // Muted 25 ms ahead, so that the cut falls in silence.
    c.m_pBuffer->SetVolume(-10000);
    plat::sleep_ms(25);
    c.m_pBuffer->Stop();
    // One thread handles both fills and stops, so after this no earlier fill is still using the
    // stream and it can be closed below.
    c.m_StopAck.Wait(INFINITE_WAIT);
    c.m_StopAck.Reset();
    c.m_pBuffer->SetVolume(LevelToVolume(SettingLevel(ch)));
    if (ch == kVoiceChannel)
      while (g_pArcCv.load()) plat::sleep_ms(1);
  }
  ZeroBuffer(c);
  c.m_nEndHalf = -1;
  c.m_nLastHalf = 0;
  const std::string ext = Extension(c.m_szName);
  // An idle channel leaves here, so stopping it twice traces nothing.
  if (c.m_szName.rfind('.') == std::string::npos) return 1;
  if (ext == ".ogg") OggStreamClose(c);
  else WaveClose(c);
  // The trace tells a sound that played out ("end") from one cut short ("stop").
  if (!c.m_szName.empty())
    plat::trace("sound", std::to_string(ch) + (c.m_bEndMessage ? "\tend\t" : "\tstop\t") + plat::sjis_to_utf8(c.m_szName));
  c.m_szName.clear();
  c.m_bEndMessage = 0;
  // Play does not clear this flag; left set, it would keep the next sound from reporting its end.
  if (c.m_bEndPosted) {
    if (ch == kVoiceChannel) ResetSyncSprites();
    c.m_bEndPosted = 0;
  }
  return 1;
}

int32_t CSoundPlayer::SetVolume(int32_t level, int ch) {
  CSoundChannel& c = m_aChannel[ch];
  if (!c.m_pBuffer) return 0;
  // Stored even if the buffer refuses it. SoundFadeTick compares against this value, so a failure
  // does not bring up a new box at every refresh.
  c.m_nLevel = level;
  if (!c.m_pBuffer->SetVolume(LevelToVolume(level))) {
    SoundBox(SJ("ボリュームを変更できませんでした。"), SJ("エラー"));
    return -1;
  }
  return 0;
}

void SoundStreamThread(CSoundPlayer* player, int ch) {
  CSoundChannel& c = player->m_aChannel[ch];
  for (;;) {
    const unsigned ev = c.m_Events.WaitAny();
    if (ev == kEvHalf0 || ev == kEvHalf1) {
      // A notification that arrives after the sound was closed finds no name and is dropped.
      if (!c.m_szName.empty()) {
        CLockGuard lock(&c.m_csThread);
        player->Fill(ch, int(ev));
      }
    } else if (ev == kEvStopped) {
      // The voice archive is closed before the stop is acknowledged, so the stopping thread
      // finds it closed when it looks.
      if (ch == kVoiceChannel && g_pArcCv.load()) {
        if (CQorBase* q = g_App.m_pQorBase) q->m_arcCv.Close();
        g_pArcCv = nullptr;
      }
      c.m_StopAck.Set();
    } else if (ev == kEvQuit) {
      return;
    }
  }
}

namespace {
void* ThreadEntry(void* arg) {
  // Takes over the start object and frees it when the thread ends.
  std::unique_ptr<ThreadStart> s(static_cast<ThreadStart*>(arg));
  SoundStreamThread(s->player, s->channel);
  plat::note_thread_exit();
  return nullptr;
}
}  // namespace
