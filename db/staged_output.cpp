#include "db/staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "db/disk_events.h"
#include "db/durable_file.h"
#include "db/error.h"
#include "db/log.h"

namespace {

// The longest file name that the usual file systems take.
constexpr size_t kNameMax = 255;
constexpr const char* kMark = ".korvane-";
constexpr const char* kSuffix = ".tmp";
constexpr size_t kRandomLetters = 6;
// Names already taken are passed over; this many in a row means something else is wrong.
constexpr int kAttempts = 100;

std::string RandomLetters() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (size_t i = 0; i < kRandomLetters; ++i) letters += kLetters[pick(generator)];
  return letters;
}

// "<target>.korvane-<letters>.tmp", with the target's file name cut short where the whole name
// would be too long for the file system.
std::string TemporaryName(const std::string& target, const std::string& letters) {
  const size_t slash = target.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t added = std::strlen(kMark) + letters.size() + std::strlen(kSuffix);
  const size_t nameLength = std::min(target.size() - nameStart, kNameMax - added);
  return target.substr(0, nameStart + nameLength) + kMark + letters + kSuffix;
}

// Creates an empty file of a new name beside target and gives its name. Created exclusively
// with the mode a file created in place gets (0666 less the umask).
std::string CreateTemporaryFile(const std::string& target, const char* tag) {
  std::string temp;
  int error = EEXIST;
  for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
    temp = TemporaryName(target, RandomLetters());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
      continue;
    }
    if (::close(fd) == 0) {
      NoteFileEvent(DiskEvent::Kind::kOpen, temp);
      return temp;
    }
    error = errno;
    ::unlink(temp.c_str());
  }
  LogSystemReason("Cannot create " + temp, error);
  throw Error(tag, "Cannot open file " + target + "!");
}

}  // namespace

const std::string& StagedOutput::Begin(const std::string& target, const char* tag) {
  Discard();
  target_ = target;
  // A device or a pipe is written as it stands: it cannot be replaced by a file.
  struct stat info;
  if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return target_;
  temp_ = CreateTemporaryFile(target, tag);
  pending_ = true;
  return temp_;
}

void StagedOutput::Commit(const char* tag) {
  if (!pending_) return;
  try {
    SyncFile(temp_, tag);
    RenameFile(temp_, target_, tag);
  } catch (...) {
    Discard();
    throw;
  }
  pending_ = false;
  SyncDirectory(DirectoryOf(target_), tag);
}

void StagedOutput::Discard() {
  if (!pending_) return;
  RemoveFile(temp_);
  pending_ = false;
}
