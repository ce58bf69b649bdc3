#include "canvas/jobs/library_jobs.h"

#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "db/durable_file.h"
#include "db/error.h"
#include "db/library.h"
#include "db/library_lock.h"
#include "formats/gds_in.h"
#include "formats/oasis_in.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const char* suffix) {
  std::string tail(suffix);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Creates directory when missing; true when it was created here. Of two processes that create
// it at once, one only is told that it did.
bool CreateLibraryDirectory(const std::string& directory) {
  std::error_code failure;
  bool created = fs::create_directories(directory, failure);
  if (failure) throw Error(kTagLibOut, "Cannot create directory " + directory);
  return created;
}

std::set<std::string> EntryNames(const std::string& directory) {
  std::set<std::string> names;
  std::error_code failure;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, failure)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Takes back what a failed import wrote: the files that appeared in the directory while the
// import held its lock, and, when the import created the directory, its lock file and the
// directory itself once empty. A lock file that the directory had before, or that the import
// made in a directory it did not create, stays: another process may be opening it this moment,
// and would lock a file that no longer has a name.
void RemoveImportedFiles(const std::string& directory, const std::set<std::string>& before, bool created) {
  for (const std::string& name : EntryNames(directory)) {
    if (before.count(name) == 0) RemoveFile(directory + "/" + name);
  }
  if (!created) return;
  RemoveFile(directory + "/lock");
  std::error_code ignored;
  fs::remove(directory, ignored);
}

}  // namespace

std::string HoldsLibraryRefusal(const std::string& directory) {
  return "Directory " + directory + " already holds a library, use Load";
}

void ImportLayout(LayoutFormat format, const std::string& path, Library& library) {
  // The input opens first: a file that cannot be read leaves no directory behind.
  std::unique_ptr<GdsIn> gds;
  OasisIn oasis;
  if (format == LayoutFormat::kGds) {
    gds = std::make_unique<GdsIn>(path.c_str(), EndsWith(path, ".gz"));
  } else {
    oasis.Open(path);
  }
  const std::string& directory = library.directory;
  const bool created = CreateLibraryDirectory(directory);
  // Taken before anything is written and held to the end (the library shares it once it
  // writes its index), so that of two imports into one folder the second is refused here.
  // Whoever held the lock before may have finished a library in the folder meanwhile.
  const std::shared_ptr<LibraryLock> lock = LibraryLock::Acquire(directory);
  if (Library::DirectoryHoldsLibrary(directory)) throw Error(kTagLibOut, HoldsLibraryRefusal(directory));
  const std::set<std::string> before = EntryNames(directory);
  try {
    library.currentFileId = uint16_t(library.currentFileId + 1);
    if (gds) {
      gds->ReadLibrary(library);
    } else {
      oasis.ReadLibrary(library);
    }
  } catch (...) {
    // Left behind, what the import wrote would make the next attempt ask about the directory.
    RemoveImportedFiles(directory, before, created);
    throw;
  }
}
