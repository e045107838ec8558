/*
 * Converts text between CP932 and UTF-8 through iconv, and cuts CP932 text at character
 * boundaries. Each direction has one static converter, made at first use, and both share the loop
 * in convert. Bad input is replaced and stepped over; if iconv could not be opened, the text comes
 * back unconverted.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace plat {
namespace {

// iconv descriptors are not thread-safe; one pair guarded by a lock is plenty for the edges.
struct Converter {
  iconv_t cd;
  std::mutex lock;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

std::string convert(Converter& c, std::string_view in, const char* replacement, size_t bad_step) {
  std::string out;
  if (c.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::lock_guard<std::mutex> lk(c.lock);
  // Returns the shared descriptor to its initial state, so nothing left by an earlier call affects
  // this one.
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[512];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(c.cd, &src, &left, &dst, &room);
    out.append(buf, dst - buf);
    if (r == static_cast<size_t>(-1)) {
      // The buffer was full: its contents are already appended and src and left mark the rest, so
      // the loop goes on.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip the offending unit.
      out += replacement;
      size_t step = bad_step;
      if (errno == EILSEQ && bad_step == 0) {
        // UTF-8 input: skip one whole character.
        unsigned char lead = static_cast<unsigned char>(*src);
        // A lead byte of 0xF0 skips 4 bytes, so the whole character is dropped at once and its
        // continuation bytes are not met as new errors.
        step = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      }
      if (step == 0) step = 1;
      if (step > left) step = left;
      src += step;
      left -= step;
      iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buf;
  size_t room = sizeof buf;
  iconv(c.cd, nullptr, nullptr, &dst, &room);
  out.append(buf, dst - buf);
  return out;
}

}  // namespace

std::string sjis_to_utf8(std::string_view sjis) {
  static Converter c("UTF-8", "CP932");
  return convert(c, sjis, "\xEF\xBF\xBD", 1);
}

std::string utf8_to_sjis(std::string_view utf8) {
  static Converter c("CP932", "UTF-8");
  return convert(c, utf8, "", 0);
}

size_t sjis_prefix(const char* text, size_t n, size_t max) {
  size_t i = 0;
  while (i < n) {
    // A lead byte at the very end counts as one byte. With two two-byte characters and max 3, the
    // second would end at 4, so the result is 2.
    const size_t w = is_sjis_lead(static_cast<unsigned char>(text[i])) && i + 1 < n ? 2 : 1;
    if (i + w > max) break;
    i += w;
  }
  return i;
}

}  // namespace plat
