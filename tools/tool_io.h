// File helpers of the command-line tools: whole reads with a size limit, and writes that leave
// either the complete new file or nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The whole file, or nullopt with a reason.
std::optional<std::vector<uint8_t>> tool_read(const std::string& path, std::string* why);
// Writes through a temporary file beside the target, renamed over it when complete.
bool tool_write(const std::string& path, const std::vector<uint8_t>& data, std::string* why);
// The same for a writer that takes a path (such as the PNG writer).
bool tool_write_with(const std::string& path, const std::function<bool(const std::string&)>& write,
                     std::string* why);
// "prog: file: what" on stderr; returns 1 for the exit status.
int tool_fail(const char* prog, const std::string& file, const std::string& what);
