/*
 * Tests the instance commands and the field parsing behind them. Dialog fields become ARef
 * placements through orientation codes, nanometre lengths scaled by the units per nanometre, and
 * validation that leaves the placement untouched on error. IncrementedBox is checked for overflow.
 * InsertInst, DeleteInst, ReplaceInst, ModifyInst, CreateCell and DeleteCell run against the
 * CellLibraryTest fixture with scripted prompts: Choose queues a cell name, instanceFields queues
 * dialog answers, and asked, captions and dialogTitles record what was shown. Most tests check the
 * library change flags and save and reopen to see the result on disk.
 */
#include "canvas/view/instance_commands.h"

#include <gtest/gtest.h>

#include "canvas/view/library_save.h"
#include "db/hierarchy_iterator.h"
#include "tests/canvas/view/cell_library_fixture.h"
#include "tests/db/change_bits.h"

namespace {

// Single-placement fields at (x, y) in nanometres, scale left at its default.
InstanceFields Fields(const std::string& x, const std::string& y, int rotation = 0, bool flip = false) {
  InstanceFields f;
  f.locX = x;
  f.locY = y;
  f.rotation = rotation;
  f.flipX = flip;
  return f;
}

// An array at (-200, 300) nm with pitches 40 and -25 nm, shared by the array tests.
InstanceFields ArrayFields(const std::string& columns, const std::string& rows, int rotation, bool flip) {
  InstanceFields f = Fields("-200", "300", rotation, flip);
  f.array = true;
  f.columns = columns;
  f.rows = rows;
  f.spaceX = "40";
  f.spaceY = "-25";
  return f;
}

}  // namespace

TEST(InstanceFields, OrientationCodesRoundTripThroughRotationAndFlip) {
  // Flipped placements take the codes 4 to 7: rotations 0 and 1 give 6 and 7 here, and rotations 2
  // and 3 give 4 and 5 below.
  EXPECT_EQ(OrientationCode(1, true), 7);
  EXPECT_EQ(OrientationCode(0, true), 6);
  ARef ref;
  // Every one of the eight codes survives the trip to fields and back.
  for (uint8_t code = 0; code < 8; ++code) {
    ref.orientation = code;
    const InstanceFields f = InstanceFieldsOf(ref, 1.0);
    EXPECT_EQ(OrientationCode(f.rotation, f.flipX), code);
  }
  ref.orientation = 5;
  EXPECT_EQ(InstanceFieldsOf(ref, 1.0).rotation, 3);
  EXPECT_TRUE(InstanceFieldsOf(ref, 1.0).flipX);
}

TEST(InstanceFields, LengthsAreNanometresInTheFields) {
  ARef ref;
  // At 0.1 nm per unit, "1500" nm becomes 15000 units and "-7" becomes -70.
  ASSERT_EQ(ReadInstanceFields(Fields("1500", "-7"), 0.1, ref), "");
  EXPECT_EQ(ref.x, 15000);
  EXPECT_EQ(ref.y, -70);
  EXPECT_EQ(InstanceFieldsOf(ref, 0.1).locX, "1500");
  // Scale is shown with six decimals.
  EXPECT_EQ(InstanceFieldsOf(ref, 1.0).scale, "1.000000");
  EXPECT_FALSE(ref.IsArray());
}

TEST(InstanceFields, BadFieldsAreRefusedAndLeaveThePlacement) {
  // An array placement that each refused case must leave exactly as it was.
  const std::unique_ptr<ARef> made(libtest::Array(3, 1, 2, 4, 5, 6, 7));
  const ARef before = *made;
  struct Case {
    InstanceFields fields;
    const char* message;
  };
  // "5000000000" exceeds 32 bits, 32768 and 70000 exceed the largest column count accepted (32767,
  // below), and 0 is not positive.
  std::vector<Case> cases = {
      {Fields("abc", "0"), "Input must be integer"},
      {Fields("5000000000", "0"), "Input must be integer"},
      // 300000000 nm are 3e9 units of 0.1 nm: beyond 32 bits.
      {Fields("0", "300000000"), "Input must be integer"},
      {ArrayFields("0", "2", 0, false), "Input must be positive integer"},
      {ArrayFields("2", "x", 0, false), "Input must be positive integer"},
      {ArrayFields("32768", "2", 0, false), "Input must be positive integer"},
      {ArrayFields("70000", "2", 0, false), "Input must be positive integer"},
  };
  // Scale must be a finite positive number with no trailing characters; an empty field is refused
  // as well.
  for (const char* scale : {"0", "-1", "nan", "inf", "1e300", "1.0x", ""}) {
    InstanceFields f = Fields("0", "0");
    f.scale = scale;
    cases.push_back({f, "Input must be double"});
  }
  for (const Case& c : cases) {
    ARef ref = before;
    EXPECT_EQ(ReadInstanceFields(c.fields, 0.1, ref), c.message) << c.fields.locX << " " << c.fields.scale;
    // A refusal leaves the placement unchanged.
    EXPECT_EQ(CompareByKeyThenX(ref, before), 0);
  }
  ARef ref = before;
  // 32767 columns is the largest count accepted; rotation 2 with flip gives code 4.
  ASSERT_EQ(ReadInstanceFields(ArrayFields("32767", "1", 2, true), 1.0, ref), "");
  EXPECT_EQ(ref.columns, 32767);
  EXPECT_EQ(ref.orientation, 4);
}

TEST(IncrementCell, TriplesTheBoxAboutItsCentreIn64Bits) {
  // A 10 x 20 box centred at (5, 10) tripled spans 30 x 60: (-10, -20)-(20, 40).
  EXPECT_EQ(IncrementedBox(Box(0, 0, 10, 20)), Box(-10, -20, 20, 40));
  // A 4e9 width tripled passes the 32-bit limits, so the x range is clamped to INT32_MIN and
  // INT32_MAX.
  EXPECT_EQ(IncrementedBox(Box(-2000000000, 0, 2000000000, 10)), Box(INT32_MIN, -10, INT32_MAX, 20));
}

using CellCommands = CellLibraryTest;

TEST_F(CellCommands, InsertedArraysInEveryOrientationComeBackAfterSaving) {
  std::vector<std::string> expected = Placements(top_);
  ViewSession& scope = Scope(int32_t(top_));
  // Eight arrays, one per orientation code, with 1 to 8 columns and 3 rows, so that each stays
  // distinct.
  for (int code = 0; code < 8; ++code) {
    prompts_.Choose("leaf");
    prompts_.instanceFields.push_back(ArrayFields(std::to_string(code + 1), "3", code & 3, code > 3));
    ASSERT_TRUE(InsertInst(scope));
    EXPECT_EQ(prompts_.dialogTitles.back(), "Insert Instance leaf");
    const uint8_t orientation = OrientationCode(code & 3, code > 3);
    expected.push_back(DescribeArray(leaf_, -200, 300, int16_t(code + 1), 3, 40, -25, orientation));
  }
  // Placements are compared as sorted lists.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Placements(top_), expected);
  EXPECT_TRUE(lib_->Flags() & kLibCellsChanged);
  EXPECT_TRUE(lib_->Flags() & kLibParentsDirty);
  SaveAndReopen();
  EXPECT_EQ(Placements(top_), expected);
}

TEST_F(CellCommands, InsertGrowsTheBoxOnlyWhenThePlacementLeavesIt) {
  ViewSession& scope = Scope(int32_t(top_));
  const Box before = CellOf(top_).box;
  prompts_.Choose("leaf");
  // (1000, 1000) lies inside top's box, so neither the box nor the hierarchy changes.
  prompts_.instanceFields.push_back(Fields("1000", "1000"));
  ASSERT_TRUE(InsertInst(scope));
  EXPECT_EQ(CellOf(top_).box, before);
  EXPECT_FALSE(lib_->Flags() & (kLibInfoDirty | kLibHierarchyDirty));
  prompts_.Choose("leaf");
  prompts_.instanceFields.push_back(Fields("90000", "1000"));
  ASSERT_TRUE(InsertInst(scope));
  // leaf is 40 wide, so a placement at x = 90000 ends at 90040.
  EXPECT_EQ(CellOf(top_).box.x2, 90040);
  EXPECT_TRUE(lib_->Flags() & kLibInfoDirty);
  EXPECT_TRUE(lib_->Flags() & kLibHierarchyDirty);
}

TEST_F(CellCommands, PlacementsBeyondThe32BitRangeAreRefused) {
  // leaf's box is (0, 0)-(40, 15).
  InstanceFields magnified = Fields("0", "0");
  magnified.scale = "1e20";
  // Rotated by 90 degrees: every element fits, but the array's far corner, one row pitch beyond
  // its last element, does not.
  InstanceFields farCorner = ArrayFields("1", "1", 1, false);
  farCorner.locX = "2147483000";
  farCorner.spaceX = "1000";
  ViewSession& scope = Scope(int32_t(top_));
  const std::vector<std::string> before = Placements(top_);
  // 2147483620 + 40 = 2147483660 is past INT32_MAX (2147483647), while 2147483600 below ends at
  // 2147483640 and fits.
  for (const InstanceFields& refused : {magnified, farCorner, Fields("2147483620", "0")}) {
    prompts_.Choose("leaf");
    prompts_.instanceFields.push_back(refused);
    EXPECT_FALSE(InsertInst(scope)) << refused.locX;
    EXPECT_EQ(prompts_.asked.back(), "Instance would leave the 32-bit coordinate range");
    EXPECT_EQ(prompts_.captions.back(), "Wrong Input");
  }
  EXPECT_EQ(Placements(top_), before);
  prompts_.Choose("leaf");
  prompts_.instanceFields.push_back(Fields("2147483600", "0"));
  EXPECT_TRUE(InsertInst(scope));
  // Modify applies the same range check as Insert.
  SelectPlacement(top_, leaf2_);
  prompts_.instanceFields.push_back(magnified);
  EXPECT_FALSE(ModifyInst(scope));
  EXPECT_EQ(prompts_.captions.back(), "Wrong Input");
}

TEST_F(CellCommands, APlacementThatWouldCloseACycleIsRefused) {
  // mid sits inside top, so placing mid or top into mid would form a cycle.
  ViewSession& inMid = Scope(int32_t(mid_));
  for (const char* name : {"mid", "top"}) {
    prompts_.Choose(name);
    prompts_.instanceFields.push_back(Fields("0", "0"));
    EXPECT_FALSE(InsertInst(inMid)) << name;
    EXPECT_EQ(prompts_.captions.back(), "Wrong Usage");
  }
  EXPECT_EQ(prompts_.asked.back(), "Recursive placement: top > mid > top");
  // The cycle is refused before the fields dialog opens.
  EXPECT_TRUE(prompts_.dialogTitles.empty());
  SelectPlacement(mid_, leaf_);
  prompts_.Choose("top");
  // Replacing the leaf placement in mid with top closes the same cycle.
  EXPECT_FALSE(ReplaceInst(inMid));
  EXPECT_EQ(prompts_.asked.back(), "Recursive placement: top > mid > top");
  // The refusals leave the change flags untouched.
  EXPECT_EQ(lib_->Flags() & (kLibCellsChanged | kLibParentsDirty), 0u);
  // The search loaded top's placements for itself and let them go again.
  EXPECT_FALSE(lib_->cells[top_]->HasReferences());
}

TEST_F(CellCommands, EmptyCellsAndCancelChangeNothing) {
  ViewSession& scope = Scope(int32_t(top_));
  prompts_.texts.push_back("fresh");
  ASSERT_EQ(CreateCell(session_), "fresh");
  // Clearing the flags lets the test see that the refused and cancelled inserts set none.
  ChangeBits(*lib_) = 0;
  prompts_.Choose("fresh");
  EXPECT_FALSE(InsertInst(scope));
  EXPECT_EQ(prompts_.captions.back(), "Empty Cell");
  prompts_.Choose("leaf");
  // No fields are queued, so the dialog is cancelled.
  EXPECT_FALSE(InsertInst(scope));
  EXPECT_EQ(lib_->Flags(), 0u);
  // With no instance selected, each command is refused with the same message.
  for (auto* command : {&DeleteInst, &ReplaceInst, &ModifyInst}) {
    EXPECT_FALSE(command(scope));
    EXPECT_EQ(prompts_.asked.back(), "Instance must be selected first");
  }
}

TEST_F(CellCommands, DeleteInstRemovesThePlacementAndThePickPath) {
  ViewSession& scope = Scope(int32_t(top_));
  SelectPlacement(top_, leaf2_);
  // Deletion moves the edit generation, which makes picks in every view stale.
  const uint64_t generation = lib_->editGeneration;
  ASSERT_TRUE(DeleteInst(scope));
  // The deleted placement is no longer selected.
  EXPECT_FALSE(edit_.selectedInstance);
  EXPECT_GT(lib_->editGeneration, generation);
  // leaf2 lay in top's box, which may shrink at the next recalculation.
  EXPECT_TRUE(lib_->Flags() & kLibHierarchyDirty);
  SaveAndReopen();
  EXPECT_EQ(Placements(top_), std::vector<std::string>{DescribeSingle(mid_, 1000, 1000)});
}

TEST_F(CellCommands, SavingAfterAPickDropsItSoDeleteInstRemovesNothingElse) {
  // Leaf placed far out in mid grows mid: Save DB recalculates and enters mid's placement in top
  // anew, under the pick path of a pick made after the insertion.
  ViewSession& inMid = Scope(int32_t(mid_));
  prompts_.Choose("leaf");
  prompts_.instanceFields.push_back(Fields("5000", "0"));
  ASSERT_TRUE(InsertInst(inMid));
  // Layer 99 exists in no cell, so the walk reports placements only, here those of mid.
  edit_.pickWalk.Init(CellOf(top_).box, *lib_, {MakeLayerKey(99, 0)}, top_);
  edit_.pickWalk.targetCell = mid_;
  Trans found;
  LayerKey key = kPlacementKey;
  ASSERT_NE(edit_.pickWalk.EnterCell(found, key), nullptr);
  SelectPlacement(top_, mid_);
  const std::vector<std::string> before = Placements(top_);
  // This save recalculates; the pick made before it must not survive.
  SaveLibraryChanges(*lib_);
  ViewSession& inTop = Scope(int32_t(top_));
  // The pick is gone, so the delete finds no selection and leaves top's placements as they were.
  EXPECT_FALSE(DeleteInst(inTop));
  EXPECT_EQ(prompts_.asked.back(), "Instance must be selected first");
  EXPECT_FALSE(edit_.HasPickPath());
  EXPECT_EQ(Placements(top_), before);
}

TEST_F(CellCommands, ReplaceInstKeepsThePlacementAndChangesTheCell) {
  ViewSession& scope = Scope(int32_t(top_));
  SelectPlacement(top_, leaf2_);
  prompts_.Choose("leaf");
  // The placement of leaf2 at (-500, 0) now places leaf at the same spot.
  ASSERT_TRUE(ReplaceInst(scope));
  EXPECT_FALSE(edit_.selectedInstance);
  SaveAndReopen();
  std::vector<std::string> expected = {DescribeSingle(leaf_, -500, 0), DescribeSingle(mid_, 1000, 1000)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Placements(top_), expected);
}

TEST_F(CellCommands, ModifyInstTurnsASinglePlacementIntoAnArray) {
  ViewSession& scope = Scope(int32_t(mid_));
  SelectPlacement(mid_, leaf_);
  const SRef before = *edit_.selectedInstance.ref;
  // The dialog opens on the placement as it is; Ok without a change changes nothing.
  prompts_.instanceFields.push_back(Fields(std::to_string(before.x), std::to_string(before.y)));
  EXPECT_FALSE(ModifyInst(scope));
  EXPECT_EQ(prompts_.shown.locX, std::to_string(before.x));
  EXPECT_EQ(lib_->Flags() & kLibCellsChanged, 0u);
  // Rotation 3 with flip gives orientation code 5, as the description below expects.
  prompts_.instanceFields.push_back(ArrayFields("2", "2", 3, true));
  ASSERT_TRUE(ModifyInst(scope));
  EXPECT_EQ(prompts_.dialogTitles.back(), "Modify Instance leaf");
  SaveAndReopen();
  const std::vector<std::string> placements = Placements(mid_);
  const std::string array = DescribeArray(leaf_, -200, 300, 2, 2, 40, -25, 5);
  EXPECT_EQ(std::count(placements.begin(), placements.end(), array), 1);
  // mid keeps one other placement beside the new array.
  EXPECT_EQ(placements.size(), 2u);
}

TEST_F(CellCommands, AGrownPlacementGrowsTheBoxesUpThePickPath) {
  // The pick path top > mid > leaf, as a pick of the leaf placement leaves it.
  HierarchyIterator& walk = edit_.pickWalk;
  // A layer that no cell has: the walk reports only the placements of leaf.
  walk.Init(CellOf(top_).box, *lib_, {MakeLayerKey(99, 0)}, top_);
  walk.targetCell = leaf_;
  Trans found;
  LayerKey key = kPlacementKey;
  SpatialNode* hit = walk.EnterCell(found, key);
  ASSERT_NE(hit, nullptr);
  // Two frames, top and mid, lie above the leaf placement that was found.
  ASSERT_EQ(walk.Frames().size(), 2u);
  edit_.SeeGeneration(*lib_);
  // The selection is built from the hit, as a pick leaves it, in mid.
  edit_.selectedInstance = SelectedInstance{static_cast<const SRef*>(hit->payload), &CellOf(mid_), mid_, found};
  // leaf is 15 high, so moving it to y = 50000 gives mid a y2 of 50015; mid sits at (1000, 1000)
  // in top, so top's y2 becomes 51015.
  prompts_.instanceFields.push_back(Fields("0", "50000"));
  ViewSession& scope = Scope(int32_t(top_));
  ASSERT_TRUE(ModifyInst(scope));
  EXPECT_EQ(CellOf(mid_).box.y2, 50015);
  EXPECT_EQ(CellOf(top_).box.y2, 51015);
  SaveAndReopen();
  EXPECT_EQ(lib_->cells[mid_]->box.y2, 50015);
  EXPECT_EQ(lib_->cells[top_]->box.y2, 51015);
}

TEST_F(CellCommands, CreateCellRefusesAnExistingNameOnly) {
  // Two names with control characters, a taken name, the same name in another case, and an empty
  // answer.
  prompts_.texts = {"A\nB", "tab\t", "mid", "Mid", ""};
  for (int refused = 0; refused < 2; ++refused) {
    EXPECT_EQ(CreateCell(session_), "");
    EXPECT_EQ(prompts_.asked.back(), "Cell names cannot hold control characters");
    EXPECT_EQ(prompts_.captions.back(), "Wrong Input");
  }
  EXPECT_EQ(CreateCell(session_), "");
  EXPECT_EQ(prompts_.captions.back(), "Cell Name Conflict");
  // Names differ by case, so "Mid" is accepted beside "mid".
  EXPECT_EQ(CreateCell(session_), "Mid");
  EXPECT_EQ(CreateCell(session_), "");
  const int32_t id = lib_->FindIndex("Mid");
  ASSERT_GE(id, 0);
  // A new cell marks itself modified and sets the cell, hierarchy, info and name flags.
  EXPECT_TRUE(lib_->cells[size_t(id)]->Flags() & kCellModified);
  const uint32_t bits = kLibCellsChanged | kLibHierarchyDirty | kLibInfoDirty | kLibNamesDirty;
  EXPECT_EQ(lib_->Flags() & bits, bits);
}

TEST_F(CellCommands, DeleteCellRefusesAShownCellAndDropsThePlacementsOfAnother) {
  ViewSession& showsTop = Scope(int32_t(top_));
  // A second view shows mid, so mid cannot be deleted while that view stays open.
  OtherView(int32_t(mid_));
  prompts_.Choose("mid");
  EXPECT_FALSE(DeleteCell(showsTop));
  EXPECT_EQ(prompts_.captions.back(), "Wrong Usage");
  EXPECT_NE(lib_->GetCell(mid_), nullptr);
  SelectPlacement(mid_, leaf_);
  // With the other view closed, mid can be deleted.
  others_.clear();
  prompts_.Choose("mid");
  ASSERT_TRUE(DeleteCell(showsTop));
  EXPECT_EQ(lib_->GetCell(mid_), nullptr);
  EXPECT_EQ(lib_->FindIndex("mid"), -1);
  // The edit state notices that the generation moved after the pick in mid.
  EXPECT_TRUE(edit_.FollowGeneration(*lib_));
  EXPECT_TRUE(lib_->Flags() & kLibParentsDirty);
  SaveAndReopen();
  // Deleting mid also removes its placement from top, leaving only leaf2.
  EXPECT_EQ(Placements(top_), std::vector<std::string>{DescribeSingle(leaf2_, -500, 0)});
  EXPECT_EQ(lib_->FindIndex("mid"), -1);
}
