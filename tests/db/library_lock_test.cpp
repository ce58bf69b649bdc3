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

// Loads every cell of the library and adds a square inside the box of "leaf", as an edit does.
void EditLeaf(Library& lib) {
  libtest::DumpLibrary(lib);
  Cell& leaf = *lib.cells[size_t(lib.FindIndex("leaf"))];
  const Box before = leaf.box;
  libtest::AddShape(leaf, MakeLayerKey(7, 0), {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{60, 60}}, true);
  lib.NoteCellEdited(leaf, before);
}

// The sample library, opened here and edited in memory.
class EditedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    libtest::SaveSampleLibrary(dir_.Path());
    lib_.Open();
    EditLeaf(lib_);
  }
  void ExpectSaveRefused() {
    try {
      lib_.Save();
      ADD_FAILURE() << "saved into a directory that is no longer the library's";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), "Library " + dir_.Path() + " was moved, replaced or unlocked while open: not saved");
    }
  }

  TempDir dir_;
  Library lib_{dir_.Path(), false};
};

// The library's directory is moved away and another library, which another process has open,
// takes its place: the save writes into neither, and the edit stays in memory.
TEST_F(EditedLibrary, ASaveIntoAMovedAndReplacedDirectoryIsRefused) {
  TempDir elsewhere;
  const std::string moved = elsewhere.File("moved");
  std::filesystem::rename(dir_.Path(), moved);
  std::filesystem::create_directories(dir_.Path());
  {
    Library other(dir_.Path(), false);
    libtest::BuildGoldenLibrary(other);
    other.Save();
  }
  const auto movedFiles = Files(moved), otherFiles = Files(dir_.Path());
  libtest::OtherProcessLibrary holder(dir_.Path());
  ASSERT_TRUE(holder.Opened());
  ExpectSaveRefused();
  EXPECT_EQ(Files(moved), movedFiles);
  EXPECT_EQ(Files(dir_.Path()), otherFiles);
  EXPECT_TRUE(lib_.HasUnsavedChanges());
}

// "lock" is removed while the library is open here; another process opens it, saves an edit and
// keeps it open. The save here is refused, and the other's save stays.
TEST_F(EditedLibrary, ASecondWriterLetInByADeletedLockKeepsItsSave) {
  std::filesystem::remove(dir_.File("lock"));
  libtest::OtherProcessLibrary other(dir_.Path(), [](Library& theirs) {
    EditLeaf(theirs);
    theirs.Save();
  });
  ASSERT_TRUE(other.Opened());
  const auto saved = Files(dir_.Path());
  ExpectSaveRefused();
  EXPECT_EQ(Files(dir_.Path()), saved);
}

// A "lock" removed while nobody else opened the library is taken again by the next save, which
// then keeps other processes out as before.
TEST_F(EditedLibrary, ADeletedLockIsTakenAgainWhenNobodyElseHoldsIt) {
  std::filesystem::remove(dir_.File("lock"));
  lib_.Save();
  libtest::OtherProcessLibrary other(dir_.Path());
  EXPECT_FALSE(other.Opened());
}

}  // namespace
