// Where the seconds a channel plays come from: an Ogg Vorbis stream (vorbisfile) over a loose
// file or an archive member, and a RIFF/WAVE reader of our own over either. Every Ogg operation
// holds the channel's decoder lock; the main thread opens, seeks and closes, the channel's thread
// decodes. WAV files are opened by the main thread and read by the channel's thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/sound_channel.h"

// The data source callbacks of vorbisfile over a CArcSlice, in the order read, seek, close, tell.
size_t ArcSliceRead(void* buffer, size_t size, size_t count, void* slice);
int ArcSliceSeek(void* slice, ogg_int64_t offset, int whence);
int ArcSliceClose(void* slice);
long ArcSliceTell(void* slice);
// The member of the channel's archive as its slice: 1, or 0 when the archive has no such member.
int ArcSliceOpen(CSoundChannel& ch, const std::string& member);

// 0 when open, -1 (the boxes of a broken stream shown) otherwise. The channel's archive reference
// says where `name` is: null for a loose path, else the archive holding the member.
int OggStreamOpen(CSoundChannel& ch, const std::string& name);
// Decodes up to one second of the stream's own format into the decode buffer from `offset` on
// (never past the buffer or the channel's half): the bytes now in the buffer. With
// `stop_at_loop_end`, decoding stops at a loop end that falls within the second. An error
// counts as the end of the data.
uint32_t OggStreamFill(CSoundChannel& ch, uint32_t offset, int stop_at_loop_end);
// 1, or 0 when the stream cannot seek there (its box queued for the main thread).
int OggStreamSeek(CSoundChannel& ch, uint32_t sample);
int OggStreamClose(CSoundChannel& ch);
// The rate and channel count of the open stream (0 when none).
plat::audio::Format OggStreamFormat(CSoundChannel& ch);

// 0 when `name` (a loose path, or a member of the channel's archive) is a RIFF/WAVE file whose
// "fmt " could be read; -1 otherwise (nothing left open).
int WaveOpenFile(CSoundChannel& ch, const std::string& name);
int WaveReadFormat(CSoundChannel& ch);
// Positions the reader at the start of the "data" chunk: 0, or -1 when there is none.
int WaveStartDataRead(CSoundChannel& ch);
// Reads into buffer[start, end) what is left of the data chunk: 0 with `*reached` the index
// reached, -1 when the file ends before the chunk says.
int WaveReadData(CSoundChannel& ch, uint8_t* buffer, uint32_t start, uint32_t end, uint32_t* reached);
void WaveClose(CSoundChannel& ch);
