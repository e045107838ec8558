/*
 * Checks on strings alone, without touching a file, that a path is split into its parts and put
 * together again by the setters.
 */
#include "app/core/path_name.h"

#include <gtest/gtest.h>

TEST(PathName, SplitsIntoDriveFolderNameAndExtension) {
  struct Case {
    const char* path;
    const char *drive, *folder, *name, *ext;
  } cases[] = {
      {"C:\\game\\save\\file01.dat", "C:", "\\game\\save\\", "file01", ".dat"},
      {"/home/p/game/qor", "", "/home/p/game/", "qor", ""},
      {"file.tar.gz", "", "", "file.tar", ".gz"},
      {"dir\\", "", "dir\\", "", ""},
  };
  // The extension starts at the last dot, so "file.tar.gz" gives "file.tar" and ".gz". The folder
  // runs up to and including the last separator of either kind, which leaves "dir\" without a
  // name.
  for (const auto& c : cases) {
    CPathName p;
    p.SetPath(c.path);
    EXPECT_EQ(p.Drive(), c.drive) << c.path;
    EXPECT_EQ(p.Folder(), c.folder) << c.path;
    EXPECT_EQ(p.Name(), c.name) << c.path;
    EXPECT_EQ(p.Ext(), c.ext) << c.path;
  }
}

TEST(PathName, ComposesExtensionsFileNamesAndFolders) {
  for (const char* ext : {"bmp", ".bmp"}) {
    CPathName p;
    p.SetPath("C:\\game\\shot.png");
    ASSERT_EQ(p.SetExtension(ext), 1);
    EXPECT_EQ(p.Full(), "C:\\game\\shot.bmp");
  }
  CPathName p;
  p.SetPath("C:\\game\\qor.exe");
  EXPECT_EQ(p.GetFolder(), "C:\\game\\");
  EXPECT_EQ(p.GetFileName(), "qor.exe");
  // Each call builds on the folder left by the one before.
  ASSERT_EQ(p.AppendFolder("save"), 1);
  ASSERT_EQ(p.AppendFolder("bmp"), 1);
  ASSERT_EQ(p.SetFileName("a01.bmp"), 1);
  EXPECT_EQ(p.Full(), "C:\\game\\save\\bmp\\a01.bmp");
}

TEST(PathName, AnOverlongResultKeepsTheOldPath) {
  CPathName p;
  p.SetPath("C:\\game\\qor.exe");
  // The new part alone is already kMaxPath long, so the joined path must exceed it. Both the full
  // path and its parts have to stay as they were.
  EXPECT_EQ(p.AppendFolder(std::string(CPathName::kMaxPath, 'x')), 0);
  EXPECT_EQ(p.Full(), "C:\\game\\qor.exe");
  EXPECT_EQ(p.Folder(), "\\game\\");
}
