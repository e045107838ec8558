/*
 * Keeps the hooks in order under a lock and offers each message to them in turn. Removal nulls an
 * entry instead of erasing it, so the index of a running walk stays valid.
 */
#include "app/core/win_hook_list.h"

#include <algorithm>

void CWinHookList::Add(IWinHook* hook) {
  CLockGuard g(&m_Lock);
  m_hooks.push_back(hook);
}

void CWinHookList::Remove(IWinHook* hook) {
  CLockGuard g(&m_Lock);
  for (auto& h : m_hooks)
    if (h == hook) h = nullptr;
  if (m_nWalkDepth == 0) CompactLocked();
}

void CWinHookList::Clear() {
  CLockGuard g(&m_Lock);
  for (auto& h : m_hooks) h = nullptr;
  if (m_nWalkDepth == 0) CompactLocked();
}

int32_t CWinHookList::Dispatch(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // The lock stays held while the hooks run, so a hook that changes the list or dispatches again
  // enters it a second time on the same thread.
  CLockGuard g(&m_Lock);
  ++m_nWalkDepth;
  int32_t result = 0;
  // By index: entries added during the walk are reached, removed ones are skipped.
  for (size_t i = 0; i < m_hooks.size(); ++i) {
    IWinHook* h = m_hooks[i];
    if (!h) continue;
    result = h->OnMessage(hwnd, msg, wParam, lParam);
    if (result != 0) break;
  }
  if (--m_nWalkDepth == 0) CompactLocked();
  return result;
}

std::vector<IWinHook*> CWinHookList::Hooks() {
  CLockGuard g(&m_Lock);
  std::vector<IWinHook*> r;
  for (auto* h : m_hooks)
    if (h) r.push_back(h);
  return r;
}

void CWinHookList::CompactLocked() {
  m_hooks.erase(std::remove(m_hooks.begin(), m_hooks.end(), nullptr), m_hooks.end());
}
