// A movie file as a stream: its primary picture decoded into a surface of ours when it is due,
// its primary sound played through the sound device, a clock in 100-ns units that runs while the
// stream runs, and seeking. Picture and clock follow the platform's time source, so headless
// runs play movies on their virtual clock. Calls from the main thread and from a worker are
// safe together.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat::audio {
class Mixer;
}

namespace plat::media {

// What an update of the picture gave.
enum class Sample { Frame, Pending, EndOfStream, NotRunning };

class MediaStream {
 public:
  MediaStream();
  ~MediaStream();
  MediaStream(const MediaStream&) = delete;
  MediaStream& operator=(const MediaStream&) = delete;

  // The sound goes to this device; false without one (the movie then plays silent). Before
  // OpenFile.
  bool AddAudio(audio::Mixer* mixer);
  // False when the file is missing, unreadable or holds neither picture nor sound we can decode.
  bool OpenFile(const std::string& host_path);

  // The file's picture stream and its size; 0 x 0 without one.
  bool HasVideo();
  int32_t Width();
  int32_t Height();
  bool HasAudioTrack();
  // 100-ns units; 0 when the file does not say.
  int64_t TimePerFrame();
  int64_t Duration();
  int64_t Time();
  // Stops at the position (frames and sound before it are skipped); the state stays.
  void Seek(int64_t t);
  bool Running();
  void SetRunning(bool run);

  // Where frames go: B,G,R,X rows of `pitch` bytes, `width` x `height` (the picture is scaled to
  // that size). Null unbinds.
  void BindSurface(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height);
  // The latest frame that is due goes into the surface (Frame); Pending when none is due yet;
  // EndOfStream after the last frame; NotRunning while stopped. Also keeps the sound fed.
  Sample Update();
  // Waits for an update in progress to end; later ones give NotRunning until the stream runs
  // again.
  void Abort();
  // Hundredths of a decibel, -10000 to 0; false outside that range. Accepted without sound.
  bool SetVolume(int32_t hundredths_db);

 private:
  struct Impl;
  std::mutex m_lock;
  std::unique_ptr<Impl> m_p;
};

}  // namespace plat::media
