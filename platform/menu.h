// The window menu: a model the engine builds and the platform draws; a choice arrives as
// WM_COMMAND with the item's id.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct MenuItem {
  uint32_t id = 0;
  std::string label;  // CP932
  bool grayed = false;
  bool checked = false;
};

struct MenuPopup {
  std::string label;  // CP932
  std::vector<MenuItem> items;
};

struct Menu {
  std::vector<MenuPopup> popups;
  MenuItem* Find(uint32_t id);
  // MF_GRAYED or MF_ENABLED; returns the previous state, -1 when there is no such item.
  int Enable(uint32_t id, uint32_t flags);
};

}  // namespace plat
