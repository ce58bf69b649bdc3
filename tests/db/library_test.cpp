/*
 * Tests of Library and Cell basics that touch no lock or commit: names for new cells, lookups in
 * the name map and string table, the box of a lone text, clearing and reloading a cell, and the
 * return of pooled records when a library is destroyed. Four tests use a library whose directory
 * is never written; the last two save the sample library into a temporary directory and open it
 * again.
 */
#include "db/library.h"

#include <gtest/gtest.h>

#include <string>

#include "db/trans.h"
#include "tests/db/change_bits.h"
#include "tests/db/library_test_util.h"

namespace {

using libtest::TempDir;

// As the expectations trace: with AND2_1 to AND2_9 taken, a search from 1 or from 5 lands on 10; a
// base ending in an underscore gets no separator added, while an empty base still gets one, giving
// _t7.
TEST(Library, MakeCellNameAddsSeparatorSuffixAndFirstFreeNumber) {
  Library lib("unused", false);
  EXPECT_EQ(lib.MakeCellName("AND2", "", 1), "AND2_1");
  for (int i = 1; i <= 9; ++i) lib.CreateCell("AND2_" + std::to_string(i));
  EXPECT_EQ(lib.MakeCellName("AND2", "", 1), "AND2_10");
  EXPECT_EQ(lib.MakeCellName("AND2", "", 5), "AND2_10");
  EXPECT_EQ(lib.MakeCellName("top_", "x", 1), "top_x1");
  lib.CreateCell("top_x1");
  lib.CreateCell("top_x2");
  EXPECT_EQ(lib.MakeCellName("top_", "x", 1), "top_x3");
  EXPECT_EQ(lib.MakeCellName("", "t", 7), "_t7");
}

TEST(Library, CreateCellEntersNameAndFindIndexFindsIt) {
  Library lib("unused", false);
  EXPECT_EQ(lib.CreateCell("a"), 0u);
  EXPECT_EQ(lib.CreateCell("b"), 1u);
  EXPECT_EQ(lib.FindIndex("b"), 1);
  EXPECT_EQ(lib.FindIndex("c"), -1);
  EXPECT_STREQ(lib.cells[1]->Name(), "b");
  // A clashing name keeps its first id; the new cell shares the entry.
  EXPECT_EQ(lib.CreateCell("a"), 2u);
  EXPECT_EQ(lib.FindIndex("a"), 0);
  EXPECT_EQ(lib.cells[2]->name, lib.cells[0]->name);
  // With three cells, id 3 is past the end and -1 is negative, and GetCell gives null for both.
  EXPECT_EQ(lib.GetCell(3), nullptr);
  EXPECT_EQ(lib.GetCell(-1), nullptr);
}

TEST(Library, TextStringOutsideTheTableIsEmpty) {
  Library lib("unused", false);
  EXPECT_EQ(lib.AddString("x"), 0u);
  EXPECT_EQ(lib.AddString("y"), 1u);
  EXPECT_EQ(lib.AddString("x"), 0u);
  EXPECT_EQ(lib.TextString(1), "y");
  // Ids beyond the two stored strings, up to UINT32_MAX, give the empty string rather than
  // failing.
  EXPECT_EQ(lib.TextString(2), "");
  EXPECT_EQ(lib.TextString(UINT32_MAX), "");
}

TEST(Cell, TextOnEmptyCellGivesPointBoxThatIsNotVoid) {
  Library lib("unused", false);
  Cell& cell = *lib.cells[lib.CreateCell("t")];
  cell.AddText(MakeLayerKey(4, 1), 0, 7, -3, true);
  // One text at (7,-3) makes a single-point box that IsEmpty reports, yet the modified cell is not
  // void, while a default Cell is.
  EXPECT_EQ(cell.box, Box(7, -3, 7, -3));
  EXPECT_TRUE(cell.box.IsEmpty());
  ChangeBits(cell) |= kCellModified;
  EXPECT_FALSE(cell.IsVoid());
  EXPECT_EQ(cell.layers.at(MakeLayerKey(4, 1)).Count(), 1);
  Cell untouched;
  EXPECT_TRUE(untouched.IsVoid());
}

TEST(Cell, ClearKeepsBoxAndPositionsAndTheCellLoadsAgain) {
  TempDir dir;
  std::string before;
  {
    Library lib(dir.Path(), false);
    libtest::BuildSampleLibrary(lib);
    lib.Save();
  }
  Library lib(dir.Path(), false);
  lib.Open();
  Cell& top = *lib.cells[size_t(lib.FindIndex("top"))];
  // Loading with true also fills the layer indexes, so the dump taken before Clear counts their
  // entries too.
  lib.LoadCell(top, true);
  before = libtest::DumpCell(lib, top);
  Box box = top.box;
  int32_t geometry = top.geometryPosition, end = top.endPosition;
  // Clear drops the contents but keeps the box and the file positions, and the second LoadCell
  // reads from those positions.
  top.Clear();
  EXPECT_TRUE(top.layers.empty());
  EXPECT_TRUE(top.shapes.empty());
  EXPECT_EQ(top.texts.Count(), 0);
  EXPECT_EQ(top.box, box);
  EXPECT_EQ(top.geometryPosition, geometry);
  EXPECT_EQ(top.endPosition, end);
  lib.LoadCell(top, true);
  EXPECT_EQ(libtest::DumpCell(lib, top), before);
}

TEST(Library, DestructionReturnsEveryRecordToItsPool) {
  // A second build after the first was destroyed must be served from the free lists alone.
  TempDir dir;
  auto buildAndLoad = [&] {
    Library lib(dir.Path(), false);
    libtest::BuildSampleLibrary(lib);
    lib.Save();
    Library again(dir.Path(), false);
    again.Open();
    libtest::DumpLibrary(again);
  };
  // The first run fills the pools; LastIndex after it is the high-water mark that the second run
  // must not pass.
  buildAndLoad();
  int64_t texts = TextItemPool().Allocator().LastIndex();
  int64_t groups = ShapeGroupPool::Pool().Allocator().LastIndex();
  int64_t positions = PositionPool::Pool().Allocator().LastIndex();
  int64_t nodes = SpatialNodePool().Allocator().LastIndex();
  int64_t listNodes = ListNodePool().Allocator().LastIndex();
  buildAndLoad();
  EXPECT_EQ(TextItemPool().Allocator().LastIndex(), texts);
  EXPECT_EQ(ShapeGroupPool::Pool().Allocator().LastIndex(), groups);
  EXPECT_EQ(PositionPool::Pool().Allocator().LastIndex(), positions);
  EXPECT_EQ(SpatialNodePool().Allocator().LastIndex(), nodes);
  EXPECT_EQ(ListNodePool().Allocator().LastIndex(), listNodes);
}

}  // namespace
