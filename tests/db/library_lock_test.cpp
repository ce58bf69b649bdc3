#include "db/library_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "db/error.h"
#include "db/library.h"
#include "tests/db/library_test_util.h"
#include "tests/db/other_process_library.h"

namespace {

using libtest::TempDir;

std::map<std::string, libtest::Bytes> Files(const std::string& dir) {
  std::map<std::string, libtest::Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    files[entry.path().filename().string()] = libtest::ReadBytes(entry.path().string());
  }
  return files;
}

// Loads every cell of the library and adds a square inside the box of "leaf", as an edit does.
void EditLeaf(Library& lib) {
  libtest::DumpLibrary(lib);
  Cell& leaf = *lib.cells[size_t(lib.FindIndex("leaf"))];
  const Box before = leaf.box;
  libtest::AddShape(leaf, MakeLayerKey(7, 0), {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{60, 60}}, true);
  lib.NoteCellEdited(leaf, before);
}

std::string Refusal(const std::string& dir) {
  return "Library " + dir + " was moved, replaced or unlocked while open: not saved";
}

// While another process has a library open, opening it here is refused before anything is read
// or written, and so is saving into it; once that process has let go, it opens.
TEST(LibraryLock, SecondProcessIsRefusedAndTheLibraryStaysIntact) {
  TempDir dir;
  libtest::SaveSampleLibrary(dir.Path());
  const auto before = Files(dir.Path());
  {
    libtest::OtherProcessLibrary other(dir.Path());
    ASSERT_TRUE(other.Opened());
    Library refused(dir.Path(), false);
    try {
      refused.Open();
      ADD_FAILURE() << "opened a library that another process holds";
    } catch (const Error& e) {
      EXPECT_STREQ(e.Tag(), "LIBLOCK");
      EXPECT_EQ(e.Message(), "Library " + dir.Path() + " is in use by another Korvane");
    }
    Library writer(dir.Path(), false);
    libtest::BuildSampleLibrary(writer);
    EXPECT_THROW(writer.Save(), Error);
    EXPECT_EQ(Files(dir.Path()), before);
  }
  Library reopened(dir.Path(), false);
  EXPECT_NO_THROW(reopened.Open());
  // Within one process a second library on the directory shares the lock.
  Library again(dir.Path() + "/", false);
  EXPECT_NO_THROW(again.Open());
}

// The library's directory is moved away and another library, which another process has open,
// takes its place: the save writes into neither, and the edit stays in memory.
TEST(LibraryLock, ASaveIntoAMovedAndReplacedDirectoryIsRefused) {
  TempDir dir;
  const std::string moved = dir.Path() + ".moved";
  libtest::SaveSampleLibrary(dir.Path());
  Library lib(dir.Path(), false);
  lib.Open();
  EditLeaf(lib);
  std::filesystem::rename(dir.Path(), moved);
  std::filesystem::create_directories(dir.Path());
  {
    Library other(dir.Path(), false);
    libtest::BuildGoldenLibrary(other);
    other.Save();
  }
  const auto movedFiles = Files(moved), otherFiles = Files(dir.Path());
  libtest::OtherProcessLibrary holder(dir.Path());
  ASSERT_TRUE(holder.Opened());
  try {
    lib.Save();
    ADD_FAILURE() << "saved into another library";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message(), Refusal(dir.Path()));
  }
  EXPECT_EQ(Files(moved), movedFiles);
  EXPECT_EQ(Files(dir.Path()), otherFiles);
  EXPECT_TRUE(lib.HasUnsavedChanges());
  std::filesystem::remove_all(moved);
}

// "lock" is removed while the library is open here; another process opens it, saves an edit and
// keeps it open. The save here is refused, and the other's save stays.
TEST(LibraryLock, ASecondWriterLetInByADeletedLockKeepsItsSave) {
  TempDir dir;
  libtest::SaveSampleLibrary(dir.Path());
  Library lib(dir.Path(), false);
  lib.Open();
  EditLeaf(lib);
  std::filesystem::remove(dir.File("lock"));
  libtest::OtherProcessLibrary other(dir.Path(), [](Library& theirs) {
    EditLeaf(theirs);
    theirs.Save();
  });
  ASSERT_TRUE(other.Opened());
  const auto saved = Files(dir.Path());
  try {
    lib.Save();
    ADD_FAILURE() << "overwrote the other process's save";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message(), Refusal(dir.Path()));
  }
  EXPECT_EQ(Files(dir.Path()), saved);
}

// A "lock" removed while nobody else opened the library is taken again by the next save, which
// then keeps other processes out as before.
TEST(LibraryLock, ADeletedLockIsTakenAgainWhenNobodyElseHoldsIt) {
  TempDir dir;
  libtest::SaveSampleLibrary(dir.Path());
  Library lib(dir.Path(), false);
  lib.Open();
  EditLeaf(lib);
  std::filesystem::remove(dir.File("lock"));
  lib.Save();
  EXPECT_FALSE(lib.HasUnsavedChanges());
  libtest::OtherProcessLibrary other(dir.Path());
  EXPECT_FALSE(other.Opened());
}

}  // namespace
