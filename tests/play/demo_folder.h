// A fresh folder under /tmp with the demo game made into its `demo` folder by mkdemo, for the
// runs of qor-headless on the demo.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/archive/run_tool.h"

// `prefix` names the folder; empty, with the failure recorded, when it could not be made.
inline std::filesystem::path MakeDemoFolder(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    ADD_FAILURE() << "mkdtemp " << tmpl;
    return {};
  }
  const std::filesystem::path dir = tmpl;
  const ToolRun r = run_tool("mkdemo", {std::string(QOR_SOURCE_DIR) + "/demo", (dir / "demo").string()}, dir);
  if (r.status != 0) {
    ADD_FAILURE() << "mkdemo: " << r.err;
    return {};
  }
  return dir;
}
