/*
 * Formats each log line into one shared fixed buffer and sends it to the optional stream and to
 * standard output, flushing both; the error helpers log the system's reason before throwing.
 */
#include "db/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "db/error.h"

namespace {
std::ostream* gLogStream = nullptr;
char gLogBuffer[1024];
}  // namespace

void SetLogStream(std::ostream* stream) { gLogStream = stream; }

void LogMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gLogBuffer, sizeof gLogBuffer, format, args);
  va_end(args);
  if (gLogStream) {
    *gLogStream << gLogBuffer;
    gLogStream->flush();
  }
  std::fputs(gLogBuffer, stdout);
  std::fflush(stdout);
}

void LogError(const Error& error) { LogMessage("%s", ErrorLine(error).c_str()); }

void ThrowSystemError(const char* tag, const std::string& message) {
  // Read first: the logging below makes library calls that may change errno.
  const int reason = errno;
  if (reason != 0) LogSystemReason(message, reason);
  throw Error(tag, message);
}

void LogSystemReason(const std::string& failure, int error) {
  LogMessage("%s: %s\n", failure.c_str(), std::strerror(error));
}

std::string LogTimeStamp() {
  std::time_t now = std::time(nullptr);
  char text[64] = "";
  // A failed conversion still yields a line end.
  if (!ctime_r(&now, text)) return "\n";
  return text;
}
