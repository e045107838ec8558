// mkdemo SRC OUT: builds the demo game folder from its sources. Scripts are written in UTF-8 and
// stored as Shift-JIS.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cp932.h"

namespace fs = std::filesystem;

namespace {

bool write_file(const fs::path& p, const std::string& data) {
  std::ofstream f(p, std::ios::binary);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkdemo SRC_DIR OUT_DIR\n");
    return 1;
  }
  fs::path src = argv[1], out = argv[2];
  std::error_code ec;
  if (!fs::is_directory(src, ec)) {
    std::fprintf(stderr, "mkdemo: %s: not a folder\n", argv[1]);
    return 1;
  }
  fs::create_directories(out / "txt", ec);
  if (ec) {
    std::fprintf(stderr, "mkdemo: %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  if (fs::is_directory(src / "txt")) {
    for (const auto& e : fs::directory_iterator(src / "txt")) {
      if (!e.is_regular_file()) continue;
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      if (!write_file(out / "txt" / e.path().filename(), plat::utf8_to_sjis(ss.str()))) {
        std::fprintf(stderr, "mkdemo: %s: cannot write\n", (out / "txt" / e.path().filename()).c_str());
        return 1;
      }
    }
  }
  return 0;
}
