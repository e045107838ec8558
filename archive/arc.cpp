/*
 * Opens an archive, keeps its whole index in memory, and serves members either into caller buffers
 * or as streams. Open reads the header and index; Find turns a name into an entry number,
 * MemberSpan turns that into a checked file offset, and the readers by name go through both. The
 * archive and its streams share one CArcFile but keep separate positions, so moving one never
 * moves another. Close drops just the archive's reference and leaves the index in place, which
 * lets Reopen work without parsing the header again.
 */
#include "archive/arc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/bytes.h"
#include "platform/files.h"

CArc* g_pArcGrp = nullptr;
CArc* g_pArcScr = nullptr;
CArc* g_pArcBgm = nullptr;
CArc* g_pArcSe = nullptr;
std::atomic<CArc*> g_pArcCv{nullptr};

namespace {

constexpr int32_t kDefaultChunk = 0x8000;

// An archive path is the engine's own (program folder + name): taken as it stands, else matched
// without regard to case as every game file is.
int open_archive_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (auto p = plat::resolve_path(path)) return ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
  return -1;
}

std::shared_ptr<CArcFile> open_regular(const std::string& path) {
  int fd = open_archive_file(path);
  if (fd < 0) return nullptr;
  struct stat st;
  // Checked on the open descriptor, so the file tested is the one read; a folder can be opened
  // with O_RDONLY too and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_shared<CArcFile>(fd);
}

inline unsigned char fold_ascii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// _stricmp over the entry's name field, which may lack its NUL.
bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_ascii(static_cast<unsigned char>(a[i])) != fold_ascii(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The cheap two-byte test before a full comparison: equal bytes, or both shifted by one case step.
bool precheck(int a, int b, int c, int d) {
  // Both bytes must differ the same way: key "EV" passes against "ev", but "e1" against "E1" fails
  // since the digit does not shift. Find's unfiltered passes catch such names.
  return (a == c && b == d) || (a == c + 32 && b == d + 32) || (a == c - 32 && b == d - 32);
}

// Past the end gives 0, which matches the NUL after a one-letter entry name. Sign extension
// mirrors Find's casts of the entry bytes, so bytes from 0x80 up still compare equal.
inline int signed_byte(std::string_view s, size_t i) {
  return i < s.size() ? static_cast<int>(static_cast<signed char>(s[i])) : 0;
}

}  // namespace

CArcFile::~CArcFile() { ::close(m_fd); }

int64_t CArcFile::ReadAt(uint64_t offset, void* buf, size_t n) const {
  size_t got = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (got < n) {
    ssize_t r = ::pread(m_fd, p + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    // An error discards the count of bytes already copied; an end of file keeps it.
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

uint64_t CArcFile::Size() const {
  struct stat st;
  return ::fstat(m_fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

int64_t CArcStream::Read(void* buf, size_t n) {
  // Cannot wrap: Read and Seek both keep m_dwPos at or below m_dwSize.
  size_t left = m_dwSize - m_dwPos;
  if (n > left) n = left;
  if (n == 0) return 0;
  int64_t r = m_pFile->ReadAt(m_qwBegin + m_dwPos, buf, n);
  if (r > 0) m_dwPos += static_cast<uint32_t>(r);
  return r;
}

int CArcStream::Seek(int64_t offset, int whence) {
  int64_t base = whence == 0 ? 0 : whence == 1 ? int64_t(m_dwPos) : int64_t(m_dwSize);
  if (whence < 0 || whence > 2) return -1;
  int64_t to = base + offset;
  if (offset > int64_t(1) << 40 || offset < -(int64_t(1) << 40) || to < 0 || to > int64_t(m_dwSize))
    return -1;
  m_dwPos = static_cast<uint32_t>(to);
  return 0;
}

std::shared_ptr<CArcStream> OpenFileStream(const std::string& path) {
  auto file = open_regular(path);
  if (!file) return nullptr;
  const uint64_t size = file->Size();
  if (size > 0xFFFFFFFFull) return nullptr;
  return std::make_shared<CArcStream>(std::move(file), 0, uint32_t(size));
}

int CArc::Open(const char* path, int check_drive) {
  // Only the handle goes; a failure before the fields below are set keeps the former path and
  // index, so Reopen still returns to the earlier archive.
  Close();
  if (!path || !*path) return 0;
  if (check_drive) ProbeSectorSize(path[0]);
  auto file = open_regular(path);
  if (!file) return 0;
  uint8_t header[kHeaderSize];
  // Every header byte is required: the fields come from it, never from unread memory.
  if (file->ReadAt(0, header, kHeaderSize) != int64_t(kHeaderSize)) return 0;
  uint64_t file_size = file->Size();
  uint32_t index_size = read_le32(header + 8);
  // A 1000-byte file leaves at most 727 bytes for the index.
  if (index_size > file_size - kHeaderSize) return 0;
  m_hFile = file;
  m_qwFileSize = file_size;
  m_nBase = read_le32s(header + 4);
  m_dwIndexSize = index_size;
  m_strPath = path;
  m_Index.assign(index_size, 0);
  // Read needs the handle and position set first; the index follows the header directly.
  m_qwPos = kHeaderSize;
  m_dwLastHit = 0;
  if (index_size > 0 && Read(m_Index.data(), index_size) != int32_t(index_size)) {
    Close();
    m_Index.clear();
    m_dwIndexSize = 0;
    return 0;
  }
  return 1;
}

int CArc::Reopen() {
  Close();
  if (m_strPath.empty()) return 0;
  auto file = open_regular(m_strPath);
  if (!file) return 0;
  m_hFile = file;
  m_qwFileSize = file->Size();
  m_qwPos = 0;
  return 1;
}

int CArc::Close() {
  m_hFile.reset();
  return 1;
}

// All or nothing for the caller: an early end of file returns -1, though m_qwPos has already moved
// past the pieces that arrived.
int32_t CArc::Read(void* buffer, uint32_t n) {
  if (!m_hFile || n > 0x7FFFFFFFu) return -1;
  const size_t chunk = m_nSectorSize > 0 ? size_t(m_nSectorSize) : size_t(kDefaultChunk);
  auto* p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < n) {
    size_t want = std::min<size_t>(chunk, n - done);
    int64_t r = m_hFile->ReadAt(m_qwPos, p + done, want);
    if (r <= 0) return -1;
    done += static_cast<uint32_t>(r);
    m_qwPos += static_cast<uint64_t>(r);
  }
  return static_cast<int32_t>(n);
}

// A trailing partial entry is ignored: 100 index bytes give 2 entries.
int32_t CArc::Count() const { return static_cast<int32_t>(m_dwIndexSize / kEntrySize); }

// The name is a view into m_Index, so it must be copied if it is to outlast another Open.
ArcEntry CArc::Entry(int32_t i) const {
  const uint8_t* e = m_Index.data() + size_t(i) * kEntrySize;
  const char* name = reinterpret_cast<const char*>(e);
  return ArcEntry{std::string_view(name, strnlen(name, kNameSize)), read_le32(e + 32), read_le32(e + 36)};
}

int32_t CArc::Find(const char* name) {
  if (!m_hFile || !name) return -1;
  std::string_view key(name);
  const uint32_t n = static_cast<uint32_t>(Count());
  const uint32_t start = m_dwLastHit;  // -1 after a miss: passes 1 and 3 are then empty
  const int a = signed_byte(key, 0), b = signed_byte(key, 1);
  auto pass = [&](uint32_t from, bool pre) -> int32_t {
    for (uint32_t i = from; i < n; ++i) {
      const uint8_t* e = m_Index.data() + size_t(i) * kEntrySize;
      if (pre && !precheck(a, b, static_cast<signed char>(e[0]), static_cast<signed char>(e[1]))) continue;
      const char* en = reinterpret_cast<const char*>(e);
      if (names_equal(key, std::string_view(en, strnlen(en, kNameSize)))) return static_cast<int32_t>(i);
    }
    return -1;
  };
  // Searching from the last hit first keeps repeated or sequential look-ups short, and picks
  // between duplicates: with equal names at 2 and 7 and a last hit of 5, entry 7 wins. The second
  // start at 0 covers the entries before it.
  int32_t hit = pass(start, true);
  if (hit < 0) hit = pass(0, true);
  if (hit < 0) hit = pass(start, false);
  if (hit < 0) hit = pass(0, false);
  m_dwLastHit = static_cast<uint32_t>(hit);
  return hit;
}

int32_t CArc::GetSize(const char* name) {
  int32_t i = Find(name);
  if (i < 0) return -1;
  uint32_t size = Entry(i).size;
  return size > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(size);
}

bool CArc::MemberSpan(int32_t i, uint64_t* offset) const {
  ArcEntry e = Entry(i);
  // The member offset counts from the base as an unsigned 32-bit sum, as stored archives expect.
  uint64_t at = uint32_t(uint32_t(m_nBase) + e.offset);
  // The sum is 64-bit, so an offset near 4 GiB plus a size cannot wrap round and pass.
  if (at + e.size > m_qwFileSize) return false;
  *offset = at;
  return true;
}

// Leaves m_qwPos and m_dwLastHit alone, unlike ReadMember, and does not split the read into
// chunks.
int64_t CArc::ReadEntry(int32_t i, void* buffer) {
  if (!m_hFile || i < 0 || i >= Count()) return -1;
  uint64_t at;
  if (!MemberSpan(i, &at)) return -1;
  uint32_t size = Entry(i).size;
  if (size == 0) return 0;
  return m_hFile->ReadAt(at, buffer, size) == int64_t(size) ? int64_t(size) : -1;
}

int32_t CArc::ReadMember(const char* name, void* buffer) {
  int32_t i = Find(name);
  if (i < 0) return -1;
  uint64_t at;
  if (!MemberSpan(i, &at)) return -1;
  uint32_t size = Entry(i).size;
  m_qwPos = at;
  return size == 0 ? 0 : Read(buffer, size);
}

std::shared_ptr<CArcStream> CArc::SeekMember(const char* name) {
  int32_t i = Find(name);
  if (i < 0) return nullptr;
  uint64_t at;
  if (!MemberSpan(i, &at)) return nullptr;
  m_qwPos = at;
  // The stream holds its own reference to the file, so it stays readable after Close.
  return std::make_shared<CArcStream>(m_hFile, at, Entry(i).size);
}

// There are no drive letters here; reads keep their 32 KiB chunks.
int32_t CArc::ProbeSectorSize(char) { return 0; }
