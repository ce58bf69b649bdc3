#pragma once

// A library held open by another process, for tests of the one-writer lock: a child process
// opens it, does its work on it (an edit and a save, say) and keeps it open until the object is
// destroyed.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "db/error.h"
#include "db/library.h"

namespace libtest {

class OtherProcessLibrary {
 public:
  // Returns once the child holds the library open and has done its work (Opened() tells whether
  // both went without an Error).
  explicit OtherProcessLibrary(const std::string& directory, const std::function<void(Library&)>& work = {})
      : OtherProcessLibrary([directory, work] {
          // Never destroyed: the child ends with _exit, and the kernel releases the lock then.
          Library* library = new Library(directory, false);
          library->Open();
          if (work) work(*library);
        }) {}
  // The child runs take, which leaves a library open there in its own way (an import, say);
  // Opened() tells whether it returned without an Error.
  explicit OtherProcessLibrary(const std::function<void()>& take) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      char opened = 0;
      try {
        take();
        opened = 1;
      } catch (const Error&) {
      }
      char ignored;
      if (::write(ready[1], &opened, 1) == 1) (void)!::read(release[0], &ignored, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char opened = 0;
    opened_ = ::read(ready[0], &opened, 1) == 1 && opened == 1;
    ::close(ready[0]);
  }
  ~OtherProcessLibrary() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  OtherProcessLibrary(const OtherProcessLibrary&) = delete;
  OtherProcessLibrary& operator=(const OtherProcessLibrary&) = delete;

  bool Opened() const { return opened_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool opened_ = false;
};

// Runs body in a child process that cannot write into directory and gives what body returned.
// The directory is made read-only for the time of the run; a child of root also gives up the
// capability to override permission bits, so that they hold for it too.
inline std::string InProcessThatCannotWrite(const std::string& directory, const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  ::chmod(directory.c_str(), 0555);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    if (::syscall(SYS_capget, &header, caps) == 0) {
      caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
      caps[0].permitted &= ~(1u << CAP_DAC_OVERRIDE);
      if (::syscall(SYS_capset, &header, caps) != 0) ::_exit(1);
    }
    const std::string result = body();
    (void)!::write(out[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, size_t(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  ::chmod(directory.c_str(), 0755);
  return result;
}

}  // namespace libtest
