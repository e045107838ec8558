// Events the headless runner writes to its log (boxes, captions, files written, ...); the
// interactive backend drops them.
#pragma once
#include <string_view>

namespace plat {

// kind and the tab-separated fields, UTF-8.
void trace(std::string_view kind, std::string_view fields);

}  // namespace plat
