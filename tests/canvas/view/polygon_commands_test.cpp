/*
 * Checks the polygon edit commands on EditLibrary: inserting, pasting and deleting polygons;
 * sizing, flipping, rotating and snapping the selection; and merging and subtracting shapes on a
 * layer. EditLibrary shows a top cell with a metal square at 200,200 and a leaf placed at 100,0.
 * Each command takes a Target with an optional layer row and returns an EditOutcome, whose redraw,
 * status and errorLine the tests read. Stored results are checked through shape and index boxes,
 * cell and library bits, and a dump after Save and reopening. Refusals and engine failures must
 * leave the dump and the bits untouched.
 */
#include "canvas/view/polygon_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/db_polygon.h"
#include "db/poly/boolean.h"
#include "tests/canvas/view/edit_test_library.h"
#include "tests/db/change_bits.h"

namespace {

using edittest::EditLibrary;
using edittest::IndexedBoxes;
using edittest::kMetal;
using edittest::kVia;
using edittest::Rect;
using edittest::ShapeBoxes;
using Boxes = std::vector<Box>;

TEST(InsertPolygon, NewSelectionGoesIntoTheShownCellGrowsItsBoxAndSetsTheBits) {
  EditLibrary t;
  const uint64_t generation = t.lib.editGeneration;
  t.Select(Rect(300, 300, 340, 320));
  ringtest::AddRing(t.edit.selectionRing, Rect(360, 300, 370, 310));
  // The two rings of one selection are stored as two shapes.
  EXPECT_TRUE(InsertPolygon(t.Target()).redraw);
  // Every ring is stored and indexed.
  EXPECT_EQ(IndexedBoxes(t.Top(), kMetal), (Boxes{{200, 200, 210, 210}, {300, 300, 340, 320}, {360, 300, 370, 310}}));
  // The box grows to reach the new corner 370,320, which brings the info and hierarchy bits along
  // with the cells bit.
  EXPECT_EQ(t.Top().box, Box(0, 0, 370, 320));
  EXPECT_EQ(t.Top().Flags() & kCellModified, kCellModified);
  EXPECT_EQ(t.lib.Flags(), kLibCellsChanged | kLibInfoDirty | kLibHierarchyDirty);
  // Each stored edit advances editGeneration, and the selection is cleared.
  EXPECT_GT(t.lib.editGeneration, generation);
  EXPECT_FALSE(t.edit.HasSelection());
  // Inside the box no growth bits; a selected layer row moves the polygon to that layer.
  t.ClearFlags();
  t.Select(Rect(50, 50, 60, 60));
  // Row 1 selects the via layer. 50,50 to 60,60 lies inside the box, so only the cells bit is set.
  InsertPolygon(t.Target(1));
  EXPECT_EQ(t.lib.Flags(), kLibCellsChanged);
  EXPECT_EQ(ShapeBoxes(t.Top(), kVia), (Boxes{{50, 50, 60, 60}}));
  t.lib.Save();
  EXPECT_EQ(t.Reopened(), t.Dump());
}

TEST(InsertPolygon, PickedShapeIsReplacedInItsOwnCellOnce) {
  EditLibrary t;
  // The leaf's square at (0, 0), reached through the placement at (100, 0).
  ASSERT_TRUE(t.Pick(Point(105, 5)));
  // The moved selection is mapped back through the placement, so 50 up in the shown cell is 50 up
  // in the leaf: 0,0..10,10 becomes 0,50..10,60.
  t.edit.selectionRing.Translate(0, 50);
  InsertPolygon(t.Target());
  // Both placements show the moved square; the record's other position stays.
  EXPECT_EQ(IndexedBoxes(t.Leaf(), kMetal), (Boxes{{0, 50, 10, 60}, {20, 0, 30, 10}}));
  EXPECT_EQ(ShapeBoxes(t.Top(), kMetal), (Boxes{{200, 200, 210, 210}}));
  EXPECT_EQ(t.Leaf().Flags() & kCellModified, kCellModified);
  // Only the leaf is marked modified; the top cell that holds the placement is not.
  EXPECT_EQ(t.Top().Flags() & kCellModified, 0);
  EXPECT_EQ(t.lib.Flags(), kLibCellsChanged | kLibInfoDirty | kLibHierarchyDirty);
  // A picked text moves to the top-left corner of its rectangle, in its own cell.
  ASSERT_TRUE(t.Pick(Point(115, 5)));
  // The text at leaf 15,5 moves by −5, 3 and lands at 10,8, a point box in the via index.
  t.edit.selectionRing.Translate(-5, 3);
  InsertPolygon(t.Target());
  EXPECT_EQ(IndexedBoxes(t.Leaf(), kVia), (Boxes{{10, 8, 10, 8}}));
  t.lib.Save();
  EXPECT_EQ(t.Reopened(), t.Dump());
}

TEST(InsertPolygon, ARingTooLargeForARecordIsRefusedAndThePickedShapeStays) {
  EditLibrary t;
  const std::string before = t.Dump();
  ASSERT_TRUE(t.Pick(Point(125, 5)));
  // A staircase of kMaxPolygonVertices + 1 vertices in place of the picked square.
  t.edit.selectionRing.Clear();
  // Each step adds two vertices, so the ring passes the vertex limit a record holds.
  ringtest::Ring stairs{{0, 0}};
  for (int32_t i = 0; i < int32_t(kMaxPolygonVertices / 2); ++i) {
    stairs.emplace_back(2 * i, 2 * i + 2);
    stairs.emplace_back(2 * i + 2, 2 * i + 2);
  }
  stairs.emplace_back(stairs.back().x, 0);
  ringtest::AddRing(t.edit.selectionRing, stairs);
  // The limit is reported as an error line rather than through the status.
  EXPECT_EQ(InsertPolygon(t.Target()).errorLine, "ERROR: DB: Number of points exceeded limit\n");
  // The selection stays as shown, not mapped into the leaf.
  EXPECT_EQ(t.edit.selectionRing.GetBoundingBox().x1, 0);
  EXPECT_EQ(t.Dump(), before);
  EXPECT_EQ(t.lib.Flags(), 0u);
}

TEST(PasteAndDelete, PasteKeepsTheSourceAndDeleteRemovesOnlyThePick) {
  EditLibrary t;
  ASSERT_TRUE(t.Pick(Point(205, 205)));
  // Paste turns the pick into a fresh selection shifted by 100, −100. Delete then finds no pick
  // and gives no redraw, while Insert adds a copy at 300,100.
  PastePolygon(t.edit);
  EXPECT_FALSE(DeletePolygon(t.Target()).redraw);
  InsertPolygon(t.Target());
  EXPECT_EQ(ShapeBoxes(t.Top(), kMetal), (Boxes{{200, 200, 210, 210}, {300, 100, 310, 110}}));
  // A pasted text selection becomes a 1 x 1 polygon.
  ASSERT_TRUE(t.Pick(Point(115, 5)));
  PastePolygon(t.edit);
  InsertPolygon(t.Target());
  // The text's point 115,5 in the shown cell, shifted by the same 100, −100, becomes the corner
  // 215,−95 of a 1 by 1 square on the via layer.
  EXPECT_EQ(ShapeBoxes(t.Top(), kVia), (Boxes{{215, -96, 216, -95}}));
  t.lib.Save();
  t.ClearFlags();
  // 25,5 hits the leaf square's second position at 20,0. Deleting it leaves the record with only
  // 0,0 and sets the hierarchy bit with the cells bit.
  ASSERT_TRUE(t.Pick(Point(25, 5)));
  EXPECT_TRUE(DeletePolygon(t.Target()).redraw);
  EXPECT_EQ(IndexedBoxes(t.Leaf(), kMetal), (Boxes{{0, 0, 10, 10}}));
  EXPECT_EQ(t.lib.Flags(), kLibCellsChanged | kLibHierarchyDirty);
  // Deleting a picked text removes it from both the leaf's text list and the via index.
  ASSERT_TRUE(t.Pick(Point(15, 5)));
  DeletePolygon(t.Target());
  EXPECT_EQ(t.Leaf().texts.Count(), 0);
  EXPECT_TRUE(IndexedBoxes(t.Leaf(), kVia).empty());
  t.lib.Save();
  EXPECT_EQ(t.Reopened(), t.Dump());
}

TEST(EditCommands, RefusalsChangeNothing) {
  EditLibrary t;
  const std::string before = t.Dump();
  ScriptedCanvasPrompts prompts;
  // A polyline still being drawn: its ends lack ring links.
  for (const Point& p : {Point(0, 0), Point(50, 0), Point(50, 50)}) t.edit.selectionRing.PushBack(p);
  EXPECT_EQ(InsertPolygon(t.Target()).status, kNotConnectedStatus);
  EXPECT_EQ(SizingPolygon(t.Target(prompts)).status, kNotConnectedStatus);
  EXPECT_EQ(SubtractPolygons(t.Target()).status, kNotConnectedStatus);
  EXPECT_TRUE(prompts.asked.empty());
  // Closed right after it started: the clean-up leaves nothing, so nothing is stored.
  t.Select({{0, 0}, {5, 5}});
  // Insert refuses with the same status, and the selection is cleared rather than kept.
  EXPECT_EQ(InsertPolygon(t.Target()).status, kNotConnectedStatus);
  EXPECT_FALSE(t.edit.HasSelection());

  // Merge needs a layer row: no row and row 2 both give this refusal. Row 1, the via layer, is
  // refused because the top cell has no via shapes yet.
  EXPECT_EQ(MergePolygons(t.Target()).status, "Layer must be selected, cancel polygon merge");
  EXPECT_EQ(MergePolygons(t.Target(2)).status, "Layer must be selected, cancel polygon merge");
  EXPECT_EQ(MergePolygons(t.Target(1)).status, "Selected layer does not exist in top cell");
  t.Select({{0, 0}, {40, 0}, {40, 40}, {20, 60}});
  // Subtract takes only a rectangle, and this four-point shape is not one.
  EXPECT_EQ(SubtractPolygons(t.Target()).status, "Subtracting rectangle must be drawn , cancel");
  t.Select(Rect(0, 0, 40, 40), kVia);
  // A via rectangle is refused because the top cell has no via layer.
  EXPECT_EQ(SubtractPolygons(t.Target()).status, "Selected layer does not exist in top cell");
  EXPECT_EQ(t.Dump(), before);
  EXPECT_EQ(t.lib.Flags(), 0u);
}

TEST(EditCommands, AnEngineThatGivesUpReportsItAndChangesNothing) {
  EditLibrary t;
  // A bowtie whose crossing lies off the grid: every boolean on it splits pieces there.
  const ringtest::Ring bowtie = {{0, 0}, {101, 100}, {101, 0}, {0, 100}};
  RingSet shape;
  ringtest::AddRing(shape, bowtie);
  t.Top().AddPolygonEdit(shape, kVia);
  t.lib.Save();
  t.ClearFlags();
  const std::string before = t.Dump();
  // The scoped budget of 0, 0 lasts for the rest of the test, and each command below then reports
  // Polygons too complex.
  ringtest::ScopedSplitBudget budget{SplitBudget{0, 0}};
  const std::string tooComplex = "ERROR: DRC: Polygons too complex\n";
  ScriptedCanvasPrompts prompts;
  prompts.texts = {"5"};
  t.Select(bowtie, kVia);
  EXPECT_EQ(SizingPolygon(t.Target(prompts)).errorLine, tooComplex);
  // The ring as drawn, read from its last point, which heads the set.
  const ringtest::Ring drawn = {bowtie[3], bowtie[0], bowtie[1], bowtie[2]};
  EXPECT_EQ(ringtest::ExtractRings(t.edit.selectionRing), std::vector<ringtest::Ring>{drawn});
  for (const RingVertex* v = t.edit.selectionRing.Head(); v; v = v->next) EXPECT_EQ(v->flags, 0);
  EXPECT_EQ(MergePolygons(t.Target(1)).errorLine, tooComplex);
  t.Select(Rect(50, -10, 200, 50), kVia);
  EXPECT_EQ(SubtractPolygons(t.Target()).errorLine, tooComplex);
  // The subtracting rectangle stays selected with its four vertices.
  EXPECT_EQ(t.edit.selectionRing.VertexCount(), 4u);
  EXPECT_EQ(t.Dump(), before);
  EXPECT_EQ(t.lib.Flags(), 0u);
}

TEST(ReshapeSelection, SizingFlipsRotateAndSnap) {
  // Parsing takes the leading integer and multiplies it by the unit. No digits give 0, −3 at 4.0
  // gives −12, trailing text is ignored, −3 at 0.5 gives −1.5 which becomes −2, and a blank field
  // gives no value at all.
  EXPECT_EQ(ParseSizingAmount("abc", 1.0), 0);
  EXPECT_EQ(ParseSizingAmount("-3", 4.0), -12);
  EXPECT_EQ(ParseSizingAmount(" 12abc 7", 1.0), 12);
  EXPECT_EQ(ParseSizingAmount("-3", 0.5), -2);
  EXPECT_EQ(ParseSizingAmount("  ", 1.0), std::nullopt);

  EditLibrary t;
  t.lib.unitsPerNm = 2.0;
  ScriptedCanvasPrompts prompts;
  // At 2.0 units per nanometre the answer 5 sizes by 10, so 0,0,100,40 grows to −10,−10,110,50 and
  // keeps four corners. The blank second answer cancels.
  prompts.texts = {"5", "  "};
  t.Select(Rect(0, 0, 100, 40));
  EXPECT_TRUE(SizingPolygon(t.Target(prompts)).redraw);
  EXPECT_FALSE(SizingPolygon(t.Target(prompts)).redraw);
  EXPECT_EQ(t.edit.selectionRing.GetBoundingBox(), Box(-10, -10, 110, 50));
  EXPECT_EQ(t.edit.selectionRing.VertexCount(), 4u);

  t.Select(Rect(-3, 10, 0, 15));
  // c = 2 * floor(-3 / 2) = -4: the odd-width selection moves by one unit.
  FlipXPolygon(t.edit);
  EXPECT_EQ(t.edit.selectionRing.GetBoundingBox(), Box(-4, 10, -1, 15));
  // The same rule on y gives c = 2 * floor((10 + 15) / 2) = 24, and y becomes 24 − y, so 10..15
  // becomes 9..14.
  FlipYPolygon(t.edit);
  EXPECT_EQ(t.edit.selectionRing.GetBoundingBox(), Box(-4, 9, -1, 14));
  // About the set's first vertex, (10, 15), the point added last.
  t.Select({{10, 10}, {30, 10}, {30, 15}, {10, 15}});
  // A quarter turn counter-clockwise: relative to 10,15 the vertex 10,10 sits at 0,−5 and goes to
  // 5,0, giving 15,15.
  Rotate90Polygon(t.edit);
  EXPECT_EQ(ringtest::RingFrom(t.edit.selectionRing.Head()), (ringtest::Ring{{10, 15}, {15, 15}, {15, 35}, {10, 35}}));
  t.Select({{3, 4}, {17, 4}, {17, 26}});
  // On a grid of 1 nothing moves, so there is no redraw.
  EXPECT_FALSE(SnapPolygon(t.edit, 1).redraw);
  // Each coordinate goes to the nearest multiple of 10: 3,4 to 0,0, 17,4 to 20,0 and 17,26 to
  // 20,30. None of these reshapes touch the library bits.
  EXPECT_TRUE(SnapPolygon(t.edit, 10).redraw);
  EXPECT_EQ(ringtest::RingFrom(t.edit.selectionRing.Head()), (ringtest::Ring{{20, 30}, {0, 0}, {20, 0}}));
  EXPECT_EQ(t.lib.Flags(), 0u);
}

// The shown cell gets two overlapping metal rectangles, a square apart and a metal text.
struct MergeLibrary : EditLibrary {
  // The two rectangles at 0,300 and 50,300 overlap over 50..100 by 300..350, the two squares
  // overlap over 505..510, and the text sits at 520,320. Saving and then clearing the bits leaves
  // each test seeing only the changes of its own command.
  MergeLibrary() {
    libtest::AddShape(Top(), kMetal, Rect(0, 0, 100, 50), {{0, 300}}, true);
    libtest::AddShape(Top(), kMetal, Rect(0, 0, 50, 100), {{50, 300}}, true);
    libtest::AddShape(Top(), kMetal, Rect(0, 0, 10, 10), {{500, 300}, {505, 305}}, true);
    Top().AddText(kMetal, lib.AddString("net"), 520, 320, true);
    ChangeBits(Top()) |= kCellModified;
    ChangeBits(lib) |= kLibCellsChanged | kLibTextsDirty;
    lib.Save();
    ClearFlags();
  }
};

TEST(MergePolygons, WholeLayerOrTheShapesMeetingTheAreaAndTextsStayIndexed) {
  MergeLibrary area;
  area.session.SetLastZoomedArea(Box(-10, 290, 120, 410));
  // Row 0 is metal. The last zoomed area covers only the two rectangles, so they merge into one
  // shape with box 0,300 to 100,400, while the squares outside it stay apart.
  EXPECT_TRUE(MergePolygons(area.Target(0)).redraw);
  EXPECT_EQ(ShapeBoxes(area.Top(), kMetal),
            (Boxes{{0, 300, 100, 400}, {200, 200, 210, 210}, {500, 300, 510, 310}, {505, 305, 515, 315}}));
  EXPECT_EQ(area.lib.Flags() & kLibCellsChanged, kLibCellsChanged);
  area.lib.Save();
  EXPECT_EQ(area.Reopened(), area.Dump());

  MergeLibrary whole;
  // With no zoomed area the whole layer merges: the two squares join into 500,300 to 515,315, and
  // the text stays in the index as a point box.
  MergePolygons(whole.Target(0));
  EXPECT_EQ(IndexedBoxes(whole.Top(), kMetal),
            (Boxes{{0, 300, 100, 400}, {200, 200, 210, 210}, {500, 300, 515, 315}, {520, 320, 520, 320}}));
  whole.lib.Save();
  EXPECT_EQ(whole.Reopened(), whole.Dump());
}

TEST(MergePolygons, KeepsEveryLobeOfAShapeThatCrossesItself) {
  EditLibrary t;
  RingSet bowtie;
  ringtest::AddRing(bowtie, {{0, 0}, {100, 100}, {100, 0}, {0, 100}});
  t.Top().AddPolygonEdit(bowtie, kVia);
  EXPECT_TRUE(MergePolygons(t.Target(1)).redraw);
  // The lobe wound clockwise stays; the two touch at the crossing and stay apart.
  EXPECT_EQ(ShapeBoxes(t.Top(), kVia), (Boxes{{0, 0, 50, 100}, {50, 0, 100, 100}}));
}

TEST(MergePolygons, EdgesAlongTheEndsOfTheCoordinateRangeMerge) {
  EditLibrary t;
  // Edges along the ends of the coordinate range whose rounded crossings once climbed without
  // end, so that the merge failed; the pieces near a rounded crossing now settle into it.
  const ringtest::Ring crossings = {{-2147483647, -2147483647 - 1}, {-2147483647 - 1, 2147483646},
                                    {-2147483646, -2147483647 - 1}, {-2147483647 - 1, 2147483646},
                                    {-2147483647, 2147483647},      {-2147483647 - 1, 2147483647}};
  RingSet ring;
  ringtest::AddRing(ring, crossings);
  t.Top().AddPolygonEdit(ring, kVia);
  // The squares at 50,50 and 55,55 overlap and merge into 50,50 to 65,65, beside the pieces at the
  // edge of the range.
  libtest::AddShape(t.Top(), kVia, Rect(0, 0, 10, 10), {{50, 50}, {55, 55}}, true);
  t.ClearFlags();
  const EditOutcome outcome = MergePolygons(t.Target(1));
  // An empty errorLine shows that the engine finished.
  EXPECT_EQ(outcome.errorLine, "");
  EXPECT_TRUE(outcome.redraw);
  EXPECT_EQ(ShapeBoxes(t.Top(), kVia),
            (Boxes{{-2147483647 - 1, 2147483646, -2147483647, 2147483647}, {50, 50, 65, 65}}));
}

TEST(SubtractPolygons, CutsWhatTheRectangleMeetsOrEmptiesTheLayerKeepingItsTexts) {
  MergeLibrary part;
  part.Select(Rect(-10, 340, 200, 500));
  // The rectangle from y 340 upward cuts both metal rectangles down to 300..340, leaving one shape
  // from 0,300 to 100,340. Shapes it does not meet stay as they were.
  EXPECT_TRUE(SubtractPolygons(part.Target()).redraw);
  EXPECT_FALSE(part.edit.HasSelection());
  EXPECT_EQ(ShapeBoxes(part.Top(), kMetal),
            (Boxes{{0, 300, 100, 340}, {200, 200, 210, 210}, {500, 300, 510, 310}, {505, 305, 515, 315}}));
  // The cut sets the hierarchy bit with the cells bit, and the rectangle selection is used up.
  EXPECT_EQ(part.lib.Flags(), kLibCellsChanged | kLibHierarchyDirty);
  part.lib.Save();
  EXPECT_EQ(part.Reopened(), part.Dump());

  MergeLibrary whole;
  whole.Select(Rect(-1, -1, 1000, 1000));
  // A rectangle over the whole top cell removes every metal shape there, leaving the text as the
  // only indexed entry. The leaf, reached through placements, keeps its two squares.
  SubtractPolygons(whole.Target());
  EXPECT_EQ(IndexedBoxes(whole.Top(), kMetal), (Boxes{{520, 320, 520, 320}}));
  EXPECT_EQ(ShapeBoxes(whole.Leaf(), kMetal).size(), 2u);
  whole.lib.Save();
  EXPECT_EQ(whole.Reopened(), whole.Dump());
}

}  // namespace
