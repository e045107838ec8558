#include <string>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "app/screen_set.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/name_chars.h"
#include "platform/window.h"
#include "script/save_slot.h"

namespace {

// How a runner treats the menu around its screen.
enum class MenuRule {
  kRunner,  // item 112 greyed during the run and enabled again afterwards
  kLogo,    // the same, but left grey when the program is quitting
  kYesNo,   // LockMenu: 112 and 113 greyed, the earlier state back afterwards
};

ScreenContext screen_context(CQorBase& q) {
  ScreenContext c;
  c.hwnd = q.m_hWnd;
  c.hooks = q.m_pWindow ? &q.m_pWindow->HookList() : nullptr;
  c.keys = q.m_pKeyManager;
  c.display = DescOf(g_pVsDisplay);
  c.back = DescOf(q.m_pBackBuffer);
  c.previous = DescOf(g_pVsPrevious);
  c.scene = DescOf(g_pVsScene);
  return c;
}

void grey_title_item(CQorBase& q, bool grey) {
  if (!g_hMenu) return;
  g_hMenu->Enable(112, grey ? MF_GRAYED : MF_ENABLED);
  plat::draw_menu_bar(q.m_hWnd);
}

// The caller's side of every screen run: the menu, the screen's table pointer, and afterwards
// the screen off the hook list and, when it ended because the window was asked to close, that
// request made again so that the close confirmation follows.
template <class Open>
int run_screen(CQorBase& q, IProgMode& screen, MenuRule rule, Open&& open) {
  if (rule == MenuRule::kYesNo) {
    q.LockMenu(0);
  } else {
    q.m_bInModal = 1;
    grey_title_item(q, true);
  }
  screen.m_pMul = &q.m_abyMul[0][0];
  const int result = open(screen_context(q));
  if (q.m_pWindow) q.m_pWindow->HookList().Remove(&screen);
  // A window that went (a quit signal, the end of a headless run) needs no confirmation.
  if (screen.m_bQuit && plat::is_window_alive(q.m_hWnd)) plat::post_message(q.m_hWnd, WM_CLOSE, 0, 0);
  if (rule == MenuRule::kYesNo) {
    q.LockMenu(1);
  } else {
    q.m_bInModal = 0;
    const bool quitting = g_App.m_nAppState == APP_QUITTING || g_App.m_nAppState == APP_DESTROYED;
    if (rule == MenuRule::kRunner || !quitting) grey_title_item(q, false);
  }
  return result;
}

}  // namespace

void CQorBase::RunBrandLogo() {
  CScreenSet* s = Screens();
  if (!s) return;
  run_screen(*this, s->logo, MenuRule::kLogo, [&](const ScreenContext& c) { return s->logo.Open(c); });
}

int CQorBase::RunEndMode() {
  CScreenSet* s = Screens();
  if (!s) return -1;
  return run_screen(*this, s->end, MenuRule::kRunner, [&](const ScreenContext& c) { return s->end.Open(c); });
}

int CQorBase::RunConfigMode() {
  CScreenSet* s = Screens();
  if (!s) return -1;
  const int r = run_screen(*this, s->config, MenuRule::kRunner, [&](const ScreenContext& c) { return s->config.Open(c); });
  return r != 0 ? 1 : 0;
}

int CQorBase::RunCGMode() {
  CScreenSet* s = Screens();
  if (!s) return -1;
  s->cg.m_dwTickInterval = 33;
  return run_screen(*this, s->cg, MenuRule::kRunner, [&](const ScreenContext& c) { return s->cg.Open(c); });
}

int CQorBase::RunHMode() {
  CScreenSet* s = Screens();
  if (!s) return -1;
  return run_screen(*this, s->scene, MenuRule::kRunner, [&](const ScreenContext& c) { return s->scene.Open(c); });
}

int CQorBase::RunBGMMode() {
  CScreenSet* s = Screens();
  if (!s) return -1;
  return run_screen(*this, s->music, MenuRule::kRunner, [&](const ScreenContext& c) { return s->music.Open(c); });
}

int CQorBase::RunStigmaMode(int mode) {
  CScreenSet* s = Screens();
  if (!s) return -1;
  const int r =
      run_screen(*this, s->stigma, MenuRule::kRunner, [&](const ScreenContext& c) { return s->stigma.Open(c, mode); });
  return r != 0 ? 1 : 0;
}

int CQorBase::RunMsgMode(int kind) {
  if (m_bMsgModeBusy) return 2;
  CScreenSet* s = Screens();
  if (!s) return -1;
  m_bMsgModeBusy = 1;
  // A movie playing behind the box pauses while it asks.
  int r = run_screen(*this, s->msg, MenuRule::kYesNo,
                     [&](const ScreenContext& c) { return s->msg.Open(kind, c, &s->movie.PausedMovie()); });
  m_bMsgModeBusy = 0;
  // A box the closing window ended answers no: a quit that was confirmed (or a quit signal) is
  // not followed by the system box asking the same question again.
  if (r == -1 && s->msg.m_bQuit) r = 2;
  return r;
}

int CQorBase::RunSaveMode() {
  if (!m_bSaveEnabled) return 0;
  CScreenSet* s = Screens();
  if (!s) return 0;
  run_screen(*this, s->save, MenuRule::kRunner, [&](const ScreenContext& c) {
    ScreenContext save_ctx = c;
    save_ctx.previous = {};
    return s->save.Open(save_ctx, 0);
  });
  return 1;
}

int CQorBase::RunLoadMode() {
  if (!m_bLoadEnabled) return 0;
  CScreenSet* s = Screens();
  if (!s) return 0;
  const int r = run_screen(*this, s->save, MenuRule::kRunner, [&](const ScreenContext& c) { return s->save.Open(c, 1); });
  return r != 0 ? 1 : 0;
}

void CQorBase::RunMovieMode(const std::string& path, int32_t x, int32_t y) {
  CScreenSet* s = Screens();
  if (!s) return;
  run_screen(*this, s->movie, MenuRule::kRunner, [&](const ScreenContext& c) { return s->movie.Open(c, path, x, y); });
}

int CQorBase::QuickSave() {
  if (!m_bSaveEnabled) return 0;
  CScreenSet* s = Screens();
  return s ? s->save.QuickSave(m_hWnd, DescOf(g_pVsDisplay)) : 0;
}

int CQorBase::QuickLoad() {
  if (!m_bLoadEnabled) return 0;
  return LoadGame(kQuickSaveSlot, 1);
}

int CQorBase::WriteBmpFile(const std::string& name, const void* data, size_t size) {
  if (!EnsureSaveFolder("bmp")) return 0;
  // Only a plain file name: a name from a script never leaves save\bmp.
  if (name.empty() || plat::has_name_separator(name) || name == "." || name == ".." ||
      !plat::is_safe_relative_name(name))
    return 0;
  CPathName path = m_pathModule;
  path.AppendFolder("save");
  path.AppendFolder("bmp");
  path.SetFileName(name);
  // An existing export is kept, and counts as done.
  if (plat::file_exists(path.Full())) return 1;
  if (!plat::write_file_atomic(path.Full(), data, size)) {
    ShowWarning(SJ("出力ＢＭＰファイルの書き込みに失敗しました。"));
    return 0;
  }
  return 1;
}
