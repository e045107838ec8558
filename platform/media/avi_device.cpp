/*
 * Plays movies through a table of devices kept by id. Opening loads a file, placing binds a pixel
 * buffer to its stream, and the first play starts a thread that updates the stream every 10 ms and
 * draws the frames that come due. Stopping only pauses the stream; closing ends the thread and
 * removes the child picture.
 */
#include "platform/media/avi_device.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/media/media_stream.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace plat::media {
namespace {

// Frames are looked at this often; the picture changes only when one is due.
constexpr uint32_t kTickMs = 10;

class AviDevice : public CThread {
 public:
  // Stops here because Run uses the stream and the frame buffer, which are destroyed before the
  // base class's destructor runs.
  ~AviDevice() override { Stop(); }

  uint32_t Run() override {
    for (;;) {
      {
        // Held for the update and the drawing but not the wait, so other calls can get in between
        // ticks.
        CLockGuard lock(&m_Lock);
        if (stream.Update() == Sample::Frame) draw_overlay(parent, frame.data(), width * 4);
      }
      if (WaitStop(kTickMs)) return 0;
    }
  }

  CCriticalSection* Lock() { return &m_Lock; }

  HWND parent = nullptr;
  MediaStream stream;
  std::vector<uint8_t> frame;
  int32_t width = 0, height = 0;
  bool placed = false;
  bool shown = false;
};

// Guards the table and the id counter. Where both locks are needed, this one is taken before the
// device's own.
std::mutex g_lock;
std::map<uint32_t, std::unique_ptr<AviDevice>> g_devices;
uint32_t g_next_id = 1;

AviDevice* find(uint32_t id) {
  auto it = g_devices.find(id);
  return it == g_devices.end() ? nullptr : it->second.get();
}

}  // namespace

uint32_t avi_open(HWND parent, const std::string& type, const std::string& engine_path, audio::Mixer* mixer,
                  uint32_t* id) {
  if (type != "avivideo") return kAviErrBadType;
  auto dev = std::make_unique<AviDevice>();
  dev->parent = parent;
  dev->stream.AddAudio(mixer);
  const std::optional<std::string> host = resolve_path(engine_path);
  if (!host || !dev->stream.OpenFile(*host)) return kAviErrFileNotFound;
  if (!dev->stream.HasVideo()) return kAviErrNoPicture;
  std::lock_guard<std::mutex> lk(g_lock);
  // After 0xFFFFFFFF the counter wraps to 0, which is skipped, so the next id is 1.
  uint32_t n = g_next_id++;
  if (n == 0) n = g_next_id++;
  if (id) *id = n;
  g_devices[n] = std::move(dev);
  return 0;
}

uint32_t avi_put(uint32_t id, const RECT& client) {
  std::lock_guard<std::mutex> lk(g_lock);
  AviDevice* d = find(id);
  if (!d) return kAviErrBadDevice;
  CLockGuard lock(d->Lock());
  // The child picture lies on the window's picture; what of the rectangle is outside it is not
  // shown, and the frames are scaled to what is.
  set_overlay(d->parent, client, d->shown);
  const RECT r = overlay_rect(d->parent);
  d->width = r.right - r.left;
  d->height = r.bottom - r.top;
  d->frame.assign(size_t(std::max(d->width, 0)) * size_t(std::max(d->height, 0)) * 4, 0);
  // Rebound after each resize, since assign may move the pixels. An empty rectangle unbinds the
  // surface.
  d->stream.BindSurface(d->frame.empty() ? nullptr : d->frame.data(), d->width * 4, d->width, d->height);
  d->placed = true;
  return 0;
}

uint32_t avi_play(uint32_t id) {
  std::lock_guard<std::mutex> lk(g_lock);
  AviDevice* d = find(id);
  if (!d) return kAviErrBadDevice;
  {
    CLockGuard lock(d->Lock());
    if (d->placed) set_overlay(d->parent, overlay_rect(d->parent), true);
    d->shown = d->placed;
    d->stream.SetRunning(true);
  }
  // A device resumed after avi_stop still has its thread, so only its stream restarts.
  if (!d->Running() && d->Start() != 0) return kAviErrBadDevice;
  return 0;
}

uint32_t avi_stop(uint32_t id) {
  std::lock_guard<std::mutex> lk(g_lock);
  AviDevice* d = find(id);
  if (!d) return kAviErrBadDevice;
  CLockGuard lock(d->Lock());
  d->stream.SetRunning(false);
  return 0;
}

uint32_t avi_close(uint32_t id) {
  std::unique_ptr<AviDevice> d;
  {
    std::lock_guard<std::mutex> lk(g_lock);
    auto it = g_devices.find(id);
    if (it == g_devices.end()) return kAviErrBadDevice;
    d = std::move(it->second);
    g_devices.erase(it);
  }
  // Already out of the table and with g_lock released, so stopping holds up no other device. It
  // comes before the overlay's removal because the thread draws there.
  d->Stop();
  remove_overlay(d->parent);
  return 0;
}

size_t avi_open_count() {
  std::lock_guard<std::mutex> lk(g_lock);
  return g_devices.size();
}

}  // namespace plat::media
