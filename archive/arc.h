// Reader of one archive: a 273-byte header and an index of 40-byte entries naming members
// stored as they are. Reads are positioned (pread) from an offset of the reader's own, so a
// member stream handed to another thread never shares a file position with the archive.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The open file of an archive, shared by the archive and the member streams it hands out.
class CArcFile {
 public:
  explicit CArcFile(int fd) : m_fd(fd) {}
  ~CArcFile();
  CArcFile(const CArcFile&) = delete;
  CArcFile& operator=(const CArcFile&) = delete;
  // Bytes read at the offset (fewer at the end of the file), or -1.
  int64_t ReadAt(uint64_t offset, void* buf, size_t n) const;
  uint64_t Size() const;

 private:
  int m_fd;
};

// One member positioned at its first byte, read with its own offset (the voice channel's thread
// streams through one of these while the main thread uses the archive).
class CArcStream {
 public:
  CArcStream(std::shared_ptr<CArcFile> file, uint64_t begin, uint32_t size)
      : m_pFile(std::move(file)), m_qwBegin(begin), m_dwSize(size) {}
  // Bytes read (0 at the member's end), or -1.
  int64_t Read(void* buf, size_t n);
  // whence as fseek: 0 set, 1 current, 2 end. 0 on success, -1 outside the member.
  int Seek(int64_t offset, int whence);
  uint32_t Tell() const { return m_dwPos; }
  uint32_t Size() const { return m_dwSize; }

 private:
  std::shared_ptr<CArcFile> m_pFile;
  uint64_t m_qwBegin;
  uint32_t m_dwSize;
  uint32_t m_dwPos = 0;
};

struct ArcEntry {
  std::string_view name;  // up to the NUL, at most 32 bytes
  uint32_t offset;
  uint32_t size;
};

class CArc {
 public:
  static constexpr size_t kHeaderSize = 273;
  static constexpr size_t kEntrySize = 40;
  static constexpr size_t kNameSize = 32;

  CArc() = default;
  virtual ~CArc() = default;
  CArc(const CArc&) = delete;
  CArc& operator=(const CArc&) = delete;

  // 1 when the header and the whole index were read; the archive is left closed otherwise.
  virtual int Open(const char* path, int check_drive);
  // Opens the stored path again, keeping header, index and sector size.
  virtual int Reopen();
  virtual int Close();
  // n bytes at the current position in chunks of the sector size, or -1.
  virtual int32_t Read(void* buffer, uint32_t n);
  virtual int32_t Count() const;
  virtual int32_t Find(const char* name);
  virtual int32_t GetSize(const char* name);
  // Reads the member into a buffer of at least GetSize bytes: bytes read or -1.
  virtual int32_t ReadMember(const char* name, void* buffer);
  // The member positioned at its first byte, or null when absent or closed.
  virtual std::shared_ptr<CArcStream> SeekMember(const char* name);
  virtual int32_t ProbeSectorSize(char drive);

  bool IsOpen() const { return m_hFile != nullptr; }
  // Entry i of the index (i < Count()).
  ArcEntry Entry(int32_t i) const;
  const std::string& Path() const { return m_strPath; }
  uint32_t LastHit() const { return m_dwLastHit; }
  // The file offset of entry i's data, when the member lies wholly inside the file.
  bool MemberSpan(int32_t i, uint64_t* offset) const;
  // Reads entry i's data whole into a buffer of its size: bytes read or -1.
  int64_t ReadEntry(int32_t i, void* buffer);

 private:
  std::shared_ptr<CArcFile> m_hFile;
  int32_t m_nBase = 0;
  uint32_t m_dwIndexSize = 0;
  std::vector<uint8_t> m_Index;
  uint32_t m_dwLastHit = 0;
  int32_t m_nSectorSize = 0;
  uint64_t m_qwPos = 0;
  uint64_t m_qwFileSize = 0;
  std::string m_strPath;
};

// A loose file as one stream with positioned reads, or null when it is missing, not a regular
// file or larger than a member can be.
std::shared_ptr<CArcStream> OpenFileStream(const std::string& path);

// The five archives live in the main game object; these point at them once set-up has opened
// them (the voice archive only while the sound code holds it open; the voice channel's thread
// clears it when it closes the archive).
extern CArc* g_pArcGrp;
extern CArc* g_pArcScr;
extern CArc* g_pArcBgm;
extern CArc* g_pArcSe;
extern std::atomic<CArc*> g_pArcCv;
