#pragma once

#include <string>

// A file written under a temporary name beside its target and put in place only once complete:
// synced to the disk, renamed over the target, and the directory synced (durable_file.h). An
// output that fails, a process that is killed or a power cut never leaves a partial file under
// the target's name. The temporary name is the program's own: "<target>.korvane-<6 letters or
// digits>.tmp", created anew for each output and never a file that existed, so that a user's
// file is never written over or removed, and a file left by a killed run says whose it is and
// what it was meant to become. The temporary file is removed unless committed. A target that
// exists and is not a regular file (a device, a pipe) is written directly.
class StagedOutput {
 public:
  StagedOutput() = default;
  ~StagedOutput() { Discard(); }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Starts an output to target (discarding one still pending); gives the path to write to, an
  // empty file of mode 0666 less the umask, as a file created in place would get. When no
  // temporary file can be created it throws Error(tag, "Cannot open file <target>!") and logs
  // the system's reason.
  const std::string& Begin(const std::string& target, const char* tag);
  // Puts the written file in place; nothing to do when nothing is pending (already committed,
  // or never begun). A failure throws Error(tag, "Cannot write file ...") and removes the
  // temporary file; the target is then as it was, unless only the final directory sync failed.
  void Commit(const char* tag);
  // Removes the temporary file of a pending output.
  void Discard();
  const std::string& Target() const { return target_; }

 private:
  std::string target_;
  std::string temp_;
  bool pending_ = false;
};
