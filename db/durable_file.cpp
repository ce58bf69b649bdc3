/*
 * Carries out the sync, rename and remove steps with POSIX and C calls. Sync and rename first ask
 * the fault seam, so a test can fail them. Each step reports its event only after it has
 * succeeded.
 */
#include "db/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/disk_events.h"
#include "db/error.h"
#include "db/log.h"

namespace {

// Opens path read-only (a directory too) and syncs it: data only for a file, whose size is
// synced with it, everything for a directory.
bool Synced(const std::string& path, bool directory) {
  if (InjectedDiskFault()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  // fdatasync is enough for a file because it also flushes the size needed to read the data back.
  // A directory needs fsync to flush its entries.
  bool synced = (directory ? ::fsync(fd) : ::fdatasync(fd)) == 0;
  // The descriptor is closed even when the sync failed, and a failed close also counts as failure.
  return ::close(fd) == 0 && synced;
}

}  // namespace

void SyncFile(const std::string& path, const char* tag) {
  if (!Synced(path, false)) ThrowSystemError(tag, "Cannot write file " + path);
  NoteFileEvent(DiskEvent::Kind::kSync, path);
}

void SyncDirectory(const std::string& directory, const char* tag) {
  if (!Synced(directory, true)) ThrowSystemError(tag, "Cannot write file " + directory);
  NoteFileEvent(DiskEvent::Kind::kSyncDirectory, directory);
}

void RenameFile(const std::string& from, const std::string& to, const char* tag) {
  if (InjectedDiskFault() || std::rename(from.c_str(), to.c_str()) != 0) {
    // errno is saved first because building the message may change it.
    const int reason = errno;
    LogSystemReason("Cannot rename " + from + " to " + to, reason);
    throw Error(tag, "Cannot write file " + to);
  }
  NoteFileEvent(DiskEvent::Kind::kRename, from, to);
}

void RemoveFile(const std::string& path) {
  // Only a successful unlink is reported, so a missing file gives no event.
  if (::unlink(path.c_str()) == 0) NoteFileEvent(DiskEvent::Kind::kRemove, path);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/a" gives "/", and "lib/db1" gives "lib".
  return slash == 0 ? "/" : path.substr(0, slash);
}
