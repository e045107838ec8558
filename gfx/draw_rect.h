// The dirty-rectangle accumulator of the scaled full-screen presenter.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDrawRect {
 public:
  void Add(const RECT& r);
  void Clear() { m_bEmpty = true; }
  bool Empty() const { return m_bEmpty; }
  RECT Get() const { return m_rc; }

 private:
  RECT m_rc{};
  bool m_bEmpty = true;
};
