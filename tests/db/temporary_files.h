#pragma once

// What outputs leave beside their targets: the files of a directory that bear the program's
// temporary names ("<name>.korvane-<6 letters or digits>.tmp").
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace libtest {

inline std::vector<std::string> TemporaryFilesIn(const std::string& directory) {
  static const std::regex kTemporary(".*\\.korvane-[A-Za-z0-9]{6}\\.tmp");
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, kTemporary)) found.push_back(name);
  }
  return found;
}

}  // namespace libtest
