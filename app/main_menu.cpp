/*
 * Builds the main menu on the heap and records each pointer it hands out, so a menu is deleted
 * only once and an unknown or null pointer is ignored.
 */
#include <set>

#include "app/app_init.h"
#include "platform/cp932.h"

namespace {
// Every menu the program loaded; freed at shutdown.
std::set<plat::Menu*>& loaded_menus() {
  static std::set<plat::Menu*> menus;
  return menus;
}
}  // namespace

plat::Menu* LoadMainMenu() {
  auto* m = new plat::Menu;
  m->popups = {
      {SJ("システム"), {{112, SJ("タイトルに戻る")}, {113, SJ("ゲームの終了")}}},
      {SJ("ヘルプ"), {{111, SJ("バージョン情報 ...")}, {33001, SJ("オフィシャルＨＰへ")}}},
  };
  loaded_menus().insert(m);
  return m;
}

void DestroyMainMenu(plat::Menu* menu) {
  if (loaded_menus().erase(menu)) delete menu;
}
