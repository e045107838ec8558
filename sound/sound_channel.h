// One of the 19 streaming channels: its two-second buffer, its thread and events, the file now
// on it, and the state of the Ogg or WAV stream that feeds it a second at a time.
#pragma once
#include <pthread.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_events.h"
#include "platform/audio_format.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/sound_buffer.h"

class CArc;
class CArcStream;

// The data source of an Ogg stream or a WAV file: an archive member, or a loose file read the
// same way, each with its own read position (no file position is shared between threads).
struct CArcSlice {
  std::shared_ptr<CArcStream> stream;
};

// A RIFF chunk as the reader walks it: where its data starts in the file and its size (for the
// data chunk: the bytes still to be read).
struct WaveChunk {
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t form = 0;         // RIFF: the form type
  uint32_t data_offset = 0;  // the first byte after the chunk's header
};

// The format of a WAV file as read: the 16 bytes every format has, and the extra bytes of
// formats other than PCM.
struct WaveFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  std::vector<uint8_t> extra;  // cbSize bytes
};

// Event indices of a channel's thread, lowest first.
enum : unsigned { kEvHalf0 = 0, kEvHalf1 = 1, kEvStopped = 2, kEvQuit = 3 };

struct CSoundChannel {
  CSoundChannel() = default;
  CSoundChannel(const CSoundChannel&) = delete;
  CSoundChannel& operator=(const CSoundChannel&) = delete;

  std::unique_ptr<plat::audio::SoundBuffer> m_pBuffer;  // null when the channel could not be made
  plat::audio::Format m_Format;                         // the channel's own format
  plat::audio::Format m_PlayFormat;                     // the format of the sound on it now
  uint32_t m_dwBufferBytes = 0;                         // two seconds of m_PlayFormat
  plat::audio::EventSet m_Events;                       // half 0, half 1, stopped, quit
  plat::Event m_StopAck;
  pthread_t m_hThread{};
  bool m_bThread = false;
  CCriticalSection m_csThread;  // entered only by the channel's thread, around a fill

  // The file now on the channel; empty means idle. Written by the main thread only while no
  // notification can reach the thread (before play starts, after the stop was acknowledged).
  std::string m_szName;
  int32_t m_nLastHalf = 0;
  std::atomic<int32_t> m_nEndHalf{-1};
  std::atomic<int32_t> m_bEndPosted{0};
  // The thread posted the end of this sound (as opposed to a caller marking it).
  std::atomic<int32_t> m_bEndMessage{0};
  int32_t m_nLevel = 0;
  uint32_t m_dwSamplePos = 0;
  int32_t m_anLoop[2] = {-1, -1};

  // Ogg: the decoder and its lock (main thread: open, seek, close; channel thread: decode), the
  // source, the archive it comes from (null: a loose file) and the decode buffer.
  OggVorbis_File m_Ogg{};
  bool m_bOggOpen = false;
  CCriticalSection m_csDecoder;
  CArcSlice m_Slice;
  CArc* m_pArc = nullptr;
  std::vector<uint8_t> m_DecodeBuf;

  // WAV: the open file, its format, the RIFF chunk and the data chunk.
  std::shared_ptr<CArcStream> m_hWave;
  std::unique_ptr<WaveFormat> m_pWaveFormat;
  WaveChunk m_ckRiff;
  WaveChunk m_ckData;
  uint32_t m_dwWavePos = 0;  // the reader's position in the file
};
