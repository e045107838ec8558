// Boxes that nobody can see (SDL's dummy video driver: no display at all): what they said goes to
// standard error, the question to quit quits, every other question keeps its cautious answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"
#include "tests/sdl/shared_backend.h"

namespace fs = std::filesystem;

namespace {

class UnseenBox : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qor-unseen-XXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directories(fs::path(dir) / "txt");
    fs::create_directories(fs::path(dir) / "run");
    std::ofstream(fs::path(dir) / "txt" / "START.TXT") << "::START\r\nwait(100000000)\r\n";
    setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    plat::set_program_dir(dir);
    std::string err;
    plat::sdl::SdlBackend* backend = shared_sdl_backend(&err);
    ASSERT_NE(backend, nullptr) << err;
    backend->Install();
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs passes of the main loop until it quits or the passes run out; true when it quit.
  bool RunPasses(int passes) {
    for (int i = 0; i < passes; ++i) {
      if (g_App.m_pQorBase->Pump() != 1) return true;
      g_App.m_pQorBase->Frame();
    }
    return false;
  }
  std::string dir;
};

}  // namespace

TEST_F(UnseenBox, TheCaptionAndTextGoToStderrWithTheCautiousAnswer) {
  struct Case {
    uint32_t type;
    int if_unshown;
    int answer;
  } cases[] = {
      {MB_OK, 0, IDOK},
      {MB_OKCANCEL, 0, IDCANCEL},
      {MB_YESNO, 0, IDNO},
      {MB_OKCANCEL, IDOK, IDOK},
      {MB_YESNO | MB_ICONWARNING, 0, IDNO},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    const int got = plat::message_box(nullptr, SJ("読めません。\n二行目"), SJ("エラー"), c.type, c.if_unshown);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, c.answer) << c.type;
    EXPECT_NE(err.find("エラー: 読めません。\n二行目\n"), std::string::npos) << err;
  }
}

TEST_F(UnseenBox, TheMenusQuitQuitsAndReturningToTheTitleDoesNot) {
  ASSERT_EQ(AppInit(nullptr), 1);
  HWND w = g_App.m_pWindow->Handle();
  ::testing::internal::CaptureStderr();
  plat::post_message(w, WM_COMMAND, 112, 0);  // back to the title: a question that keeps its no
  const bool quit_early = RunPasses(50);
  plat::post_message(w, WM_COMMAND, 113, 0);  // the game's end
  const bool quit = RunPasses(50);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(quit_early);
  EXPECT_TRUE(quit) << "a quit nobody could confirm kept the program running";
  EXPECT_NE(err.find("確認: タイトルに戻ります。よろしいですか？"), std::string::npos) << err;
  EXPECT_NE(err.find("確認: 終了してもよろしいですか？"), std::string::npos) << err;
  g_App.m_pQorBase->Teardown();
  AppShutdown();
  EXPECT_TRUE(fs::exists(fs::path(dir) / "save" / "system.dat"));
}
