#include "db/staged_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "db/error.h"
#include "tests/db/library_test_util.h"

namespace {

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A target whose name is as long as a file name may be still gets a temporary file, and the
// file put in place has the mode of one written in place.
TEST(StagedOutput, LongestNameIsPutInPlaceWithTheModeOfAFileWrittenInPlace) {
  libtest::TempDir dir;
  const std::string name(255, 'n');
  StagedOutput output;
  std::ofstream(output.Begin(dir.File(name), kTagGdsOut)) << "new";
  output.Commit(kTagGdsOut);
  std::ofstream(dir.File("reference")) << "x";
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{name, "reference"}));
  EXPECT_EQ(ModeOf(dir.File(name)), ModeOf(dir.File("reference")));
}

// A temporary file that cannot be made, and a rename that fails, say why in the log; the
// temporary file is gone after the failure.
TEST(StagedOutput, FailuresLogTheSystemsReason) {
  libtest::TempDir dir;
  StagedOutput output;
  testing::internal::CaptureStdout();
  try {
    output.Begin(dir.File("missing/out.gds"), kTagGdsOut);
    ADD_FAILURE() << "began an output in a missing directory";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "GDSOUT: Cannot open file " + dir.File("missing/out.gds") + "!");
  }
  const std::string target = dir.File("out.gds");
  std::ofstream(output.Begin(target, kTagGdsOut)) << "new";
  std::filesystem::create_directories(target + "/inside");
  EXPECT_THROW(output.Commit(kTagGdsOut), Error);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find(": No such file or directory\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": Is a directory\n"), std::string::npos) << log;
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.gds"});
}

}  // namespace
