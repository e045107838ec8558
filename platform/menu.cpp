/*
 * Looks items up by id across the popups in order, so if an id is repeated, Enable changes the
 * first match only.
 */
#include "platform/menu.h"

#include "platform/messages.h"

namespace plat {

MenuItem* Menu::Find(uint32_t id) {
  for (auto& p : popups)
    for (auto& i : p.items)
      if (i.id == id) return &i;
  return nullptr;
}

int Menu::Enable(uint32_t id, uint32_t flags) {
  MenuItem* i = Find(id);
  if (!i) return -1;
  int prev = i->grayed ? static_cast<int>(MF_GRAYED) : static_cast<int>(MF_ENABLED);
  i->grayed = (flags & MF_GRAYED) != 0;
  return prev;
}

}  // namespace plat
