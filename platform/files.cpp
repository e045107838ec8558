#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/cp932.h"
#include "platform/trace.h"

namespace plat {
namespace {

std::mutex g_lock;
std::string g_program_dir = ".";
std::map<std::string, std::map<std::string, std::string>> g_listings;  // folder -> folded -> real

std::string fold(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string to_slashes(std::string_view p) {
  std::string r(p);
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

bool exists_raw(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Caller holds g_lock.
const std::map<std::string, std::string>& listing(const std::string& dir) {
  auto it = g_listings.find(dir);
  if (it != g_listings.end()) return it->second;
  auto& m = g_listings[dir];
  if (DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      m.emplace(fold(n), n);
    }
    ::closedir(d);
  }
  return m;
}

// Finds one component inside dir: exact bytes, then without ASCII case, then its UTF-8 form.
std::optional<std::string> match_component(const std::string& dir, const std::string& comp) {
  std::string base = dir.empty() ? "/" : dir + "/";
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

void split(const std::string& rel, std::vector<std::string>& out) {
  size_t i = 0;
  while (i <= rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string::npos) j = rel.size();
    if (j > i) out.push_back(rel.substr(i, j - i));
    i = j + 1;
  }
}

// Splits an engine path into an anchor folder that is taken as it stands and the components
// below it that are matched.
void anchor(const std::string& path, std::string& root, std::string& rel) {
  const std::string& pd = g_program_dir;
  if (!pd.empty() && path.compare(0, pd.size(), pd) == 0 &&
      (path.size() == pd.size() || path[pd.size()] == '/')) {
    root = pd;
    rel = path.size() > pd.size() ? path.substr(pd.size() + 1) : "";
  } else if (!path.empty() && path[0] == '/') {
    root = "";
    rel = path.substr(1);
  } else {
    root = pd;
    rel = path;
  }
}

std::optional<std::string> resolve_locked(std::string_view engine_path, bool partial) {
  std::string path = to_slashes(engine_path);
  std::string root, rel;
  anchor(path, root, rel);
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
  if (cur.empty()) cur = "/";
  return cur;
}

}  // namespace

const std::string& program_dir() { return g_program_dir; }

void set_program_dir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::lock_guard<std::mutex> lk(g_lock);
  g_program_dir = std::move(dir);
  g_listings.clear();
}

bool is_safe_relative_name(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::string p = to_slashes(name);
  std::vector<std::string> comps;
  split(p, comps);
  for (auto& c : comps)
    if (c == "..") return false;
  return true;
}

std::optional<std::string> resolve_path(std::string_view engine_path) {
  std::lock_guard<std::mutex> lk(g_lock);
  return resolve_locked(engine_path, false);
}

std::string host_path(std::string_view engine_path) {
  std::lock_guard<std::mutex> lk(g_lock);
  auto r = resolve_locked(engine_path, true);
  return r ? *r : to_slashes(engine_path);
}

void invalidate_path_cache() {
  std::lock_guard<std::mutex> lk(g_lock);
  g_listings.clear();
}

bool file_exists(std::string_view engine_path) {
  auto p = resolve_path(engine_path);
  struct stat st;
  return p && ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(std::string_view engine_path) {
  auto p = resolve_path(engine_path);
  struct stat st;
  return p && ::stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool create_dir(std::string_view engine_path) {
  if (dir_exists(engine_path)) return true;
  std::string p = host_path(engine_path);
  bool ok = ::mkdir(p.c_str(), 0755) == 0 || errno == EEXIST;
  invalidate_path_cache();
  return ok && dir_exists(engine_path);
}

bool remove_file(std::string_view engine_path) {
  auto p = resolve_path(engine_path);
  if (!p) return true;
  const bool ok = ::unlink(p->c_str()) == 0 || errno == ENOENT;
  invalidate_path_cache();
  return ok;
}

std::optional<std::vector<uint8_t>> read_file(std::string_view engine_path) {
  auto p = resolve_path(engine_path);
  if (!p) return std::nullopt;
  int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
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
  data.resize(got);
  return data;
}

bool write_file_atomic(std::string_view engine_path, const void* data, size_t size) {
  std::string target = host_path(engine_path);
  std::string tmp = target + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  std::string dir = target.substr(0, target.find_last_of('/'));
  if (!dir.empty()) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  invalidate_path_cache();
  // The log names the file as the game folder sees it.
  std::string shown = target;
  const std::string& pd = g_program_dir;
  if (!pd.empty() && shown.size() > pd.size() && shown.compare(0, pd.size(), pd) == 0 && shown[pd.size()] == '/')
    shown.erase(0, pd.size() + 1);
  trace("file", shown + "\t" + std::to_string(size));
  return true;
}

}  // namespace plat
