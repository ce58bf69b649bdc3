/*
 * Holds the process-wide recorder and fault countdown behind the disk-event seam. Notes are
 * dropped when no recorder is installed.
 */
#include "db/disk_events.h"

#include <cerrno>
#include <utility>

namespace {
DiskEventRecorder gRecorder;
// 0 is off, otherwise the number of operations still to pass.
int64_t gFaultCountdown = 0;
bool gFaultFired = false;
}  // namespace

void RecordDiskEvents(DiskEventRecorder recorder) { gRecorder = std::move(recorder); }

bool DiskEventsRecorded() { return bool(gRecorder); }

void NoteDiskEvent(const DiskEvent& event) {
  if (gRecorder) gRecorder(event);
}

void NoteFileEvent(DiskEvent::Kind kind, const std::string& path, const std::string& target) {
  if (!gRecorder) return;
  DiskEvent event;
  event.kind = kind;
  event.path = path;
  event.target = target;
  gRecorder(event);
}

void FailDiskOperationAt(int64_t k) {
  // A negative k is clamped to 0, which turns injection off, and a new countdown clears the fired
  // flag.
  gFaultCountdown = k > 0 ? k : 0;
  gFaultFired = false;
}

bool InjectedDiskFault() {
  // With k = 2, the first call drops the count from 2 to 1 and passes, and the second drops it to
  // 0 and fails. The count then stays 0, so later calls pass.
  if (gFaultCountdown == 0 || --gFaultCountdown > 0) return false;
  gFaultFired = true;
  errno = ENOSPC;
  return true;
}

bool InjectedDiskFaultFired() { return gFaultFired; }
