#include "db/library_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>

#include "db/error.h"

namespace {

// A directory's identity as a key of the table.
using DirectoryKey = std::pair<uint64_t, uint64_t>;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

struct HeldLock {
  // A child made by fork inherits this table but not the right to write: it counts as another
  // process.
  pid_t owner;
  std::weak_ptr<LibraryLock> lock;
};

std::map<DirectoryKey, HeldLock>& HeldLocks() {
  static std::map<DirectoryKey, HeldLock> held;
  return held;
}

}  // namespace

std::optional<DirectoryIdentity> IdentityOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return DirectoryIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

std::shared_ptr<LibraryLock> LibraryLock::Acquire(const std::string& directory) {
  const std::optional<DirectoryIdentity> identity = IdentityOf(directory);
  if (!identity) return std::shared_ptr<LibraryLock>(new LibraryLock(-1));
  const DirectoryKey key(identity->device, identity->inode);
  auto held = HeldLocks().find(key);
  if (held != HeldLocks().end() && held->second.owner == getpid()) {
    if (std::shared_ptr<LibraryLock> shared = held->second.lock.lock()) return shared;
  }
  const std::string path = directory + "/lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::shared_ptr<LibraryLock>(new LibraryLock(-1));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    if (taken) throw Error(kTagLibLock, "Library " + directory + " is in use by another Korvane");
    // A file system without locks.
    return std::shared_ptr<LibraryLock>(new LibraryLock(-1));
  }
  std::shared_ptr<LibraryLock> lock(new LibraryLock(fd));
  HeldLocks()[key] = HeldLock{getpid(), lock};
  return lock;
}

bool LibraryLock::Confirm(const std::string& directory) {
  if (fd_ < 0) return true;
  const std::string path = directory + "/lock";
  struct stat held, found;
  if (fstat(fd_, &held) != 0) return false;
  if (stat(path.c_str(), &found) == 0) return SameFile(held, found);
  if (errno != ENOENT) return false;
  // Made here, never opened: whoever locks it first is the one writer.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  ::close(fd_);
  fd_ = fd;
  return true;
}

LibraryLock::~LibraryLock() {
  // Closing the last descriptor of the lock file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}
