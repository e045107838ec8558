// A fresh folder under /tmp with the demo game made into its `demo` folder by mkdemo, for the
// runs of qor-headless on the demo. Under CTest the demo is made once for all of them (the
// qor_demo fixture, named in QOR_TEST_DEMO) and copied here, as each test changes its own copy.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/archive/run_tool.h"

// `prefix` names the folder; empty, with the failure recorded, when it could not be made.
inline std::filesystem::path MakeDemoFolder(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    ADD_FAILURE() << "mkdtemp " << tmpl;
    return {};
  }
  const std::filesystem::path dir = tmpl;
  if (const char* made = std::getenv("QOR_TEST_DEMO"); made && *made) {
    std::error_code ec;
    std::filesystem::copy(made, dir / "demo", std::filesystem::copy_options::recursive, ec);
    if (ec) {
      ADD_FAILURE() << "the demo made once, " << made << ": " << ec.message();
      return {};
    }
    return dir;
  }
  const ToolRun r = run_tool("mkdemo", {std::string(QOR_SOURCE_DIR) + "/demo", (dir / "demo").string()}, dir);
  if (r.status != 0) {
    ADD_FAILURE() << "mkdemo: " << r.err;
    return {};
  }
  return dir;
}
