/*
 * Exercises the GDSII library reader end to end: each test builds a stream in memory with
 * GdsBuilder, imports it through RunImport into a fresh temporary directory, and checks the error
 * text, the import log or a dump of the stored library. Fatal input must produce exactly its one
 * message. A stream that simply stops after complete elements still imports, with a warning. The
 * log checks cover totals, positions converted from database units, the cap on repeated warnings,
 * number formatting under another locale, and gzip input. The damaged-gzip test drives GdsIn and
 * Library directly so that it sees the decompressor's reason.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formats/gds_in.h"
#include "formats/gds_records.h"
#include "tests/formats/gds_builder.h"
#include "tests/formats/gds_in_test_util.h"

namespace {

using gdstest::CountOf;
using gdstest::RunImport;

// Adds structure A, a closed 10 by 10 square on layer 1/0, without ending the library. The builder
// is taken and returned by value, so callers can pass a temporary and keep extending the result.
GdsBuilder WithLeaf(GdsBuilder b) {
  b.BeginStructure("A").Boundary(1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}).EndStructure();
  return b;
}

TEST(GdsInLibrary, ThrowsTheDocumentedMessageForEachFatalCase) {
  struct Case {
    const char* what;
    GdsBuilder stream;
    std::string message;
  };
  // The builders are copied so that each fatal case extends the one before by a record: header
  // holds HEADER only, noName adds BGNLIB, and noUnits adds LIBNAME and then MASK where UNITS
  // should come.
  GdsBuilder header;
  header.Int16(gds::kHeader, {600});
  GdsBuilder noName = header;
  noName.Int16(gds::kBgnLib, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  GdsBuilder noUnits = noName;
  noUnits.String(gds::kLibName, "L").Record(gds::kMask, gds::kAscii, {'a', 'b'});
  // A structure with a closed boundary and no ENDSTR. The last case copies it and appends ENDLIB,
  // so the reader meets ENDLIB inside a structure instead of at the end of the file.
  GdsBuilder cut = GdsBuilder().LibraryHeader();
  cut.BeginStructure("A").Boundary(1, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
  // A SPACING record after a complete structure, where the library should go on with another
  // structure or end.
  GdsBuilder strayRecord = WithLeaf(GdsBuilder().LibraryHeader());
  strayRecord.Int16(gds::kSpacing, {1}).EndLibrary();
  GdsBuilder self = GdsBuilder().LibraryHeader();
  self.BeginStructure("A").Sref("A", {0, 0}).EndStructure().EndLibrary();
  // The cycle runs TOP to A to B and back to A. Like the self-placement, it is reported by naming
  // A.
  GdsBuilder cycle = GdsBuilder().LibraryHeader();
  cycle.BeginStructure("TOP").Sref("A", {0, 0}).EndStructure();
  cycle.BeginStructure("A").Sref("B", {0, 0}).EndStructure();
  cycle.BeginStructure("B").Sref("A", {5, 0}).EndStructure().EndLibrary();
  GdsBuilder badMag = GdsBuilder().LibraryHeader();
  badMag.BeginStructure("T").Sref("A", {0, 0}, GdsPlacement{false, -2, 0}).EndStructure();
  GdsBuilder hugeMag = GdsBuilder().LibraryHeader();
  // 1e39 is larger than the largest float, about 3.4e38.
  hugeMag.BeginStructure("T").Sref("A", {0, 0}, GdsPlacement{false, 1e39, 0}).EndStructure();
  GdsBuilder colRow = GdsBuilder().LibraryHeader();
  // COLROW 0 2 gives zero columns, which the message repeats verbatim.
  colRow.BeginStructure("T").Aref("A", 0, 2, {0, 0}, {0, 0}, {0, 20}).EndStructure();
  GdsBuilder diagonal = GdsBuilder().LibraryHeader();
  // The second corner (20, 20) is off both axes from the origin, so the array is not axis-aligned.
  diagonal.BeginStructure("T").Aref("A", 2, 2, {0, 0}, {20, 20}, {0, 20}).EndStructure();
  GdsBuilder onePointPath = GdsBuilder().LibraryHeader();
  onePointPath.BeginStructure("T").Path(1, 0, 10, 0, {{0, 0}}).EndStructure();
  GdsBuilder unclosed = GdsBuilder().LibraryHeader();
  unclosed.BeginStructure("T").Boundary(1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}).EndStructure();
  GdsBuilder emptyName = GdsBuilder().LibraryHeader();
  emptyName.BeginStructure("").EndStructure();
  // A boundary whose XY record holds no coordinates. The next builder is a text that runs straight
  // into ENDSTR.
  GdsBuilder emptyXy = GdsBuilder().LibraryHeader();
  emptyXy.BeginStructure("T").Record(gds::kBoundary, 0).Int16(gds::kLayer, {1}).Int16(gds::kDataType, {0});
  emptyXy.Xy({}).Record(gds::kEndEl, 0).EndStructure();
  GdsBuilder noEndEl = GdsBuilder().LibraryHeader();
  noEndEl.BeginStructure("T").Record(gds::kText, 0).Int16(gds::kLayer, {1}).Int16(gds::kTextType, {0});
  noEndEl.Xy({{0, 0}}).String(gds::kString, "x").EndStructure();
  const std::vector<Case> cases = {
      {"no header", GdsBuilder().Int16(gds::kBgnLib, {1}), "Library Header missing"},
      {"no begin", header, "Library Begin missing"},
      {"no name", noName, "Library Name missing"},
      {"mask before units", noUnits, "UNITS missing (in GDSII)"},
      {"no structure", GdsBuilder().LibraryHeader().EndLibrary(), "Empty library"},
      {"zero dbu", GdsBuilder().LibraryHeader("L", 1e-3, 0), "Invalid database unit"},
      {"coarse dbu", GdsBuilder().LibraryHeader("L", 1e-3, 1e-2), "Invalid database unit"},
      {"fine dbu", GdsBuilder().LibraryHeader("L", 1e-3, 0.99e-12), "Invalid database unit"},
      {"record between structures", strayRecord, "Unexpected record type 24 at byte 164"},
      {"self placement", self, "Recursive cell reference involving A"},
      {"cycle of two", cycle, "Recursive cell reference involving A"},
      {"negative magnification", badMag, "Invalid magnification"},
      {"magnification beyond a float", hugeMag, "Invalid magnification"},
      {"zero columns", colRow, "Array Reference has invalid COLROW 0 2"},
      {"diagonal array", diagonal, "Array Reference has unsupported arbitrary angle displacement"},
      {"path of one point", onePointPath, "Too few points in Path."},
      {"unclosed boundary", unclosed, "Last point does not match with first point in Boundary data"},
      {"empty cell name", emptyName, "Empty cell name"},
      {"xy without point", emptyXy, "XY record has no point"},
      {"element end missing", noEndEl, "Element End missing"},
      {"structure end missing", GdsBuilder(cut).Record(gds::kEndLib, 0), "Structure End record missing"},
  };
  for (const Case& c : cases) {
    // Each case gets its own directory, so nothing a previous import left behind can change the
    // outcome.
    libtest::TempDir dir;
    EXPECT_EQ(RunImport(dir, c.stream.bytes()).error, c.message) << c.what;
  }
}

TEST(GdsInLibrary, MissingEndsAtTheEndOfTheFileAreWarningsAndKeepTheLibrary) {
  GdsBuilder noEndLib = WithLeaf(GdsBuilder().LibraryHeader());
  GdsBuilder noEndStr = GdsBuilder().LibraryHeader();
  noEndStr.BeginStructure("A").Boundary(1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  // noEndLib stops after ENDSTR and noEndStr stops after the boundary. Both still store cell A,
  // shown in the dump without the repeated closing point.
  for (const auto& [stream, warning] : std::vector<std::pair<GdsBuilder, std::string>>{
           {noEndLib, "Warning: Library End missing at the end of file\n"},
           {noEndStr, "Warning: Structure End missing at the end of file\n"}}) {
    libtest::TempDir dir;
    gdstest::Import result = RunImport(dir, stream.bytes());
    EXPECT_EQ(result.error, "");
    EXPECT_NE(result.log.find(warning), std::string::npos) << result.log;
    EXPECT_EQ(gdstest::DumpLibrary(dir.File("lib")), "cell A\n  shape 1/0: 0,0 10,0 10,10 0,10\n");
  }
}

TEST(GdsInLibrary, ReportsTheTotalsAndTheRoots) {
  libtest::TempDir dir;
  gdstest::Import result = RunImport(dir, gdstest::SampleLibrary().bytes());
  ASSERT_EQ(result.error, "");
  // "arrary" is matched exactly as the log spells it.
  for (const char* line :
       {"DB unit=1.000000e-09 meter\n", "\nDefined Layers:\n  1 0\n  2 3\n  3 0\n  4 1\n\nTotal 2 cells:\n",
        "  Total 2 cells newly defined\n", "  1 texts, 1 nodes, 1 boxes, 1 properties\n",
        "  3 boundary & 1 path geometries, 1 45, 0 arbitrary angles\n",
        "  2 single & 1 arrary references (0 duplicates), 1 magnifications\n", "Hierarchy depth = 1\n",
        "  Root TOP: (-10 -10) - (3210 5405) nm\n"}) {
    EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
  }
}

TEST(GdsInLibrary, PositionsInMessagesFollowTheDatabaseUnit) {
  // 0.1 nm units: 10 units per nanometre, so the point (250, -250) is at (25, -25) nm.
  GdsBuilder b = GdsBuilder().LibraryHeader("L", 1e-3, 1e-10);
  // The ring goes out along y = -250 and back, so it has no area and is skipped. The warning
  // places it at its first point, (250, -250) units, which is (25, -25) nm.
  b.BeginStructure("A").Boundary(1, 0, {{250, -250}, {500, -250}, {250, -250}}).EndStructure().EndLibrary();
  libtest::TempDir dir;
  gdstest::Import result = RunImport(dir, b.bytes());
  EXPECT_NE(result.log.find("Warning: point/line polygon at (25, -25)nm on layer (1 0) & cell A, skip\n"),
            std::string::npos)
      << result.log;
}

TEST(GdsInLibrary, LimitsDetailedWarningsTo21Lines) {
  GdsBuilder b = GdsBuilder().LibraryHeader();
  b.BeginStructure("A");
  for (int i = 0; i < 30; ++i) {
    // Thirty texts whose string record carries "odd", three bytes, so each one draws the
    // odd-length warning.
    b.Record(gds::kText, 0).Int16(gds::kLayer, {1}).Int16(gds::kTextType, {0}).Xy({{i, 0}});
    b.String(gds::kString, "odd", false).Record(gds::kEndEl, 0);
  }
  b.EndStructure().EndLibrary();
  libtest::TempDir dir;
  gdstest::Import result = RunImport(dir, b.bytes());
  ASSERT_EQ(result.error, "");
  const std::string warning = "Warning: GDS String is odd length, it must be even length\n";
  EXPECT_EQ(CountOf(result.log, warning), 21);
  EXPECT_EQ(CountOf(result.log, "Same warning will not be shown any more\n"), 1);
  // The cap notice must follow the 21st and last copy directly.
  EXPECT_EQ(result.log.find("Same warning"), result.log.rfind(warning) + warning.size());
}

TEST(GdsInLibrary, LimitsPerElementWarningsAndSaysSoInTheReport) {
  GdsBuilder b = GdsBuilder().LibraryHeader();
  b.BeginStructure("A");
  // Path type 1 draws the round-tip note, which takes two log lines per path.
  for (int i = 0; i < 25; ++i) b.Path(1, 0, 10, 1, {{0, 10 * i}, {100, 10 * i}});
  // Twenty-five records of a type the reader does not know, inside structure A.
  for (int i = 0; i < 25; ++i) b.Record(gds::kLibDirSize, gds::kInt16, {0, 1});
  b.EndStructure().BeginStructure("B");
  // Each placement with magnification 3 adds a detail line.
  for (int i = 0; i < 25; ++i) b.Sref("A", {i, 0}, GdsPlacement{false, 3, 0});
  b.EndStructure().EndLibrary();
  libtest::TempDir dir;
  gdstest::Import result = RunImport(dir, b.bytes());
  ASSERT_EQ(result.error, "");
  // There are four counted line patterns but only three cap notices, one per capped warning kind,
  // since the round-tip note's two lines belong to one warning. The totals line still counts all
  // 25 magnifications; only the detail lines are limited.
  EXPECT_EQ(CountOf(result.log, "Warning: Round tip path type found at"), 21);
  EXPECT_EQ(CountOf(result.log, "  It is not supported and will be redefined to square tip\n"), 21);
  EXPECT_EQ(CountOf(result.log, "Warning: Unknown Record Type 57, skipping !\n"), 21);
  EXPECT_EQ(CountOf(result.log, "  Sref magnification=3.000000 at"), 21);
  EXPECT_EQ(CountOf(result.log, "Same warning will not be shown any more\n"), 3);
  EXPECT_NE(result.log.find("  25 single & 0 arrary references (0 duplicates), 25 magnifications\n"),
            std::string::npos);
  EXPECT_NE(result.log.find("  Detailed problem reports are limited to 20 cases\n"), std::string::npos);
}

TEST(GdsInLibrary, FormatsNumbersAlikeUnderACommaDecimalLocale) {
  // The current locale name is saved so it can be restored. A null result falls back to "C".
  const char* previous = std::setlocale(LC_ALL, nullptr);
  std::string saved = previous ? previous : "C";
  // de_DE writes decimals with a comma. If setlocale fails here, nothing has changed, so the early
  // return needs no restore.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
  GdsBuilder b = GdsBuilder().LibraryHeader();
  b.BeginStructure("A").EndStructure().BeginStructure("B").Sref("A", {0, 0}, GdsPlacement{false, 2.5, 0});
  b.EndStructure().EndLibrary();
  libtest::TempDir dir;
  gdstest::Import result = RunImport(dir, b.bytes());
  // The locale is restored right after the import and before any check, so a failing expectation
  // cannot leave the process in de_DE.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_NE(result.log.find("DB unit=1.000000e-09 meter\n"), std::string::npos) << result.log;
  EXPECT_NE(result.log.find("  Sref magnification=2.500000 at (0, 0)nm on cell A under cell B\n"), std::string::npos)
      << result.log;
}

TEST(GdsInLibrary, GzipAndPlainGiveTheSameLibrary) {
  libtest::TempDir plain, gzip;
  // The third argument chooses plain or gzip-compressed input from the same sample bytes.
  ASSERT_EQ(RunImport(plain, gdstest::SampleLibrary().bytes(), false).error, "");
  ASSERT_EQ(RunImport(gzip, gdstest::SampleLibrary().bytes(), true).error, "");
  std::string dump = gdstest::DumpLibrary(plain.File("lib"));
  // The first check ensures the dump really holds the sample's cells, so two empty dumps cannot
  // compare equal.
  EXPECT_NE(dump.find("cell LEAF"), std::string::npos);
  EXPECT_EQ(dump, gdstest::DumpLibrary(gzip.File("lib")));
}

// A damaged gzip file is refused with the decompressor's reason, not read as a stream that ends
// early.
TEST(GdsInLibrary, DamagedGzipIsRefusedWithTheDecompressorsReason) {
  libtest::TempDir dir;
  const std::string path = dir.File("in.gds.gz");
  gdstest::SampleLibrary().WriteTo(path, true);
  const libtest::Bytes whole = libtest::ReadBytes(path);
  libtest::Bytes badCheck = whole, badBlock = whole;
  // The trailer's CRC-32, and the first block header after the 10-byte member header, which
  // 0xff makes a final block of the reserved type.
  badCheck[whole.size() - 8] ^= 0xff;
  badBlock[10] = 0xff;
  const std::pair<libtest::Bytes, std::string> cases[] = {
      {badCheck, "incorrect data check"},
      {badBlock, "invalid block type"},
      {libtest::Bytes(whole.begin(), whole.end() - 12), "unexpected end of file"},
  };
  // The Library below expects its directory to exist already.
  std::filesystem::create_directories(dir.File("lib"));
  for (const auto& [bytes, reason] : cases) {
    libtest::WriteBytes(path, bytes);
    std::string refusal;
    // The reader writes its log to stdout. The log is captured so it stays out of the test output,
    // and then discarded.
    testing::internal::CaptureStdout();
    try {
      GdsIn in(path.c_str(), true);
      Library lib(dir.File("lib"), false);
      in.ReadLibrary(lib);
    } catch (const Error& e) {
      refusal = e.what();
    }
    testing::internal::GetCapturedStdout();
    // The refusal carries the tag, the file path and the decompressor's own wording.
    EXPECT_EQ(refusal, "GDSIN: gzip data error: " + path + ": " + reason);
  }
}

TEST(GdsInLibrary, EveryPrefixOfAValidFileFailsCleanlyOrWarns) {
  const GdsBuilder::Bytes whole = gdstest::SampleLibrary().bytes();
  libtest::TempDir dir;
  // Every proper prefix is tried, from zero bytes up to one byte short of the whole stream.
  for (size_t size = 0; size < whole.size(); ++size) {
    gdstest::Import result = RunImport(dir, GdsBuilder::Bytes(whole.begin(), whole.begin() + long(size)));
    // A prefix that fails is acceptable whatever its message, as long as it fails with an Error
    // rather than succeeding silently.
    if (!result.error.empty()) continue;
    // Only a cut at a record boundary after a complete structure can succeed.
    EXPECT_NE(result.log.find("missing at the end of file\n"), std::string::npos) << size;
  }
}

}  // namespace
