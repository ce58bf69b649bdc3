/*
 * Tests the per-cell data file of a library. Each case builds or saves a library in a temporary
 * directory, then reopens it with a fresh Library and compares dumps, section bytes, stored
 * positions or the tag and message of a thrown Error. Change bits are set by hand with ChangeBits
 * to stand for the edits that would set them, and writing goes through Save or WriteChangedCells.
 * Reading goes through Open, then LoadCell or LoadCellReferences for each cell. The round-trip
 * cases run once plain and once gzip, and the corruption cases rewrite db1 to check that bad input
 * gives a LIBIN error or a cell.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/library.h"
#include "db/trans.h"
#include "tests/db/change_bits.h"
#include "tests/db/library_test_util.h"

namespace {

using libtest::Array;
using libtest::Bytes;
using libtest::Place;
using libtest::Single;
using libtest::TempDir;

// Reads the library in dir back as a second session and returns its dump, so a test can compare it
// with a dump taken before Save. The false flag does not stop a gzip library from being read, as
// the round-trip test checks through lib.gzip.
std::string Reopened(const std::string& dir) {
  Library lib(dir, false);
  lib.Open();
  return libtest::DumpLibrary(lib);
}

// Gives a loaded library's placement of `placed` in cell `parent` a new offset, as an edit would.
void MoveFirstPlacement(Library& lib, uint32_t parent) {
  Cell& cell = *lib.cells[parent];
  LayerRecord& refs = cell.layers.at(kPlacementKey);
  // The first leaf is whichever placement the index yields first; any placement serves here.
  SpatialNode* entry = refs.index.FirstLeaf();
  SRef* ref = static_cast<SRef*>(entry->payload);
  // The entry leaves the index before x and y change, and AddPlacement puts it back with a box
  // built from the placed cell's box, so the index box follows the new offset.
  refs.index.Remove(entry);
  ref->x += 13;
  ref->y -= 17;
  cell.AddPlacement(ref, lib.cells[ref->CellId()]->box);
  // This is the cell bit an edit would leave; callers add the library's kLibCellsChanged
  // themselves.
  ChangeBits(cell) |= kCellModified;
}

// Only the first shape passes a position list; the other two pass an empty one, and the reopened
// dump must still equal the one taken before Save.
TEST(CellDataFile, GroupsWithoutPositionsAreLeftOutAndTheCellReadsBack) {
  TempDir dir;
  std::string built;
  {
    Library lib(dir.Path(), false);
    Cell& cell = *lib.cells[lib.CreateCell("a")];
    libtest::AddShape(cell, MakeLayerKey(1, 0), {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{0, 0}}, true);
    libtest::AddShape(cell, MakeLayerKey(1, 0), {{0, 0}, {6, 0}, {6, 5}, {0, 5}}, {}, true);
    libtest::AddShape(cell, MakeLayerKey(2, 0), {{0, 0}, {7, 0}, {7, 5}, {0, 5}}, {}, true);
    ChangeBits(cell) |= kCellModified;
    // Both library bits are set, as creating and filling a new cell would leave them.
    ChangeBits(lib) |= kLibCellsChanged | kLibNamesDirty;
    built = libtest::DumpLibrary(lib);
    lib.Save();
  }
  EXPECT_EQ(Reopened(dir.Path()), built);
}

// Reading placements alone, even three times, keeps 11 placements with no duplicates, loads no
// shapes and leaves the cell not loaded.
TEST(CellDataFile, PlacementsReadAloneAreNotReadTwice) {
  TempDir dir;
  {
    Library lib(dir.Path(), false);
    libtest::BuildSampleLibrary(lib);
    lib.Save();
  }
  // The dump of a fully reopened library is the reference that the partly loaded library's dump is
  // compared with below.
  std::string full = Reopened(dir.Path());
  Library lib(dir.Path(), false);
  lib.Open();
  Cell& mid = *lib.cells[2];
  lib.LoadCellReferences(mid);
  lib.LoadCellReferences(mid);
  EXPECT_EQ(mid.layers.at(kPlacementKey).Count(), 11);
  EXPECT_TRUE(mid.shapes.empty());
  EXPECT_FALSE(mid.loaded);
  EXPECT_EQ(libtest::DumpLibrary(lib), full);
  // A further call after the dump still leaves exactly 11 placements.
  lib.LoadCellReferences(mid);
  EXPECT_EQ(mid.layers.at(kPlacementKey).Count(), 11);
}

// With "texts" lost, a cell whose texts name strings fails to load, naming "texts", instead of
// showing blank labels.
TEST(CellDataFile, TextsWhoseStringsAreLostFailTheirCell) {
  TempDir dir;
  {
    Library lib(dir.Path(), false);
    libtest::BuildSampleLibrary(lib);
    lib.Save();
  }
  // Only the strings file is removed; the cell data and the other files stay as saved.
  std::filesystem::remove(dir.File("texts"));
  Library lib(dir.Path(), false);
  lib.Open();
  Cell& label = *lib.cells[1];
  try {
    lib.LoadCell(label, true);
    ADD_FAILURE() << "labels without strings loaded";
  } catch (const Error& e) {
    EXPECT_STREQ(e.Tag(), "LIBIN");
    EXPECT_EQ(e.Message(), "Insufficient texts");
  }
  // The failed load leaves the cell unloaded and holding no texts at all.
  EXPECT_FALSE(label.loaded);
  EXPECT_EQ(label.texts.Count(), 0);
}

// While stored cells hold texts whose strings are lost, no new string is taken: once saved it
// would give their labels its string. A library that never had texts takes its first one.
TEST(CellDataFile, NewStringsAreRefusedWhileStoredCellsHoldLostTexts) {
  // lost holds a saved sample whose texts file is then removed; plain holds a library that never
  // had texts.
  TempDir lost, plain;
  libtest::SaveSampleLibrary(lost.Path());
  std::filesystem::remove(lost.File("texts"));
  Library lib(lost.Path(), false);
  lib.Open();
  try {
    // The call must throw before it adds anything: afterwards no string is held and the library
    // has no unsaved change.
    lib.AddEditedString("E3_TEXT");
    ADD_FAILURE() << "a new string took the place of a lost one";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message(),
              "Library " + lost.Path() + " lacks the file texts that its labels need: new texts are refused");
  }
  EXPECT_TRUE(lib.strings.empty());
  EXPECT_FALSE(lib.HasUnsavedChanges());
  {
    Library without(plain.Path(), false);
    // CreateEditedCell is used here with no change bits set by hand before Save.
    Cell& cell = *without.cells[without.CreateEditedCell("a")];
    libtest::AddShape(cell, MakeLayerKey(1, 0), {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{0, 0}}, true);
    without.Save();
  }
  Library fresh(plain.Path(), false);
  fresh.Open();
  // The first string of a library without texts gets index 0.
  EXPECT_EQ(fresh.AddEditedString("first"), 0u);
}

// The parameter is the gzip flag given to the Library that writes; every reader in these cases is
// opened with false.
class CellDataFileRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(CellDataFileRoundTrip, SavedLibraryReopensCellByCell) {
  TempDir dir;
  std::string built;
  {
    Library lib(dir.Path(), GetParam());
    libtest::BuildSampleLibrary(lib);
    built = libtest::DumpLibrary(lib);
    lib.Save();
    EXPECT_EQ(lib.Flags() & (kLibCellsChanged | kLibInfoDirty | kLibNamesDirty | kLibTextsDirty), 0u);
    for (auto& cell : lib.cells) EXPECT_FALSE(cell->Flags() & kCellModified);
  }
  // With gzip on, both info and the first data file exist with a .gz suffix; with it off, neither
  // .gz name exists.
  EXPECT_EQ(std::filesystem::exists(dir.File("info.gz")), GetParam());
  EXPECT_EQ(std::filesystem::exists(dir.File("db1.gz")), GetParam());
  Library lib(dir.Path(), false);
  lib.Open();
  // The reader was created with false, yet it takes gzip from the stored files.
  EXPECT_EQ(lib.gzip, GetParam());
  EXPECT_EQ(lib.name, "sample");
  EXPECT_EQ(lib.roots, std::vector<uint32_t>{3});
  EXPECT_EQ(lib.depth, 2u);
  EXPECT_EQ(libtest::DumpLibrary(lib), built);
}

TEST_P(CellDataFileRoundTrip, EditsSavedTwiceAcrossSessionsKeepEveryCell) {
  TempDir dir;
  {
    Library lib(dir.Path(), GetParam());
    libtest::BuildSampleLibrary(lib);
    lib.Save();
  }
  std::string edited;
  {
    // The second session saves twice. First it saves leaf's added shape. Then a moved placement in
    // mid, a new cell holding a text, and a new placement of that cell in mid all go into a second
    // Save.
    Library lib(dir.Path(), false);
    lib.Open();
    libtest::DumpLibrary(lib);
    uint32_t leaf = uint32_t(lib.FindIndex("leaf")), mid = uint32_t(lib.FindIndex("mid"));
    libtest::AddShape(*lib.cells[leaf], MakeLayerKey(1, 0), {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}}, true);
    ChangeBits(*lib.cells[leaf]) |= kCellModified;
    ChangeBits(lib) |= kLibCellsChanged;
    lib.Save();
    MoveFirstPlacement(lib, mid);
    uint32_t extra = lib.CreateCell("extra");
    // AddString returns the index the text stores; the kLibTextsDirty bit at the Save below covers
    // this new string.
    lib.cells[extra]->AddText(MakeLayerKey(9, 9), lib.AddString("new"), 3, 4, true);
    ChangeBits(*lib.cells[extra]) |= kCellModified;
    Place(lib, mid, Single(extra, 10, 10, 2));
    ChangeBits(lib) |= kLibCellsChanged | kLibNamesDirty | kLibTextsDirty;
    lib.Save();
    edited = libtest::DumpLibrary(lib);
  }
  // The reopened library must show both saves of the second session, not only the last one.
  EXPECT_EQ(Reopened(dir.Path()), edited);
  // A third session edits again on top of files that two earlier sessions wrote.
  {
    Library lib(dir.Path(), false);
    lib.Open();
    libtest::DumpLibrary(lib);
    MoveFirstPlacement(lib, uint32_t(lib.FindIndex("top")));
    ChangeBits(lib) |= kLibCellsChanged;
    lib.Save();
    edited = libtest::DumpLibrary(lib);
  }
  EXPECT_EQ(Reopened(dir.Path()), edited);
}

TEST_P(CellDataFileRoundTrip, RollOverStartsNewFilesAndNeverTruncatesOne) {
  TempDir dir;
  // A stray file under the next id must survive: it could hold sections of an older "info".
  std::string stray = dir.File(GetParam() ? "db2.gz" : "db2");
  // Three arbitrary bytes; the check below requires them to be unchanged after Save.
  libtest::WriteBytes(stray, {1, 2, 3});
  std::string built;
  {
    Library lib(dir.Path(), GetParam());
    // The limit is set low enough that the sample needs more than one data file, as the checks of
    // currentFileId and db3 below require.
    lib.rollOverBytes = 60;
    libtest::BuildSampleLibrary(lib);
    built = libtest::DumpLibrary(lib);
    lib.Save();
    // Id 2 already names the stray file, so the writer goes past it: the current id reaches at
    // least 3 and no cell is given fileId 2.
    EXPECT_GE(lib.currentFileId, 3);
    for (auto& cell : lib.cells) EXPECT_NE(cell->fileId, 2);
  }
  EXPECT_EQ(libtest::ReadBytes(stray), (Bytes{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(dir.File(GetParam() ? "db3.gz" : "db3")));
  EXPECT_EQ(Reopened(dir.Path()), built);
}

// Names the two instances Gzip and Plain after the bool parameter.
INSTANTIATE_TEST_SUITE_P(PlainAndGzip, CellDataFileRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Gzip" : "Plain"; });

TEST(CellDataFile, SectionsMatchHandWrittenBytes) {
  TempDir dir;
  Library lib(dir.Path(), false);
  libtest::BuildGoldenLibrary(lib);
  // The placement index decides the record order; both orders are written out by hand.
  const SpatialIndex& refs = lib.cells[0]->layers.at(kPlacementKey).index;
  // nearFirst is true when the first leaf of cell 0's placement index is the placement at x 100;
  // each branch picks the bytes for that order.
  bool nearFirst = static_cast<const SRef*>(refs.FirstLeaf()->payload)->x == 100;
  Bytes cell0 = nearFirst ? Bytes{0x00, 0x40, 0x00, 0x07, 0xc8, 0x01, 0x00, 0x20, 0x64, 0x28}
                          : Bytes{0x00, 0x40, 0x00, 0x07, 0xac, 0x02, 0x28, 0x20, 0x65, 0x29};
  Bytes cell1 = {0x00, 0x40, 0x0e, 0x07, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00};
  Bytes cell7 = {0x03, 0x00, 0x02, 0x00, 0x0b, 0x0e, 0x04};
  lib.Save();
  // The three sections are laid end to end in cell order 0, 1, 7. Because db1 must equal exactly
  // this, every other cell of the golden library writes no bytes.
  Bytes expected = cell0;
  expected.insert(expected.end(), cell1.begin(), cell1.end());
  expected.insert(expected.end(), cell7.begin(), cell7.end());
  EXPECT_EQ(libtest::ReadBytes(dir.File("db1")), expected);
  // Positions are byte offsets into db1. Cell 0's placements start at 0. Cell 7 starts at 20,
  // which is 10 + 10 bytes for cells 0 and 1. It has no placements (-1) and ends at 27, which is
  // 20 plus its 7 bytes.
  EXPECT_EQ(lib.cells[0]->referencePosition, 0);
  EXPECT_EQ(lib.cells[7]->geometryPosition, 20);
  EXPECT_EQ(lib.cells[7]->referencePosition, -1);
  EXPECT_EQ(lib.cells[7]->endPosition, 27);
}

TEST(CellDataFile, PlacementOfVoidCellIsDroppedAndNextOffsetStaysRight) {
  TempDir dir;
  {
    Library lib(dir.Path(), false);
    uint32_t parent = lib.CreateCell("parent");
    uint32_t hollow = lib.CreateCell("hollow");
    uint32_t child = lib.CreateCell("child");
    // Only child gets a shape; hollow stays empty and is not marked modified below.
    libtest::AddShape(*lib.cells[child], MakeLayerKey(1, 0), {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{0, 0}});
    Place(lib, parent, Single(hollow, 100, 0));
    Place(lib, parent, Single(child, 150, 20));
    // The placements of hollow come before and after child's, so child's record sits between two
    // that are dropped.
    Place(lib, parent, Single(hollow, -400, 9));
    for (uint32_t id : {parent, child}) ChangeBits(*lib.cells[id]) |= kCellModified;
    ChangeBits(lib) |= kLibCellsChanged | kLibNamesDirty;
    lib.Save();
  }
  Library lib(dir.Path(), false);
  lib.Open();
  Cell& parent = *lib.cells[0];
  lib.LoadCell(parent, true);
  const SpatialIndex& refs = parent.layers.at(kPlacementKey).index;
  ASSERT_EQ(refs.Count(), 1);
  // Id 2 is child in creation order; its offset 150,20 reads back intact although a dropped
  // placement came before it.
  EXPECT_EQ(libtest::Describe(*static_cast<const SRef*>(refs.FirstLeaf()->payload)), "ref 2 at 150,20 code 0 mag 1");
}

TEST(CellDataFile, CellWithOnlyPlacementsStartsWithThePlacementMarker) {
  TempDir dir;
  Library lib(dir.Path(), false);
  libtest::BuildSampleLibrary(lib);
  lib.Save();
  const Cell& top = *lib.cells[3];
  const Cell& label = *lib.cells[1];
  Bytes data = libtest::ReadBytes(dir.File("db1"));
  // "top" has a text, so its placements follow; "label" has texts only.
  EXPECT_GT(top.referencePosition, top.geometryPosition);
  // The two bytes checked at referencePosition are the placement marker that the placements begin
  // with.
  EXPECT_EQ(data[size_t(top.referencePosition)], 0x00);
  EXPECT_EQ(data[size_t(top.referencePosition) + 1], 0x40);
  // A cell with texts only has no reference position (-1) and carries kCellNoPlacements.
  EXPECT_EQ(label.referencePosition, -1);
  EXPECT_TRUE(label.Flags() & kCellNoPlacements);

  TempDir other;
  // A second library is written with WriteChangedCells and no Save. Cell a holds nothing but a
  // placement of b, and b holds one text.
  Library only(other.Path(), false);
  only.CreateCell("a");
  only.CreateCell("b");
  only.cells[1]->AddText(MakeLayerKey(1, 1), 0, 0, 0, false);
  Place(only, 0, Single(1, 3, 4));
  ChangeBits(*only.cells[0]) |= kCellModified;
  ChangeBits(*only.cells[1]) |= kCellModified;
  only.WriteChangedCells();
  // With nothing before its placements, a's reference position equals its geometry position, and
  // db1 opens with the marker.
  EXPECT_EQ(only.cells[0]->geometryPosition, only.cells[0]->referencePosition);
  EXPECT_EQ(libtest::ReadBytes(other.File("db1"))[0], 0x00);
  EXPECT_EQ(libtest::ReadBytes(other.File("db1"))[1], 0x40);
}

TEST(CellDataFile, WriterRefusesWhatTheReaderCouldNotTellApart) {
  struct Case {
    const char* what;
    std::function<void(Library&, uint32_t, uint32_t)> build;
    const char* message;
  };
  // Each case puts one bad item into cell a. The valid cell b holds a text, so a placement of b is
  // not dropped as the placement of an empty cell.
  std::vector<Case> cases = {
      {"shape on the placement layer",
       [](Library& lib, uint32_t a, uint32_t) {
         // Any datatype on kPlacementLayer is refused, not only the datatype inside kPlacementKey.
         libtest::AddShape(*lib.cells[a], MakeLayerKey(kPlacementLayer, 3), {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{0, 0}});
       },
       "Wrong layer format"},
      {"text on the placement layer",
       [](Library& lib, uint32_t a, uint32_t) { lib.cells[a]->AddText(kPlacementKey, 0, 1, 1, false); },
       "Wrong layer format"},
      {"array without columns",
       [](Library& lib, uint32_t a, uint32_t b) { Place(lib, a, Array(b, 0, 0, 0, 2, 10, 10)); }, "Wrong format"},
      {"magnification NaN",
       [](Library& lib, uint32_t a, uint32_t b) {
         Place(lib, a, Single(b, 0, 0, 0, std::numeric_limits<float>::quiet_NaN()));
       },
       "Wrong format"},
      {"placement of an unknown id",
       [](Library& lib, uint32_t a, uint32_t) {
         // Id 9 names no cell, so there is no cell box to derive from. The placement's box and a's
         // box are set by hand.
         lib.cells[a]->AddPlacement(Single(9, 0, 0), Box(0, 0, 1, 1));
         lib.cells[a]->box = Box(0, 0, 1, 1);
       },
       "Cell id invalid"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Library lib(dir.Path(), false);
    uint32_t a = lib.CreateCell("a");
    uint32_t b = lib.CreateCell("b");
    lib.cells[b]->AddText(MakeLayerKey(1, 0), 0, 0, 0, false);
    c.build(lib, a, b);
    ChangeBits(*lib.cells[a]) |= kCellModified;
    ChangeBits(lib) |= kLibCellsChanged;
    try {
      lib.WriteChangedCells();
      ADD_FAILURE() << c.what << " written";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
      EXPECT_STREQ(e.Tag(), "LIBOUT") << c.what;
    }
    // A failed write leaves the cell as it was: modified, without a section.
    EXPECT_TRUE(lib.cells[a]->Flags() & kCellModified) << c.what;
    // fileId stays 0 when no section was assigned to the cell.
    EXPECT_EQ(lib.cells[a]->fileId, 0) << c.what;
    EXPECT_TRUE(lib.Flags() & kLibCellsChanged) << c.what;
  }
}

// Loads cell `id` of the library in dir after changing it with edit; gives "" or the error's tag.
template <typename F>
std::string LoadTag(const std::string& dir, uint32_t id, F edit) {
  Library lib(dir, false);
  lib.Open();
  Cell& cell = *lib.cells[id];
  edit(cell);
  try {
    lib.LoadCell(cell, true);
    // Placements are read too, so a fault in the placement part also yields a tag.
    lib.LoadCellReferences(cell);
  } catch (const Error& e) {
    EXPECT_TRUE(cell.layers.empty() && cell.shapes.empty() && cell.texts.Count() == 0);
    return e.Tag();
  }
  return "";
}

// Sections cut short, in the file or by their end position, and sections with a byte changed:
// each gives a LIBIN Error or a cell, never a crash or a hang.
TEST(CellDataFile, CorruptOrTruncatedSectionsGiveErrorOrACell) {
  TempDir source;
  {
    Library lib(source.Path(), false);
    libtest::BuildSampleLibrary(lib);
    lib.Save();
  }
  // data is the whole of db1. Every cut or changed copy goes to dir, which shares info, names and
  // texts with the source.
  Bytes data = libtest::ReadBytes(source.File("db1"));
  TempDir dir;
  for (const char* file : {"info", "names", "texts"}) {
    std::filesystem::copy_file(source.File(file), dir.File(file));
  }
  // original supplies the stored section bounds of cells 0 to 3.
  Library original(source.Path(), false);
  original.Open();
  for (uint32_t id = 0; id < 4; ++id) {
    const Cell& cell = *original.cells[id];
    // The file is cut at each offset from the section's start to one byte short of its end, while
    // the index still says the section runs to endPosition; each cut must fail.
    for (int32_t end = cell.geometryPosition; end < cell.endPosition; ++end) {
      libtest::WriteBytes(dir.File("db1"), Bytes(data.begin(), data.begin() + end));
      EXPECT_EQ(LoadTag(dir.Path(), id, [](Cell&) {}), "LIBIN") << id << " cut at " << end;
      libtest::WriteBytes(dir.File("db1"), data);
      // This time the file is whole and only the index's end moves back. A reference position past
      // the new end is pulled back to it, and such a cell may still load.
      std::string tag = LoadTag(dir.Path(), id, [end](Cell& c) {
        c.endPosition = end;
        if (c.referencePosition > end) c.referencePosition = end;
      });
      EXPECT_TRUE(tag == "" || tag == "LIBIN") << id << " ended at " << end;
    }
    for (int32_t at = cell.geometryPosition; at < cell.endPosition; ++at) {
      // Each byte of the section is set in turn to each of five values.
      for (uint8_t value : {0x00, 0x40, 0x7f, 0x80, 0xff}) {
        Bytes changed = data;
        changed[size_t(at)] = value;
        libtest::WriteBytes(dir.File("db1"), changed);
        std::string tag = LoadTag(dir.Path(), id, [](Cell&) {});
        EXPECT_TRUE(tag == "" || tag == "LIBIN") << id << " byte " << at << " = " << int(value);
      }
    }
  }
}

TEST(CellDataFile, MissingOrCorruptCompressedDataFileGivesError) {
  TempDir dir;
  {
    Library lib(dir.Path(), true);
    libtest::BuildSampleLibrary(lib);
    lib.Save();
  }
  Bytes data = libtest::ReadBytes(dir.File("db1.gz"));
  // Only the first half of the compressed stream is kept; after that, the file is removed
  // entirely. Both reads of cell 3 must give LIBIN.
  libtest::WriteBytes(dir.File("db1.gz"), Bytes(data.begin(), data.begin() + long(data.size() / 2)));
  EXPECT_EQ(LoadTag(dir.Path(), 3, [](Cell&) {}), "LIBIN");
  std::filesystem::remove(dir.File("db1.gz"));
  EXPECT_EQ(LoadTag(dir.Path(), 3, [](Cell&) {}), "LIBIN");
}

}  // namespace

// Shapes the writer would merge or drop on the next save are refused when loaded: a repeated
// or descending position, a record repeated in a layer, a layer written twice.
TEST(CellDataFile, SectionsThatASaveWouldChangeAreRefused) {
  // block writes a header carrying the group count, then for each group the bytes of rect followed
  // by that group's own bytes; join concatenates two blocks.
  const Bytes rect = {0x04, 0x00, 0x00, 0x00, 0x14, 0x14};
  auto block = [&](std::vector<Bytes> groups) {
    Bytes out = {0x01, 0x00, 0x00, uint8_t(groups.size())};
    for (const Bytes& g : groups) {
      out.insert(out.end(), rect.begin(), rect.end());
      out.insert(out.end(), g.begin(), g.end());
    }
    return out;
  };
  auto join = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    Bytes section;
    bool loads;
  };
  // Only the first case loads. Each of the others breaks one rule named in the comment above the
  // test.
  const Case cases[] = {
      {"two positions in order", block({{0x02, 0x00, 0x00, 0x14, 0x00}}), true},
      {"a repeated position", block({{0x02, 0x00, 0x00, 0x00, 0x00}}), false},
      {"a descending position", block({{0x02, 0x14, 0x00, 0x15, 0x00}}), false},
      {"a repeated record", block({{0x01, 0x00, 0x00}, {0x01, 0x14, 0x00}}), false},
      {"a layer written twice", join(block({{0x01, 0x00, 0x00}}), block({{0x01, 0x14, 0x00}})), false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    {
      Library lib(dir.Path(), false);
      uint32_t id = lib.CreateCell("a");
      // The saved one-shape cell gives info and names a cell 0; db1 is then overwritten with the
      // case's bytes.
      libtest::AddShape(*lib.cells[id], MakeLayerKey(1, 0), {{0, 0}, {30, 0}, {30, 10}, {0, 10}}, {{0, 0}});
      ChangeBits(*lib.cells[id]) |= kCellModified;
      ChangeBits(lib) |= kLibCellsChanged | kLibNamesDirty;
      lib.Save();
    }
    libtest::WriteBytes(dir.File("db1"), c.section);
    Library lib(dir.Path(), false);
    lib.Open();
    Cell& cell = *lib.cells[0];
    // endPosition is set to the new section's length, since the stored index still holds the old
    // one.
    cell.endPosition = int32_t(c.section.size());
    try {
      lib.LoadCell(cell, true);
      EXPECT_TRUE(c.loads) << c.what;
      std::string loaded = libtest::DumpCell(lib, cell);
      // A section that loads must survive a rewrite and a reload with an unchanged dump.
      ChangeBits(cell) |= kCellModified;
      lib.WriteChangedCells();
      cell.Clear();
      lib.LoadCell(cell, true);
      EXPECT_EQ(libtest::DumpCell(lib, cell), loaded) << c.what;
    } catch (const Error& e) {
      EXPECT_FALSE(c.loads) << c.what << ": " << e.what();
      EXPECT_EQ(e.Message(), "Wrong format") << c.what;
      EXPECT_STREQ(e.Tag(), "LIBIN") << c.what;
    }
  }
}

// The placement marker must stand at the reference position of the index: loading reads
// placements from the marker, an export from that position, and both must read the same.
TEST(CellDataFile, PlacementMarkerAwayFromTheReferencePositionIsRefused) {
  TempDir dir;
  {
    Library lib(dir.Path(), false);
    libtest::BuildGoldenLibrary(lib);
    lib.Save();
  }
  // Golden cell 0's placements start at 0, as the byte test shows. Here -1 claims there are none
  // while the section has them, and 2 points inside the records.
  auto loadError = [&](int32_t referencePosition, bool placementsAlone) {
    Library lib(dir.Path(), false);
    lib.Open();
    Cell& cell = *lib.cells[0];
    cell.referencePosition = referencePosition;
    try {
      // With placementsAlone, LoadCellReferences reads the placements before the full LoadCell.
      if (placementsAlone) lib.LoadCellReferences(cell);
      lib.LoadCell(cell, true);
    } catch (const Error& e) {
      return e.Message();
    }
    return std::string("loaded");
  };
  EXPECT_EQ(loadError(0, false), "loaded");
  EXPECT_EQ(loadError(0, true), "loaded");
  EXPECT_EQ(loadError(-1, false), "Wrong format");
  EXPECT_EQ(loadError(2, true), "Wrong format");
}
