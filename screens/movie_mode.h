// The movie screen: one movie file played modally by the movie player it embeds, its picture at
// the position the script gave, until the movie ends by itself or the player holds the cancel
// key. The player's worker thread is started once at start-up and parked between movies. The
// screen has no pictures, font or fades of its own; while the movie plays it leaves the video's
// rectangle of the window to the player.
#pragma once
#include <cstdint>
#include <string>

#include "screens/paused_movie.h"
#include "screens/prog_mode.h"
#include "sound/direct_show.h"

class CMovieMode : public IProgMode {
 public:
  CMovieMode();
  // Lets the parked worker run so that it can see its stop event, and ends it.
  ~CMovieMode() override;

  // Once at start-up: the worker started, then parked. 1.
  int StartThread(HWND hwnd);
  // -1 when the screen did not run or ended by a close request, otherwise 0 (also when the
  // movie could not be opened: the player has said why).
  int Open(const ScreenContext& ctx, const std::string& path, int32_t x, int32_t y);

  void Enter() override;
  void OnFrame() override;
  // While the movie is paused the rectangle asked for; otherwise only the bands around the
  // video (nothing when it covers the screen), whatever was asked.
  void Paint(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy, HWND dc) override;

  CDirectShow& Player() { return m_Player; }
  // The player as the yes/no box pauses it behind itself.
  IPausedMovie& PausedMovie() { return m_Paused; }

 private:
  class PausedPlayer : public IPausedMovie {
   public:
    explicit PausedPlayer(CDirectShow& player) : m_Player(player) {}
    bool IsRunning() override { return m_Player.IsRunning() != 0; }
    void Pause() override { m_Player.Pause(); }
    void Resume() override { m_Player.Resume(); }
    void CopyFrame(CBuffer* dst) override;

   private:
    CDirectShow& m_Player;
  };

  // False when the movie could not be opened.
  bool StartMovie();
  void StopMovie();

  CBuffer m_Surface;  // made and released with each opening; nothing is drawn into it
  CDirectShow m_Player;
  PausedPlayer m_Paused{m_Player};
  int32_t m_nX = 0, m_nY = 0;
  std::string m_szPath;
};

// The movie screen's player, for the settings that change its level; null outside a run.
CDirectShow* MoviePlayer();
// The movie player's sound silenced (music switched off), its level kept for when it comes back.
void SilenceMoviePlayer();
