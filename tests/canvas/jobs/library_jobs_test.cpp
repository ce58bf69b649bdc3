#include "canvas/jobs/library_jobs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/error.h"
#include "db/library.h"
#include "tests/canvas/jobs/chip_gds.h"
#include "tests/db/library_test_util.h"
#include "tests/db/other_process_library.h"

namespace {

namespace fs = std::filesystem;

using jobstest::WriteChip;

// "TAG: message" of the Error that an import of path into directory throws; "" when it succeeds.
std::string ImportRefusal(const std::string& path, const std::string& directory) {
  Library library(directory, false);
  try {
    ImportLayout(LayoutFormat::kGds, path, library);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

std::string ImportedDump(const std::string& directory) {
  Library library(directory, false);
  library.Open();
  return libtest::DumpLibrary(library);
}

// An import into the folder in which another process has just made a library, and holds it, is
// refused before it writes a byte; once that process has let go it is refused as well, since
// the folder holds a library. The first library stays whole.
TEST(LibraryJobs, SecondImportIntoOneFolderIsRefusedAndLeavesTheFirstWhole) {
  libtest::TempDir dir;
  const std::string chip = WriteChip(dir);
  const std::string other = dir.File("other.gds");
  GdsBuilder()
      .LibraryHeader()
      .BeginStructure("OTHER")
      .Boundary(3, 0, {{0, 0}, {70, 0}, {70, 70}, {0, 0}})
      .EndStructure()
      .EndLibrary()
      .WriteTo(other);
  ASSERT_EQ(ImportRefusal(chip, dir.File("alone.db")), "");
  const std::string expected = ImportedDump(dir.File("alone.db"));
  const std::string shared = dir.File("new/chip.db");
  {
    // The child's library is never destroyed: it holds the lock until the child ends.
    libtest::OtherProcessLibrary first([&] {
      (void)!std::freopen("/dev/null", "w", stdout);
      ImportLayout(LayoutFormat::kGds, chip, *new Library(shared, false));
    });
    ASSERT_TRUE(first.Opened());
    EXPECT_EQ(ImportRefusal(other, shared), "LIBLOCK: Library " + shared + " is in use by another Korvane");
  }
  EXPECT_EQ(ImportRefusal(other, shared), "LIBOUT: " + HoldsLibraryRefusal(shared));
  EXPECT_EQ(ImportedDump(shared), expected);
}

TEST(LibraryJobs, FailedImportRemovesOnlyTheEmptyDirectoryItCreated) {
  libtest::TempDir dir;
  const std::string broken = dir.File("broken.gds");
  std::ofstream(broken) << "not a stream";
  // A stream cut inside its last record fails once its cells are written.
  const std::string cut = WriteChip(dir);
  fs::resize_file(cut, fs::file_size(cut) - 3);
  for (const std::string& file : {broken, cut}) {
    const std::string fresh = dir.File("fresh.db");
    Library first(fresh, false);
    EXPECT_THROW(ImportLayout(LayoutFormat::kGds, file, first), Error) << file;
    EXPECT_FALSE(fs::exists(fresh)) << file;
  }

  // A file that does not open creates nothing, not even the directory's parents.
  for (LayoutFormat format : {LayoutFormat::kGds, LayoutFormat::kOasis}) {
    Library missing(dir.File("new/chip.db"), false);
    EXPECT_THROW(ImportLayout(format, dir.File("missing.gds"), missing), Error);
    EXPECT_FALSE(fs::exists(dir.File("new")));
  }

  // A directory the user named and that existed before stays with what it held, without the
  // files the import wrote.
  const std::string existing = dir.File("existing.db");
  fs::create_directories(existing);
  std::ofstream(existing + "/notes.txt") << "the user's";
  Library second(existing, false);
  EXPECT_THROW(ImportLayout(LayoutFormat::kOasis, broken, second), Error);
  Library third(existing, false);
  EXPECT_THROW(ImportLayout(LayoutFormat::kGds, cut, third), Error);
  EXPECT_TRUE(fs::exists(existing + "/notes.txt"));
  EXPECT_FALSE(fs::exists(existing + "/db1"));
}

}  // namespace
