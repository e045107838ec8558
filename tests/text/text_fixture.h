// A clean engine for text tests: the headless backend and its virtual clock, one message window
// made by setting its record, the script engine, and a temporary game folder for scripts.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/action_queue.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/script_state.h"
#include "script/system_data.h"
#include "script/text_line.h"

class TextTest : public ::testing::Test {
 protected:
  static constexpr int32_t kCpl = 24, kLpp = 4, kFont = 24;
  static void SetUpTestSuite() {
    if (!s_qor) s_qor = new CQorBase;
    if (!s_runner) {
      s_runner = new plat::headless::Runner(plat::headless::Config{});
      s_runner->Install();
    }
  }

  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("qor_text_" + std::to_string(::getpid()) + "_" + std::to_string(s_serial++));
    std::filesystem::create_directories(m_dir / "txt");
    plat::set_program_dir(m_dir.string());
    plat::invalidate_path_cache();
    g_szProgramDir.clear();
    g_App.m_pQorBase = s_qor;
    s_qor->m_bRepeatStep = 0;
    s_qor->m_bSaveEnabled = s_qor->m_bLoadEnabled = 1;
    s_qor->m_bWindowsHiddenByEf = 0;
    InitScriptEngine();
    ApplyDefaultSettings();
    g_nFontSize = g_nFontWidth = kFont;
    g_nTextSpeed = 0;
    g_bSkipReadOnly = 0;
    g_nPendState = 0;
    g_nMsgMode = MSG_NORMAL;
    g_nScriptMode = 0;
    g_pszPageText.clear();
    g_szSpeakerName.clear();
    g_szVoiceName.clear();
    g_nBracketDepth = 0;
    g_bTextInline = 0;
    g_nLogLine = g_nLogCount = 0;
    g_crOutline = 0x02000000;
    ClearSceneActions();
    g_ppMsgWindow.clear();
    g_pLogWindow.reset();
    g_nCurMsgWindow = -1;
    m_logStart = s_runner->LogLines().size();
  }

  void TearDown() override {
    g_ppMsgWindow.clear();
    g_pLogWindow.reset();
    g_nCurMsgWindow = -1;
    ClearSceneActions();
    ReleaseScriptEngine();
    g_App.m_pQorBase = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // The window a `wnd` would make: at (100, 500), text home (20, 10), no spacing.
  static CMsgWindow* MakeWindow(int32_t cpl = kCpl, int32_t lpp = kLpp) {
    auto w = std::make_unique<CMsgWindow>();
    w->m_sX = 100;
    w->m_sY = 500;
    w->m_sWidth = 1000;
    w->m_sHeight = 200;
    w->m_sHomeX = w->m_sCurX = 20;
    w->m_sHomeY = w->m_sCurY = 10;
    w->m_cCharsPerLine = cpl;
    w->m_cLinesPerPage = lpp;
    w->m_cState = kWndDefined;
    g_ppMsgWindow.push_back(std::move(w));
    g_nCurMsgWindow = 0;
    return g_ppMsgWindow.back().get();
  }

  // A prepared text handed to the typewriter as the set-up leaves it.
  static void StartText(const std::string& utf8) {
    g_pszLineBuf = plat::utf8_to_sjis(utf8);
    g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
    if (CMsgWindow* w = CurrentMsgWindow()) {
      if (w->m_cState == kWndDefined) w->m_cState = kWndHidden;
      w->m_cColumn = w->m_cLine = 0;
    }
    SetSceneAction(75, g_nCurMsgWindow);
    g_nPendState = PND_MSGOUT;
  }

  // Bytes of the text typed so far.
  static size_t Typed() { return static_cast<size_t>(g_RootContext.m_pszCursor - g_pszLineBuf.c_str()); }
  static bool Typing() { return SceneHeadActionType() == 75; }

  // The typewriter's part of one full frame.
  static void Frame() { SceneContinueText(); }
  // Frames 1 ms apart for ms milliseconds on the virtual clock (ms + 1 frames).
  static void FramesFor(uint32_t ms) {
    Frame();
    for (uint32_t i = 0; i < ms; ++i) {
      plat::sleep_ms(1);
      Frame();
    }
  }

  // Raw bytes as the file; '\n' becomes CR LF.
  void Write(const std::string& name, const std::string& utf8) {
    std::string crlf;
    for (char c : plat::utf8_to_sjis(utf8)) {
      if (c == '\n') crlf += "\r\n";
      else crlf += c;
    }
    std::ofstream f(m_dir / "txt" / (name + ".TXT"), std::ios::binary);
    f << crlf;
    plat::invalidate_path_cache();
  }

  // Steps the script until it waits or ends.
  static bool Steps(int64_t budget = 100000) {
    for (int64_t i = 0; i < budget; ++i) {
      if (g_RootContext.m_bEnded && !g_RootContext.m_pNext) return true;
      if (g_nPendState != 0) return true;
      StepInnermostContext();
    }
    return false;
  }
  static CSymbol* DeclareText(const std::string& name, const std::string& sjis) {
    return SymAppendText(name, g_RootContext.m_pVars, sjis);
  }

  // Log lines of one kind since the test began, their fields after the kind.
  std::vector<std::string> Logged(const std::string& kind) {
    std::vector<std::string> out;
    auto lines = s_runner->LogLines();
    for (size_t i = m_logStart; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const size_t a = l.find('\t');
      if (a == std::string::npos) continue;
      const size_t b = l.find('\t', a + 1);
      if (l.compare(a + 1, b == std::string::npos ? std::string::npos : b - a - 1, kind) != 0) continue;
      out.push_back(b == std::string::npos ? std::string() : l.substr(b + 1));
    }
    return out;
  }

  std::filesystem::path m_dir;
  size_t m_logStart = 0;
  static inline CQorBase* s_qor = nullptr;
  static inline plat::headless::Runner* s_runner = nullptr;
  static inline int s_serial = 0;
};
