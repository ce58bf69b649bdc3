#include "canvas/jobs/library_jobs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/error.h"
#include "db/library.h"
#include "tests/canvas/jobs/chip_gds.h"
#include "tests/db/library_test_util.h"

namespace {

namespace fs = std::filesystem;

using jobstest::WriteChip;

// Imports path into directory in a child process, which keeps the library open until the object
// is destroyed, as the window of another Korvane would.
class ImportingProcess {
 public:
  ImportingProcess(const std::string& path, const std::string& directory) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      (void)!std::freopen("/dev/null", "w", stdout);
      char imported = 0;
      try {
        // Never destroyed: the child ends with _exit, and the kernel releases the lock then.
        Library* library = new Library(directory, false);
        ImportLayout(LayoutFormat::kGds, path, *library);
        imported = 1;
      } catch (const Error&) {
      }
      char ignored;
      if (::write(ready[1], &imported, 1) == 1) (void)!::read(release[0], &ignored, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char imported = 0;
    imported_ = ::read(ready[0], &imported, 1) == 1 && imported == 1;
    ::close(ready[0]);
  }
  ~ImportingProcess() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  ImportingProcess(const ImportingProcess&) = delete;
  ImportingProcess& operator=(const ImportingProcess&) = delete;

  bool Imported() const { return imported_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool imported_ = false;
};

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
    ImportingProcess first(chip, shared);
    ASSERT_TRUE(first.Imported());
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
