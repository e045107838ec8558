// The one sound player, g_SoundPlayer: the sound device and its 19 channels (0 music, 1 ambient
// sound, 2 voice, 3 to 18 the sixteen effect slots), each streaming one sound at a time through
// a two-second buffer that its own thread refills a second at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_mixer.h"
#include "platform/types.h"
#include "sound/sound_channel.h"

constexpr int kSoundChannels = 19;
constexpr int kMusicChannel = 0;
constexpr int kEnvChannel = 1;
constexpr int kVoiceChannel = 2;
constexpr int kFirstSeChannel = 3;
// The end-of-sound message; wParam is the channel.
constexpr uint32_t WM_SOUND_END = 0x0400 + 1;

class CSoundPlayer {
 public:
  ~CSoundPlayer();

  // Opens the sound device and makes the channels and their threads: 1, or 0 after its box.
  int Create(HWND hwnd);
  int CreateChannel(int channel);
  // Stops every channel and its thread and closes the device (also after a Create that failed
  // half-way).
  void Release();
  // Starts a file on a channel: a loose path, or a member of the channel's archive reference.
  int Play(const std::string& path, int channel);
  // The channel's thread refills the half just played (notification 0 or 1).
  int Fill(int channel, int notification);
  int Stop(int channel);
  // Stores the level (0 loudest, 100 silent) and sets the channel's volume from it: 0, or -1
  // after its box.
  int32_t SetVolume(int32_t level, int channel);

  // The sound device the channels play on (null while closed): the movies' sound plays there too.
  plat::audio::Mixer* Device() { return m_pDevice.get(); }

  // True when the channel holds a sound.
  bool Busy(int channel) const { return !m_aChannel[channel].m_szName.empty(); }

  CSoundChannel m_aChannel[kSoundChannels];

 private:
  void ReleaseChannel(int channel);
  bool Repeats(int channel) const;
  // Gives the buffer the format of the sound just opened, or refuses a format the device cannot
  // play: 1, or 0 after the box.
  int PrepareFormat(CSoundChannel& c, const std::string& path);
  std::unique_ptr<plat::audio::Mixer> m_pDevice;
};

extern CSoundPlayer g_SoundPlayer;
// 1 once the device and every channel were made; while 0 every player operation does nothing.
extern int32_t g_bSoundReady;

// Attenuation level to buffer volume (hundredths of a decibel): -10000 at 100, else -(L x L) / 2
// rounded toward zero.
int32_t LevelToVolume(int32_t level);
int32_t HalveDsVolume(int32_t volume);
// The level a stopped channel returns to: the music, voice or effect setting.
int32_t SettingLevel(int channel);

// The channel's thread: waits on its events and refills, acknowledges a stop, ends on quit.
void SoundStreamThread(CSoundPlayer* player, int channel);
