/*
 * Moves whole files between disk and memory for the tools. tool_write hands tool_write_with a
 * writer that forces the bytes to disk, and tool_write_with alone deals with the temporary name,
 * the rename and the clean-up after a failure. Reasons come back through why, ready to pass to
 * tool_fail.
 */
#include "tools/tool_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/bytes.h"

std::optional<std::vector<uint8_t>> tool_read(const std::string& path, std::string* why) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  // The read below relies on st_size, which says nothing useful for a pipe or a device.
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return std::nullopt;
  }
  if (uint64_t(st.st_size) > 0xFFFFFFFFull) {
    *why = "larger than 4 GiB";
    return std::nullopt;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f);
  bool err = std::ferror(f) != 0;
  std::fclose(f);
  // A count below the size from stat, as when the file shrank meanwhile, is a failure too.
  if (err || got != data.size()) {
    *why = "read failed";
    return std::nullopt;
  }
  return data;
}

bool tool_write_with(const std::string& path, const std::function<bool(const std::string&)>& write,
                     std::string* why) {
  // The process number keeps two runs writing the same target off each other's temporary file.
  std::string tmp = path + ".part" + std::to_string(::getpid());
  if (!write(tmp)) {
    ::unlink(tmp.c_str());
    *why = "cannot write";
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    *why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool tool_write(const std::string& path, const std::vector<uint8_t>& data, std::string* why) {
  return tool_write_with(
      path,
      [&](const std::string& tmp) {
        FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) return false;
        bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
        // The call stands before "&& ok" here and below so that it runs even after an earlier
        // failure; otherwise fclose could be skipped.
        ok = std::fflush(f) == 0 && ok;
        ok = ::fsync(fileno(f)) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
        return ok;
      },
      why);
}

int tool_fail(const char* prog, const std::string& file, const std::string& what) {
  std::fprintf(stderr, "%s: %s: %s\n", prog, file.c_str(), what.c_str());
  return 1;
}
