#include "app/core/key_manager.h"

#include "app/core/window.h"
#include "platform/messages.h"
#include "platform/window.h"

// The key state, the cursor bounds and the glide arrive with the input layer; until then no key
// reads down and the cursor is the window's client point.

CKeyManager::~CKeyManager() { Release(); }

int32_t CKeyManager::OnMessage(HWND, uint32_t msg, uintptr_t wParam, intptr_t) {
  if (msg == WM_MOUSEWHEEL) m_nWheel = wParam;
  return 0;
}

int CKeyManager::Init(CWindow* window) {
  m_pWindow = window;
  return 1;
}

void CKeyManager::Release() {}

void CKeyManager::SetBounds(int32_t width, int32_t height) {
  m_nWidth = width;
  m_nHeight = height;
}

bool CKeyManager::IsDown(uint32_t mask, POINT* cursor) {
  (void)mask;
  if (cursor) *cursor = m_ptCursor;
  return false;
}
