/*
 * Checks how a library's index files are read and written: the binary "info", the line-based
 * "names" and "texts", and "parents". Golden and hand-built byte images pin the little-endian
 * layout written by Save and WriteIndexFiles. Malformed, truncated or oversized images must make
 * ReadInfo or Open throw Error with a fixed tag and message, compared as text through ErrorOf.
 * Logged captures log output around calls that warn. Other cases cover very long lines, CRLF line
 * ends, DLE escaping in texts, the compressed "info.gz" and DirectoryHoldsLibrary.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/library.h"
#include "db/log.h"
#include "tests/db/change_bits.h"
#include "tests/db/library_test_util.h"

namespace {

using libtest::Bytes;
using libtest::TempDir;

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

// Low byte first; for example, 10 is written as 0a 00 00 00.
void AppendU32(Bytes& out, uint32_t v) {
  Append(out, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A hand-built "info": version, unit, current file, depth, roots, layers, then cell entries.
struct InfoBytes {
  Bytes bytes;
  explicit InfoBytes(double unit = 1e-9, uint32_t rootCount = 1, uint32_t rootId = 0) {
    Append(bytes, {0x00, 0x00});
    uint64_t bits;
    std::memcpy(&bits, &unit, 8);
    // The unit is stored as the raw bits of the double, low byte first.
    for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
    Append(bytes, {0x01, 0x00});
    AppendU32(bytes, 0);
    AppendU32(bytes, rootCount);
    // A root id follows only when the count is exactly 1, so a huge count is followed by no ids at
    // all.
    if (rootCount == 1) AppendU32(bytes, rootId);
    AppendU32(bytes, 0);
  }
  // count entries, each a point box at (id, id) in file 1, geometry 0..10 without placements.
  InfoBytes& Cells(uint32_t count) {
    // Each entry is 30 bytes: four box coordinates, a two-byte file number, then geometry,
    // placements and end positions.
    AppendU32(bytes, count);
    for (uint32_t id = 0; id < count; ++id) {
      for (int i = 0; i < 4; ++i) AppendU32(bytes, id);
      Append(bytes, {0x01, 0x00});
      AppendU32(bytes, 0);
      AppendU32(bytes, 0xffffffffu);
      AppendU32(bytes, 10);
    }
    return *this;
  }
};

// Runs f with the log captured; gives what was logged.
template <typename F>
std::string Logged(F f) {
  // The stream is unset on both paths, since log leaves scope when f throws too.
  std::ostringstream log;
  SetLogStream(&log);
  try {
    f();
  } catch (...) {
    SetLogStream(nullptr);
    throw;
  }
  SetLogStream(nullptr);
  return log.str();
}

// Joining tag and message lets each case compare a single string. Exceptions of other types pass
// through, and a normal return gives "no error".
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return std::string(e.Tag()) + ": " + e.Message();
  }
  return "no error";
}

TEST(LibraryIndexFiles, WritesHandWrittenInfoNamesAndTexts) {
  TempDir dir;
  Library lib(dir.Path(), false);
  libtest::BuildGoldenLibrary(lib);
  std::string log = Logged([&] { lib.Save(); });
  EXPECT_NE(log.find("Warning: 5 empty cells exist\n"), std::string::npos) << log;
  Bytes expected = {0x00, 0x00,                                      // version
                    0x95, 0xd6, 0x26, 0xe8, 0x0b, 0x2e, 0x11, 0x3e,  // 1e-9
                    0x01, 0x00,                                      // current data file
                    0x00, 0x00, 0x00, 0x00,                          // depth
                    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no roots given: [0]
                    0x02, 0x00, 0x00, 0x00,                          // layers 5 and 7, not 600
                    0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,  //
                    0x08, 0x00, 0x00, 0x00};                         // 8 cell ids
  // Cell 0: box (95, 7)-(145, 27), file 1, geometry 0, placements 0, end 10.
  Append(expected, {0x5f, 0, 0, 0, 0x07, 0, 0, 0, 0x91, 0, 0, 0, 0x1b, 0, 0, 0, 0x01, 0x00});
  Append(expected, {0x00, 0, 0, 0, 0x00, 0, 0, 0, 0x0a, 0, 0, 0});
  // Cell 1: the point (-10, -14), file 1, geometry 10, placements 10, end 20.
  Append(expected, {0xf6, 0xff, 0xff, 0xff, 0xf2, 0xff, 0xff, 0xff, 0xf6, 0xff, 0xff, 0xff, 0xf2, 0xff, 0xff, 0xff});
  Append(expected, {0x01, 0x00, 0x0a, 0, 0, 0, 0x0a, 0, 0, 0, 0x14, 0, 0, 0});
  // Five all-zero 30-byte entries, for cells 2 to 6: the five empty cells of the warning.
  expected.insert(expected.end(), 5 * 30, 0x00);
  // Cell 7: the point (-5, 7), file 1, geometry 20, no placements, end 27.
  Append(expected, {0xfb, 0xff, 0xff, 0xff, 0x07, 0, 0, 0, 0xfb, 0xff, 0xff, 0xff, 0x07, 0, 0, 0});
  Append(expected, {0x01, 0x00, 0x14, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x1b, 0, 0, 0});
  EXPECT_EQ(libtest::ReadBytes(dir.File("info")), expected);
  // The first line is the library name, empty here, followed by one cell name per line.
  std::string names = "\nc0\nc1\nc2\nc3\nc4\nc5\nc6\nc7\n";
  EXPECT_EQ(libtest::ReadBytes(dir.File("names")), Bytes(names.begin(), names.end()));
  // A count line, then one string per line.
  std::string texts = "5\ns0\ns1\ns2\ns3\ns4\n";
  EXPECT_EQ(libtest::ReadBytes(dir.File("texts")), Bytes(texts.begin(), texts.end()));
  EXPECT_FALSE(std::filesystem::exists(dir.File("parents")));
  // Writing goes through .tmp files, none of which may remain after the save.
  for (const char* temp : {"info.tmp", "names.tmp", "texts.tmp"}) EXPECT_FALSE(std::filesystem::exists(dir.File(temp)));
  EXPECT_EQ(lib.Flags() & (kLibOnDisk | kLibNamesWritten), kLibOnDisk | kLibNamesWritten);
}

TEST(LibraryIndexFiles, ParentsListEachPlacedCellWithItsParentsInIdOrder) {
  TempDir dir;
  Library lib(dir.Path(), false);
  libtest::BuildGoldenLibrary(lib);
  lib.WriteChangedCells();
  // Records must exist for every cell before parents can be set on them.
  lib.records.resize(lib.cells.size());
  lib.records[7].parents = {{1, 1}, {0, 2}};
  lib.records[3].parents = {{0, 1}};  // a void cell is left out
  lib.WriteIndexFiles(kLibParentsDirty);
  // c7's parents are written in id order, c0 before c1, although they were set the other way
  // round.
  std::string parents = "c7 2\n  c0\n  c1\n";
  EXPECT_EQ(libtest::ReadBytes(dir.File("parents")), Bytes(parents.begin(), parents.end()));
}

TEST(LibraryIndexFiles, DatabaseUnitGivesUnitsPerNanometre) {
  struct Case {
    double unit;
    double perNm;
  };
  // unitsPerNm is 1e-9 divided by the unit, so 1e-10 gives 10. The 3e-9 case is written as the
  // same division so that exact equality holds.
  for (const Case& c : std::vector<Case>{{1e-9, 1.0}, {1e-10, 10.0}, {3e-9, 1e-9 / 3e-9}, {1e-6, 0.001}}) {
    TempDir dir;
    libtest::WriteBytes(dir.File("info"), InfoBytes(c.unit).Cells(1).bytes);
    Library lib(dir.Path(), false);
    lib.ReadInfo();
    EXPECT_EQ(lib.unitsPerNm, c.perNm) << c.unit;
  }
  // Zero, negative, NaN, infinite and subnormal units all fail alike.
  for (double bad : {0.0, -1e-9, std::nan(""), std::numeric_limits<double>::infinity(), 1e-320}) {
    TempDir dir;
    libtest::WriteBytes(dir.File("info"), InfoBytes(bad).Cells(1).bytes);
    Library lib(dir.Path(), false);
    EXPECT_EQ(ErrorOf([&] { lib.ReadInfo(); }), "LIBIN: Insufficient info") << bad;
  }
}

TEST(LibraryIndexFiles, CorruptCountsIdsAndPositionsAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* error;
  };
  // A count of 2^31 - 1 with no entries after it is too long for the file. The next case, a count
  // of 2^31, must also be refused for leaving 31 bits.
  Bytes hugeCells = InfoBytes().bytes;
  AppendU32(hugeCells, 0x7fffffff);
  Bytes tooManyCells = InfoBytes().bytes;
  AppendU32(tooManyCells, 0x80000000u);
  Bytes disordered = InfoBytes().Cells(1).bytes;
  // These bytes make the end field 0x800000ff, which is negative as a signed 32-bit value.
  disordered[disordered.size() - 4] = 0xff;  // end position far below the geometry position
  disordered[disordered.size() - 1] = 0x80;
  Bytes referenceBeyondEnd = InfoBytes().Cells(1).bytes;
  // The placements field becomes 0x7f7f7f7f, far past the end position of 10.
  std::fill(referenceBeyondEnd.end() - 8, referenceBeyondEnd.end() - 4, 0x7f);
  std::vector<Case> cases = {
      {"root id beyond the cells", InfoBytes(1e-9, 1, 2).Cells(2).bytes, "LIBIN: Insufficient root info"},
      {"root count beyond the file", InfoBytes(1e-9, 0xffffffffu).bytes, "LIBIN: Insufficient root info"},
      {"cell count beyond the file", hugeCells, "LIBIN: Insufficient cell info"},
      {"cell count beyond 31 bits", tooManyCells, "LIBIN: Insufficient cell info"},
      {"end before geometry", disordered, "LIBIN: Cell file position invalid"},
      {"placements beyond the end", referenceBeyondEnd, "LIBIN: Cell file position invalid"},
      {"nothing at all", {}, "LIBIN: Insufficient info"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    libtest::WriteBytes(dir.File("info"), c.bytes);
    Library lib(dir.Path(), false);
    // Logged runs inside ErrorOf, so the log stream is unset before the error is turned into text.
    EXPECT_EQ(ErrorOf([&] { Logged([&] { lib.ReadInfo(); }); }), c.error) << c.what;
  }
  TempDir empty;
  Library lib(empty.Path(), false);
  EXPECT_EQ(ErrorOf([&] { lib.ReadInfo(); }), "LIBIN: Cannot open file info");
}

// Every prefix of a valid "info" is refused; the whole file reads back what was written.
TEST(LibraryIndexFiles, EveryPrefixOfInfoIsRefused) {
  TempDir source;
  {
    Library lib(source.Path(), false);
    libtest::BuildSampleLibrary(lib);
    lib.Save();
  }
  Bytes info = libtest::ReadBytes(source.File("info"));
  TempDir dir;
  // Lengths from 0 up to one byte short of the file must all throw.
  for (size_t length = 0; length < info.size(); ++length) {
    libtest::WriteBytes(dir.File("info"), Bytes(info.begin(), info.begin() + long(length)));
    Library lib(dir.Path(), false);
    EXPECT_THROW(Logged([&] { lib.ReadInfo(); }), Error) << length;
  }
  libtest::WriteBytes(dir.File("info"), info);
  Library lib(dir.Path(), false);
  Logged([&] { lib.ReadInfo(); });
  // The sample library reads back with its 4 cells and 4 layers.
  EXPECT_EQ(lib.cells.size(), 4u);
  EXPECT_EQ(lib.layerMap.size(), 4u);
}

TEST(LibraryIndexFiles, TextFilesOfAnyLineLengthAndEitherLineEndRead) {
  TempDir dir;
  // A 5000-byte name and a 70000-byte text must survive Save and Open whole.
  std::string longName(5000, 'n');
  std::string longText(70000, 't');
  {
    Library lib(dir.Path(), false);
    uint32_t id = lib.CreateCell(longName);
    lib.CreateCell("second");
    lib.cells[id]->AddText(MakeLayerKey(1, 0), lib.AddString(longText), 0, 0, false);
    lib.cells[id]->AddText(MakeLayerKey(1, 0), lib.AddString("after"), 0, 9, false);
    ChangeBits(*lib.cells[id]) |= kCellModified;
    ChangeBits(lib) |= kLibCellsChanged | kLibNamesDirty | kLibTextsDirty;
    lib.Save();
  }
  Library lib(dir.Path(), false);
  lib.Open();
  EXPECT_EQ(lib.cells[0]->Name(), longName);
  EXPECT_STREQ(lib.cells[1]->Name(), "second");
  EXPECT_EQ(lib.strings, (std::vector<std::string>{longText, "after"}));

  TempDir crlf;
  libtest::WriteBytes(crlf.File("info"), InfoBytes().Cells(2).bytes);
  // The first names line is the library name. With CR stripped, the texts hold "x y" and an empty
  // string.
  std::string names = "lib\r\nfirst\r\nsecond\r\n";
  std::string texts = "2\r\nx y\r\n\r\n";
  libtest::WriteBytes(crlf.File("names"), Bytes(names.begin(), names.end()));
  libtest::WriteBytes(crlf.File("texts"), Bytes(texts.begin(), texts.end()));
  Library windows(crlf.Path(), false);
  Logged([&] { windows.Open(); });
  EXPECT_EQ(windows.name, "lib");
  EXPECT_EQ(windows.FindIndex("second"), 1);
  EXPECT_EQ(windows.strings, (std::vector<std::string>{"x y", ""}));
}

TEST(LibraryIndexFiles, TextsKeepLineBreaksThroughTheirFileAndNamesStayInStep) {
  TempDir dir;
  std::string log;
  // Texts with CRLF, a trailing CR, a literal DLE before 'n', and a lone DLE.
  const std::vector<std::string> texts = {"a\r\nb", "c", "d\x10n", "end\r", std::string("\x10", 1)};
  {
    Library lib(dir.Path(), false);
    uint32_t id = lib.CreateCell("two\nlines");
    lib.CreateCell("next");
    for (size_t i = 0; i < texts.size(); ++i) {
      lib.cells[id]->AddText(MakeLayerKey(1, 0), lib.AddString(texts[i]), 0, int32_t(i), false);
    }
    ChangeBits(*lib.cells[id]) |= kCellModified;
    ChangeBits(lib) |= kLibCellsChanged | kLibNamesDirty | kLibTextsDirty;
    log = Logged([&] { lib.Save(); });
  }
  EXPECT_NE(log.find("Warning: line break in name replaced by a blank: two\nlines\n"), std::string::npos);
  // Line breaks and DLE are escaped by DLE; plain strings stay as they are.
  const std::string file = "5\na\x10r\x10nb\nc\nd\x10\x10n\nend\x10r\n\x10\x10\n";
  // For example, "d\x10n" is written with its DLE doubled, so reading it back does not take \x10n
  // as an escaped line feed.
  EXPECT_EQ(libtest::ReadBytes(dir.File("texts")), Bytes(file.begin(), file.end()));
  Library lib(dir.Path(), false);
  Logged([&] { lib.Open(); });
  // The newline in the cell name was saved as a blank, so the name is found as "two lines".
  EXPECT_EQ(lib.FindIndex("two lines"), 0);
  EXPECT_EQ(lib.FindIndex("next"), 1);
  EXPECT_EQ(lib.strings, texts);
  // A DLE before any other byte, as an older library may hold it, reads as it stands.
  libtest::WriteBytes(dir.File("texts"), Bytes{'1', '\n', 'x', 0x10, 'y', '\n'});
  Library older(dir.Path(), false);
  Logged([&] { older.Open(); });
  EXPECT_EQ(older.strings, (std::vector<std::string>{"x\x10y"}));
}

TEST(LibraryIndexFiles, ShortOrMalformedTextFilesAreRefused) {
  struct Case {
    std::string names;
    std::string texts;
    const char* error;
  };
  // Every case pairs its names and texts with a two-cell info. They cover too few names, too few
  // strings for the count, a missing count, a negative count, a non-numeric count, and a count
  // beyond 32-bit signed range.
  std::vector<Case> cases = {
      {"", "", "LIBIN: Insufficient names"},
      {"lib\nonly\n", "", "LIBIN: Insufficient cell names"},
      {"lib\na\nb\n", "2\none\n", "LIBIN: Insufficient texts"},
      {"lib\na\nb\n", "", "LIBIN: Insufficient texts"},
      {"lib\na\nb\n", "-1\n", "LIBIN: Insufficient texts"},
      {"lib\na\nb\n", "two\nx\ny\n", "LIBIN: Insufficient texts"},
      {"lib\na\nb\n", "4000000000\nx\n", "LIBIN: Insufficient texts"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    libtest::WriteBytes(dir.File("info"), InfoBytes().Cells(2).bytes);
    libtest::WriteBytes(dir.File("names"), Bytes(c.names.begin(), c.names.end()));
    libtest::WriteBytes(dir.File("texts"), Bytes(c.texts.begin(), c.texts.end()));
    Library lib(dir.Path(), false);
    EXPECT_EQ(ErrorOf([&] { Logged([&] { lib.Open(); }); }), c.error) << c.names << "|" << c.texts;
  }
  // Without "texts" the library has no strings, and texts show as empty.
  TempDir dir;
  libtest::WriteBytes(dir.File("info"), InfoBytes().Cells(2).bytes);
  // The last name is read even without a trailing line break.
  std::string names = "lib\na\nb";
  libtest::WriteBytes(dir.File("names"), Bytes(names.begin(), names.end()));
  Library lib(dir.Path(), false);
  Logged([&] { lib.Open(); });
  EXPECT_TRUE(lib.strings.empty());
  EXPECT_EQ(lib.FindIndex("b"), 1);
}

TEST(LibraryIndexFiles, DirectoryHoldsALibraryWhenInfoOrCompressedInfoExists) {
  libtest::TempDir dir;
  // An empty directory does not hold a library; info.gz alone or info alone does; a path that does
  // not exist does not.
  EXPECT_FALSE(Library::DirectoryHoldsLibrary(dir.Path()));
  std::ofstream(dir.File("info.gz")).put('x');
  EXPECT_TRUE(Library::DirectoryHoldsLibrary(dir.Path()));
  std::filesystem::remove(dir.File("info.gz"));
  std::ofstream(dir.File("info")).put('x');
  EXPECT_TRUE(Library::DirectoryHoldsLibrary(dir.Path()));
  EXPECT_FALSE(Library::DirectoryHoldsLibrary(dir.File("missing")));
}

}  // namespace

// A compressed index gives no size to check a count against: 1 MB of zero entries claiming
// 2^31 - 1 cells is refused at the end of the stream before any cell is made for it.
TEST(LibraryIndexFiles, CompressedInfoShorterThanItsCountIsRefusedWithoutMakingCells) {
  TempDir dir;
  Bytes info = InfoBytes().bytes;
  AppendU32(info, 0x7fffffff);
  // A million zero bytes hold only 33,333 entries of 30 bytes, far short of the 2^31 - 1 claimed.
  info.resize(info.size() + 1000000, 0);
  gzFile gz = gzopen(dir.File("info.gz").c_str(), "wb");
  ASSERT_TRUE(gz);
  ASSERT_EQ(gzwrite(gz, info.data(), unsigned(info.size())), int(info.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
  // Passing true makes ReadInfo take info.gz.
  Library lib(dir.Path(), true);
  std::string log;
  EXPECT_EQ(ErrorOf([&] { log = Logged([&] { lib.ReadInfo(); }); }), "LIBIN: Insufficient cell info");
  // The count alone must not create cells before the stream runs out.
  EXPECT_TRUE(lib.cells.empty());
  // A compressed index that holds its entries reads them all.
  Bytes whole = InfoBytes().Cells(3).bytes;
  gz = gzopen(dir.File("info.gz").c_str(), "wb");
  ASSERT_EQ(gzwrite(gz, whole.data(), unsigned(whole.size())), int(whole.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
  Library read(dir.Path(), true);
  Logged([&] { read.ReadInfo(); });
  ASSERT_EQ(read.cells.size(), 3u);
  // Cells builds entry 2 as a point box at (2, 2) with end 10, and both values read back.
  EXPECT_EQ(read.cells[2]->box.x1, 2);
  EXPECT_EQ(read.cells[2]->endPosition, 10);
}
