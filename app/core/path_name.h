// A program path split into drive, folder, name and extension, and composed back.
// Engine paths use '\' between components; a path with '/' (a host path) splits on '/' too.
#pragma once
#include <string>

class CPathName {
 public:
  // Paths longer than this are refused by Join (the old path stays in force).
  static constexpr size_t kMaxPath = 4096;

  CPathName();
  void SetPath(const std::string& text);
  void Split();
  int Join();  // 1 composed, 0 too long
  std::string GetFolder();    // drive + folder, ends with a separator
  std::string GetFileName();  // name + extension
  int SetFileName(const std::string& file);
  int SetExtension(const std::string& ext);
  int AppendFolder(const std::string& name);

  const std::string& Full() const { return m_szFull; }
  const std::string& Drive() const { return m_szDrive; }
  const std::string& Folder() const { return m_szFolder; }
  const std::string& Name() const { return m_szName; }
  const std::string& Ext() const { return m_szExt; }

 private:
  std::string m_szFull, m_szDrive, m_szFolder, m_szName, m_szExt, m_szScratch;
};
