/*
 * Maps engine paths to host paths and does the file work on the results. resolve_locked walks a
 * path one component at a time through match_component, which falls back on cached folder
 * listings. resolve_checked then tests the real place of an existing file, while new_file_place
 * gives a real parent folder and a name to calls that create, replace, remove or must not follow a
 * link. g_lock guards the caches and is not recursive, so a function that takes it must not be
 * called with it held. Calls that change a folder drop the caches afterwards.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>

#include "platform/cp932.h"
#include "platform/name_chars.h"
#include "platform/trace.h"

namespace plat {
namespace {

std::mutex g_lock;
std::string g_program_dir = ".";
std::map<std::string, std::map<std::string, std::string>> g_listings;  // folder -> folded -> real
std::string g_real_program_dir;  // the program folder's real place; empty until asked for

std::string fold(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// stat follows links, so a link that leads nowhere counts as missing here, though listing still
// names it.
bool exists_raw(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Caller holds g_lock.
const std::map<std::string, std::string>& listing(const std::string& dir) {
  // A folder is read once and then answered from the cache until invalidate_path_cache or
  // set_program_dir clears it. One that cannot be opened is cached as empty. The returned
  // reference stays good while g_lock is held, because adding other folders to a std::map does not
  // move this entry.
  auto it = g_listings.find(dir);
  if (it != g_listings.end()) return it->second;
  auto& m = g_listings[dir];
  if (DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      // emplace keeps the first entry, so of two names that differ only in ASCII case, the one
      // readdir gives first wins.
      m.emplace(fold(n), n);
    }
    ::closedir(d);
  }
  return m;
}

// Finds one component inside dir: exact bytes, then without ASCII case, then its UTF-8 form.
std::optional<std::string> match_component(const std::string& dir, const std::string& comp) {
  std::string base = dir.empty() ? "/" : dir + "/";
  // The exact spelling asks the disk and not the cache, so a file made after the folder was listed
  // is still found by its own name.
  if (exists_raw(base + comp)) return comp;
  const auto& m = listing(dir);
  auto it = m.find(fold(comp));
  if (it != m.end()) return it->second;
  std::string u = sjis_to_utf8(comp);
  if (u != comp) {
    if (exists_raw(base + u)) return u;
    it = m.find(fold(u));
    if (it != m.end()) return it->second;
  }
  return std::nullopt;
}

// Empty pieces are dropped, so doubled, leading and trailing slashes have no effect: "a//b/" gives
// "a" and "b".
void split(const std::string& rel, std::vector<std::string>& out) {
  size_t i = 0;
  while (i <= rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string::npos) j = rel.size();
    if (j > i) out.push_back(rel.substr(i, j - i));
    i = j + 1;
  }
}

// Splits an engine path into an anchor folder that is taken as it stands (a host path, whose
// bytes may be anything) and the components below it that are matched. inside: the path lies in
// the program folder.
void anchor(std::string_view path, std::string& root, std::string& rel, bool* inside = nullptr) {
  const std::string& pd = g_program_dir;
  bool in = true;
  // The byte after the prefix must end the folder's name. With the program folder /g/a, the path
  // /g/ab/x shares the prefix but is not inside it, so it falls to the absolute case below.
  if (!pd.empty() && path.compare(0, pd.size(), pd) == 0 &&
      (path.size() == pd.size() || path[pd.size()] == '/' || path[pd.size()] == '\\')) {
    root = pd;
    rel = path.size() > pd.size() ? name_with_slashes(path.substr(pd.size() + 1)) : "";
  } else if (!path.empty() && path[0] == '/') {
    root = "";
    rel = name_with_slashes(path.substr(1));
    in = false;
  } else {
    root = pd;
    rel = name_with_slashes(path);
  }
  if (inside) *inside = in;
}

// Caller holds g_lock. With partial, the walk stops at the first component not found and appends
// the rest as given: for save/new/x where only SAVE exists, the result ends in SAVE/new/x. Without
// partial, a missing component gives nullopt.
std::optional<std::string> resolve_locked(std::string_view engine_path, bool partial, bool* inside = nullptr) {
  std::string root, rel;
  anchor(engine_path, root, rel, inside);
  std::vector<std::string> comps;
  split(rel, comps);
  std::string cur = root;
  for (size_t i = 0; i < comps.size(); ++i) {
    const std::string& c = comps[i];
    if (c == ".") continue;
    if (c == "..") return std::nullopt;
    auto m = match_component(cur, c);
    if (!m) {
      if (!partial) return std::nullopt;
      for (size_t k = i; k < comps.size(); ++k) cur += "/" + comps[k];
      return cur;
    }
    cur = cur.empty() && root.empty() ? "/" + *m : cur + "/" + *m;
  }
  // An absolute path with no components, such as "/", leaves cur empty; the root folder is meant.
  if (cur.empty()) cur = "/";
  return cur;
}

std::optional<std::string> real_path(const std::string& host) {
  // realpath needs the whole path to exist, so a missing file gives nullopt. It allocates the
  // result, which is freed here after copying.
  char* r = ::realpath(host.empty() ? "/" : host.c_str(), nullptr);
  if (!r) return std::nullopt;
  std::string out = r;
  std::free(r);
  return out;
}

// Caller holds g_lock. True when the real place of an existing host path is the program folder
// or lies below it: a link never leads a name of the game out of its folder.
bool real_inside_locked(const std::string& host, std::string* real = nullptr) {
  // The real program folder is looked up on first use and kept; a failed lookup is not kept, so
  // the next call tries again.
  if (g_real_program_dir.empty()) {
    auto pd = real_path(g_program_dir.empty() ? "." : g_program_dir);
    if (!pd) return false;
    g_real_program_dir = *pd;
  }
  auto r = real_path(host);
  if (!r) return false;
  const std::string& pd = g_real_program_dir;
  // As in anchor, a separator must follow the prefix, or /g/ab would pass as lying in /g/a. The
  // root folder is the exception, since its own name already ends in the slash.
  const bool in = *r == pd || (r->compare(0, pd.size(), pd) == 0 &&
                               (pd == "/" || (r->size() > pd.size() && (*r)[pd.size()] == '/')));
  if (in && real) *real = std::move(*r);
  return in;
}

// The existing file or folder an engine path names, as the place to open: a path in the program
// folder resolves to its real place inside the folder, or to nothing.
std::optional<std::string> resolve_checked(std::string_view engine_path) {
  std::lock_guard<std::mutex> lk(g_lock);
  bool inside = false;
  auto p = resolve_locked(engine_path, false, &inside);
  // A host path outside the program folder is returned as resolved, with no test of its real
  // place.
  if (!p || !inside) return p;
  std::string real;
  if (!real_inside_locked(*p, &real)) return std::nullopt;
  return real;
}

std::string parent_of(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// The folder a new file of the engine path goes into, as a real path (inside the program folder
// when the path is), and the file's own name there.
bool new_file_place(std::string_view engine_path, std::string& dir, std::string& name) {
  std::lock_guard<std::mutex> lk(g_lock);
  bool inside = false;
  auto target = resolve_locked(engine_path, true, &inside);
  if (!target) return false;
  size_t slash = target->find_last_of('/');
  // When the file already exists under another case, this is its spelling on disk, so a write to
  // A.DAT replaces an existing a.dat instead of making a second file beside it.
  name = slash == std::string::npos ? *target : target->substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  std::string parent = parent_of(*target);
  // Only the parent is resolved to its real place, so it must exist. The name is left alone, and a
  // link standing there is not followed.
  if (inside) return real_inside_locked(parent, &dir);
  auto real = real_path(parent);
  if (!real) return false;
  dir = *real;
  return true;
}

// The temporary name of an atomic write: NAME.tmp<pid>-<8 hex digits>.
std::string temporary_name(const std::string& name) {
  thread_local std::mt19937 gen{std::random_device{}()};
  static const char hex[] = "0123456789abcdef";
  std::string r = name + ".tmp" + std::to_string(::getpid()) + "-";
  uint32_t v = gen();
  // Digits come out lowest first: 0x2a gives "a2000000". The order does not matter, as the name
  // only has to be new.
  for (int i = 0; i < 8; ++i, v >>= 4) r += hex[v & 15];
  return r;
}

// The process id in a name of that form (also the older NAME.tmp<pid>), or -1.
long temporary_owner(std::string_view name) {
  size_t at = name.rfind(".tmp");
  if (at == std::string_view::npos || at == 0) return -1;
  std::string_view rest = name.substr(at + 4);
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  // At most nine digits, so that stol below cannot overflow even a 32-bit long.
  if (digits == 0 || digits > 9) return -1;
  std::string_view tail = rest.substr(digits);
  if (!tail.empty()) {
    // A tail must be exactly a dash and eight hex digits: x.tmp12-0123abcd gives 12, while
    // x.tmp12-01 gives -1 and is left alone by the cleanup.
    if (tail.size() != 9 || tail[0] != '-') return -1;
    for (char c : tail.substr(1))
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return -1;
  }
  return std::stol(std::string(rest.substr(0, digits)));
}

bool write_all(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    // write may take only part of the data, so the loop goes on from what was written. A signal
    // repeats the call; a result of zero counts as failure, which keeps the loop from spinning.
    ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Takes over the descriptor and closes it on every path, so a caller must not close it again.
// Folders and devices are refused.
std::optional<std::vector<uint8_t>> read_open_file(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // A file that shrank after fstat gives only the bytes read, without a tail of zeros.
  data.resize(got);
  return data;
}

}  // namespace

const std::string& program_dir() { return g_program_dir; }

void set_program_dir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::lock_guard<std::mutex> lk(g_lock);
  g_program_dir = std::move(dir);
  g_listings.clear();
  // Inside checks compare with this cached place, so keeping it would test new paths against the
  // old folder.
  g_real_program_dir.clear();
}

bool is_safe_relative_name(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Only whole components count, so "a..b" passes and "a\..\b" does not. The disk is not
  // consulted.
  std::vector<std::string> comps;
  split(name_with_slashes(name), comps);
  for (auto& c : comps)
    if (c == "..") return false;
  return true;
}

std::optional<std::string> resolve_path(std::string_view engine_path) {
  std::lock_guard<std::mutex> lk(g_lock);
  return resolve_locked(engine_path, false);
}

std::optional<std::string> resolve_inside(std::string_view engine_path) { return resolve_checked(engine_path); }

std::string host_path(std::string_view engine_path) {
  std::lock_guard<std::mutex> lk(g_lock);
  auto r = resolve_locked(engine_path, true);
  // Resolving can refuse a name, for one with ".." in it; the text then comes back with only its
  // separators changed.
  return r ? *r : name_with_slashes(engine_path);
}

void invalidate_path_cache() {
  std::lock_guard<std::mutex> lk(g_lock);
  g_listings.clear();
  g_real_program_dir.clear();
}

bool file_exists(std::string_view engine_path) {
  auto p = resolve_checked(engine_path);
  struct stat st;
  return p && ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(std::string_view engine_path) {
  auto p = resolve_checked(engine_path);
  struct stat st;
  return p && ::stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool create_dir(std::string_view engine_path) {
  if (dir_exists(engine_path)) return true;
  std::string dir, name;
  if (!new_file_place(engine_path, dir, name)) return false;
  // EEXIST also comes when a plain file has the name; the dir_exists below tells the two apart.
  bool ok = ::mkdir((dir + "/" + name).c_str(), 0755) == 0 || errno == EEXIST;
  invalidate_path_cache();
  return ok && dir_exists(engine_path);
}

bool remove_file(std::string_view engine_path) {
  std::string dir, name;
  if (!new_file_place(engine_path, dir, name)) return true;
  // The name itself goes (a link at it too, never what the link leads to).
  const bool ok = ::unlink((dir + "/" + name).c_str()) == 0 || errno == ENOENT;
  invalidate_path_cache();
  return ok;
}

std::optional<std::vector<uint8_t>> read_file(std::string_view engine_path) {
  auto p = resolve_checked(engine_path);
  if (!p) return std::nullopt;
  int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return read_open_file(fd);
}

std::optional<std::vector<uint8_t>> read_file_nofollow(std::string_view engine_path) {
  // resolve_checked would already have followed a link at the name. This keeps the name itself,
  // and O_NOFOLLOW makes the open fail if it is a link.
  std::string dir, name;
  if (!new_file_place(engine_path, dir, name)) return std::nullopt;
  int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return read_open_file(fd);
}

std::optional<int64_t> saved_file_time(std::string_view engine_path) {
  std::string dir, name;
  if (!new_file_place(engine_path, dir, name)) return std::nullopt;
  int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // The time is taken from the open descriptor, so it belongs to the very file that was opened.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return std::nullopt;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

LocalTime local_time(int64_t ns) {
  // Division truncates toward zero, so a time before 1970 with a fraction needs one second less:
  // -1 ns gives second -1, not 0.
  const time_t secs = static_cast<time_t>(ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0));
  struct tm t {};
  LocalTime r;
  // A time that cannot be converted leaves every field zero; month 0 tells it from a real date.
  if (!localtime_r(&secs, &t)) return r;
  r.year = t.tm_year + 1900;
  r.month = t.tm_mon + 1;
  r.day = t.tm_mday;
  r.hour = t.tm_hour;
  r.minute = t.tm_min;
  return r;
}

bool write_file_atomic(std::string_view engine_path, const void* data, size_t size) {
  std::string dir, name;
  if (!new_file_place(engine_path, dir, name)) return false;
  // The folder stays open so that creating, renaming and unlinking all act in the same folder,
  // even if its path changes meanwhile.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  // A fresh name every time, made here: never an existing file, never a link.
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    tmp = temporary_name(name);
    fd = ::openat(dfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a name already taken is worth another try; any other error would most likely repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    ::close(dfd);
    return false;
  }
  bool ok = write_all(fd, data, size);
  // The data must reach the disk before the rename, or a crash could leave the final name on a
  // file without its contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  // Closing happens even after a failed write, and its own error counts, since some file systems
  // report a write error only here.
  if (::close(fd) != 0) ok = false;
  if (ok && ::renameat(dfd, tmp.c_str(), dfd, name.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlinkat(dfd, tmp.c_str(), 0);
    ::close(dfd);
    return false;
  }
  ::fsync(dfd);
  ::close(dfd);
  invalidate_path_cache();
  // The log names the file as the game folder sees it.
  std::string shown = host_path(engine_path);
  const std::string& pd = g_program_dir;
  if (!pd.empty() && shown.size() > pd.size() && shown.compare(0, pd.size(), pd) == 0 && shown[pd.size()] == '/')
    shown.erase(0, pd.size() + 1);
  trace("file", shown + "\t" + std::to_string(size));
  return true;
}

int remove_stale_temporaries(std::string_view engine_dir) {
  auto dir = resolve_checked(engine_dir);
  if (!dir) return 0;
  int dfd = ::open(dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  // On success the stream owns dfd: closedir closes it, and the loop may go on using it until
  // then.
  DIR* d = ::fdopendir(dfd);
  if (!d) {
    ::close(dfd);
    return 0;
  }
  int removed = 0;
  const long self = ::getpid();
  while (dirent* e = ::readdir(d)) {
    const long owner = temporary_owner(e->d_name);
    // This skips names that are not temporaries (-1) and also process 0, since kill with 0 would
    // address the whole process group.
    if (owner <= 0) continue;
    // A file of a copy that still runs is left to it.
    if (owner != self && (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH)) continue;
    struct stat st;
    // The link itself is examined, not its target, so a link with a matching name is not a regular
    // file and stays.
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  if (removed) invalidate_path_cache();
  return removed;
}

}  // namespace plat
