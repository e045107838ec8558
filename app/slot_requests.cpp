/*
 * Both requests need the main object and its matching enable flag; without them a save returns
 * silently, while a load still logs a refusal.
 */
#include "app/slot_requests.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "gfx/virtual_screen.h"
#include "platform/trace.h"
#include "screens/save_capture.h"
#include "script/save_slot.h"

void SaveSlotRequest(int slot) {
  CQorBase* q = g_App.m_pQorBase;
  if (!q || !q->m_bSaveEnabled) return;
  g_szSaveComment.clear();
  SaveSlotFromDisplay(slot);
}

void LoadSlotRequest(int slot) {
  CQorBase* q = g_App.m_pQorBase;
  int loaded = 0;
  if (q && q->m_bLoadEnabled) {
    // A refused load leaves every screen as it was.
    std::vector<uint8_t> previous;
    if (g_pVsDisplay && g_pVsPrevious) {
      previous.assign(g_pPreviousBits, g_pPreviousBits + size_t(kVsWidth) * kVsHeight * 4);
      VsCopyScreen(g_pVsDisplay, g_pVsPrevious);
    }
    loaded = LoadGame(slot, 0);
    // The copy above replaced the previous picture before the outcome was known, so any result but
    // 1 puts the kept bytes back; the vector is empty when nothing was copied.
    if (loaded != 1 && !previous.empty()) std::copy(previous.begin(), previous.end(), g_pPreviousBits);
  }
  plat::trace("load", std::to_string(slot) + (loaded == 1 ? "\tok" : "\trefused"));
}
