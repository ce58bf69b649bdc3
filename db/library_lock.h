#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A directory by its device and inode: two spellings of one path meet, and a directory put in
// the place of another is told apart from it.
struct DirectoryIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const DirectoryIdentity& other) const { return device == other.device && inode == other.inode; }
  bool operator!=(const DirectoryIdentity& other) const { return !(*this == other); }
};

// The identity of what path names now; none when nothing is there.
std::optional<DirectoryIdentity> IdentityOf(const std::string& path);

// The advisory lock that makes a process the one writer of a library directory: an exclusive
// flock on the file "lock" inside it, which the kernel releases when the process ends, however
// it ends, so that a crash leaves nothing stale. Within one process every library on the same
// directory shares the one lock (a process's windows on one library share one Library; tests
// and tools may open a second for reading).
class LibraryLock {
 public:
  // The lock of directory for this process, taken when no library of the process holds it yet.
  // Throws Error(kTagLibLock, "Library <directory> is in use by another Korvane") when another
  // process holds it. A directory that cannot take the lock file (missing, read-only, on a
  // file system without locks) is not locked.
  static std::shared_ptr<LibraryLock> Acquire(const std::string& directory);

  ~LibraryLock();
  // False for a directory that could not take the lock.
  bool Held() const { return fd_ >= 0; }
  // True when the "lock" file in directory is the file whose lock this object holds (or it
  // holds none). A "lock" that was removed is made anew and locked: no other process can have
  // opened the library since without making one. False, with nothing changed, when another file
  // stands there or another process made and locked a new one first.
  bool Confirm(const std::string& directory);
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;

 private:
  explicit LibraryLock(int fd) : fd_(fd) {}

  // The lock file's descriptor; -1 for a directory that could not be locked.
  int fd_;
};
