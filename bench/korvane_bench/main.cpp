// korvane-bench: the benchmark harness. Runs one subcommand; see `korvane-bench` without
// arguments for the list.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/korvane_bench/command.h"
#include "db/cell.h"
#include "db/error.h"
#include "db/library.h"
#include "db/memory_reuse.h"

namespace {
// A function-local static exists on first use, so registrars in other files can add to it whatever
// order their static initialization runs in.
std::vector<BenchCommand>& Commands() {
  static std::vector<BenchCommand> commands;
  return commands;
}
}  // namespace

void RegisterBenchCommand(const BenchCommand& command) { Commands().push_back(command); }

// An existing directory makes this throw rather than import into old contents. Otherwise the
// directory is created with its parents, and the input's size is returned.
long long PrepareImport(const std::string& file, const std::string& libDir) {
  if (std::filesystem::exists(libDir)) throw Error(kTagBench, "Library directory exists: " + libDir);
  std::filesystem::create_directories(libDir);
  return FileBytes(file);
}

long long FileBytes(const std::string& file) {
  std::error_code ec;
  // The error-code overload turns a missing or unreadable file into size 0 instead of an
  // exception.
  auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<long long>(size);
}

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // VmHWM is the process's peak resident size in kB. 0 means the line was not found.
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

std::map<std::string, uint32_t> CellIdsByName(const Library& lib) {
  std::map<std::string, uint32_t> byName;
  for (uint32_t id = 0; id < lib.cells.size(); ++id) {
    // Empty slots are skipped. When two cells share a name, emplace keeps the lower id.
    if (lib.cells[id]) byName.emplace(lib.cells[id]->Name(), id);
  }
  return byName;
}

int main(int argc, char** argv) {
  // As the application does, so that imports are timed as they run there.
  KeepFreedMemoryForReuse();
  if (argc >= 2) {
    // The first command whose name matches runs. An error it throws prints one line and exits with
    // 1. No match or no command prints the usage list and exits with 2.
    for (const BenchCommand& command : Commands()) {
      if (std::strcmp(argv[1], command.name) != 0) continue;
      try {
        return command.run(std::vector<std::string>(argv + 2, argv + argc));
      } catch (const Error& e) {
        std::fputs(ErrorLine(e).c_str(), stderr);
        return 1;
      } catch (const std::exception& e) {
        std::fputs(ErrorLine(kTagSystem, e.what()).c_str(), stderr);
        return 1;
      }
    }
  }
  std::fprintf(stderr, "usage: korvane-bench COMMAND ARGS...\n");
  for (const BenchCommand& command : Commands()) std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
  return 2;
}
