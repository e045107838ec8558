// A temporary game folder, the headless backend and a clean script engine for each test; scripts
// are written as UTF-8 with '\n' line ends and stored as Shift-JIS with CR LF, as games ship them.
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
#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "scene/wait_state.h"
#include "script/global_data.h"
#include "script/handover.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/script_state.h"

class ScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!s_qor) s_qor = new CQorBase;
    if (!s_runner) {
      s_runner = new plat::headless::Runner(plat::headless::Config{});
      s_runner->Install();
    }
  }

  void SetUp() override {
    // Another suite of this program may have run a game of its own since.
    if (plat::backend().dialogs != s_runner) s_runner->Install();
    m_dir = std::filesystem::temp_directory_path() /
            ("qor_script_" + std::to_string(::getpid()) + "_" + std::to_string(s_serial++));
    std::filesystem::create_directories(m_dir / "txt");
    plat::set_program_dir(m_dir.string());
    plat::invalidate_path_cache();
    g_szProgramDir.clear();
    g_App.m_pQorBase = s_qor;
    s_qor->m_bFillPending = 0;
    s_qor->m_bRepeatStep = 0;
    g_nPendState = 0;
    g_nScriptMode = 0;
    InitScriptEngine();
    g_ScriptHandOver.Clear();
    m_logStart = s_runner->LogLines().size();
  }

  void TearDown() override {
    ReleaseScriptEngine();
    g_App.m_pQorBase = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // Raw bytes as the file; '\n' becomes CR LF.
  void WriteRaw(const std::string& name, const std::string& sjis) {
    std::string crlf;
    for (char c : sjis) {
      if (c == '\n') crlf += "\r\n";
      else crlf += c;
    }
    std::ofstream f(m_dir / "txt" / (name + ".TXT"), std::ios::binary);
    f << crlf;
    plat::invalidate_path_cache();
  }
  void Write(const std::string& name, const std::string& utf8) { WriteRaw(name, plat::utf8_to_sjis(utf8)); }

  static CSymbol* DeclareInt(const std::string& name, int32_t v = 0) {
    return SymAppendInt(name, g_RootContext.m_pVars, v);
  }
  static CSymbol* DeclareReal(const std::string& name, float v) { return SymAppendReal(name, g_RootContext.m_pVars, v); }
  static CSymbol* DeclareText(const std::string& name, const std::string& utf8) {
    return SymAppendText(name, g_RootContext.m_pVars, plat::utf8_to_sjis(utf8));
  }

  // Steps the innermost context until the script ends or waits; false when it did not end within
  // the step budget. Then global.dat is written, as the next pump pass would.
  bool Steps(int64_t budget = 5000000) {
    struct Flush {
      ~Flush() { FlushGlobalData(); }
    } flush;
    for (int64_t i = 0; i < budget; ++i) {
      if (g_RootContext.m_bEnded && !g_RootContext.m_pNext) return true;
      if (g_nPendState != 0) return true;
      StepInnermostContext();
    }
    return false;
  }

  // Starts the script as engine set-up does and runs it.
  bool Run(const std::string& name = "START", int64_t budget = 5000000) {
    StartScript(name);
    return Steps(budget);
  }

  // The boxes shown since the test began: debug boxes as their text, others as "[CAPTION] TEXT".
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    auto lines = s_runner->LogLines();
    for (size_t i = m_logStart; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      std::vector<std::string> f;
      size_t a = 0;
      for (;;) {
        size_t b = l.find('\t', a);
        f.push_back(l.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 1;
      }
      if (f.size() < 5 || f[1] != "box") continue;
      if (f[2] == "debugコマンド実行") out.push_back(f[3]);
      else out.push_back("[" + f[2] + "] " + f[3]);
    }
    return out;
  }

  static std::string IntBox(const std::string& name, int32_t v) {
    return "整数変数 " + name + " の値は " + std::to_string(v) + " です。";
  }

  std::filesystem::path m_dir;
  size_t m_logStart = 0;
  static inline CQorBase* s_qor = nullptr;
  static inline plat::headless::Runner* s_runner = nullptr;
  static inline int s_serial = 0;
};
