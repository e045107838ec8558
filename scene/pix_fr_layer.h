// The scrolling overlay: a picture at least as large as the screen laid over the scene at the
// layer's opacity, moving by a step a draw and wrapping around at its edges (a fog, a filter).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/buffer.h"

class CPixFrLayer {
 public:
  int32_t m_nState = 0;  // 0 off, 1 on and fading in, 2 fading out
  int32_t m_nAlpha = 0;
  std::unique_ptr<CBuffer> m_pcPixFr;
  int32_t m_nOffsetX = 0, m_nOffsetY = 0;
  int32_t m_nDx = 0, m_nDy = 0;  // scroll per draw
  const int32_t* m_pSwitch = nullptr;  // effects off: nothing is drawn while it is 1
  std::string m_szName;                // kept for a reload and for saved games

  CPixFrLayer() = default;
  ~CPixFrLayer() { Release(); }
  CPixFrLayer(const CPixFrLayer&) = delete;
  CPixFrLayer& operator=(const CPixFrLayer&) = delete;

  // 1, or 0 when the file is missing or its pixels cannot be held (after a box).
  int CreateImage(const std::string& name);
  int Reload(const std::string& name);
  // Switches the overlay on with the picture of that name; 0 when it cannot be loaded.
  int Load(const std::string& name);
  // True when the picture was drawn; with `copy`, each row it finished is copied there too.
  bool Draw(CBuffer* view, int advance, CBuffer* copy = nullptr);
  void Release();
};

// The whole .abm of that name, loose in the grp folder or the graphics archive's member.
bool ReadAbmFile(const std::string& name, std::vector<uint8_t>* out);
