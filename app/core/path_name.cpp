/*
 * Splits a path into its parts and composes it again. SetPath stores the text and splits it; the
 * setters change their parts and call Join, which rebuilds the full path. Getters and setters
 * split the full path again first when the part they test is empty.
 */
#include "app/core/path_name.h"

#include "platform/name_chars.h"

namespace {
// A name ends in a separator only when its last character is one byte.
bool ends_with_sep(const std::string& s) {
  return !s.empty() && plat::last_name_separator(s) == s.size() - 1;
}
}

CPathName::CPathName() { m_szFull.reserve(260); }

void CPathName::SetPath(const std::string& text) {
  m_szFull = text;
  Split();
}

void CPathName::Split() {
  const std::string& p = m_szFull;
  size_t pos = 0;
  m_szDrive.clear();
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    m_szDrive = p.substr(0, 2);
    pos = 2;
  }
  size_t last_sep = plat::last_name_separator(std::string_view(p).substr(pos));
  if (last_sep != std::string::npos) last_sep += pos;
  size_t name_start = pos;
  if (last_sep != std::string::npos) {
    m_szFolder = p.substr(pos, last_sep + 1 - pos);
    name_start = last_sep + 1;
  } else {
    m_szFolder.clear();
  }
  std::string rest = p.substr(name_start);
  // The last dot decides: a.tar.gz gives a.tar and .gz, while .cfg gives an empty name.
  size_t dot = rest.find_last_of('.');
  if (dot == std::string::npos) {
    m_szName = rest;
    m_szExt.clear();
  } else {
    m_szName = rest.substr(0, dot);
    m_szExt = rest.substr(dot);
  }
}

int CPathName::Join() {
  std::string composed = m_szDrive + m_szFolder + m_szName + m_szExt;
  if (composed.size() > kMaxPath) {
    // m_szFull still holds the previous path, so splitting it undoes the caller's change to the
    // parts.
    Split();
    return 0;
  }
  m_szFull = composed;
  m_szScratch = composed;
  return 1;
}

std::string CPathName::GetFolder() {
  if (m_szDrive.empty()) Split();
  m_szScratch = m_szDrive + m_szFolder;
  return m_szScratch;
}

std::string CPathName::GetFileName() {
  if (m_szName.empty()) Split();
  m_szScratch = m_szName + m_szExt;
  return m_szScratch;
}

int CPathName::SetFileName(const std::string& file) {
  if (m_szName.empty()) Split();
  size_t dot = file.find_last_of('.');
  if (dot == std::string::npos) {
    m_szName = file;
    m_szExt.clear();
  } else {
    m_szName = file.substr(0, dot);
    m_szExt = file.substr(dot);
  }
  if (!m_szExt.empty() && m_szExt[0] != '.') m_szExt = "." + m_szExt;
  return Join();
}

int CPathName::SetExtension(const std::string& ext) {
  if (m_szExt.empty()) Split();
  m_szExt = ext;
  // Both bmp and .bmp end up as .bmp; an empty text removes the extension.
  if (!m_szExt.empty() && m_szExt[0] != '.') m_szExt = "." + m_szExt;
  return Join();
}

int CPathName::AppendFolder(const std::string& name) {
  if (m_szFolder.empty()) Split();
  // An empty folder gets no separator in front: C:a.txt with save appended becomes C:save\a.txt.
  if (!m_szFolder.empty() && !ends_with_sep(m_szFolder)) m_szFolder += '\\';
  m_szFolder += name;
  if (!name.empty() && !ends_with_sep(name)) m_szFolder += '\\';
  return Join();
}
