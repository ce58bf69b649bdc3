/*
 * Checks how Library's change bits track what saving must write. It covers which flags count as
 * unsaved, which library and cell bits the edit notifications set, and how creating edited cells
 * and strings marks them. It also covers how deleting a cell updates name lookup, roots and order.
 * ChangeBits writes flags directly, so each step starts from a known state.
 */
#include <gtest/gtest.h>

#include "db/library.h"
#include "tests/db/change_bits.h"

namespace {

TEST(LibraryChanges, UnsavedChangesAreThePendingWriteBits) {
  Library lib("unused", false);
  EXPECT_FALSE(lib.HasUnsavedChanges());
  // Parents dirty is not a pending write on its own, unlike each of the five bits in the loop
  // below.
  ChangeBits(lib) = kLibOnDisk | kLibNamesWritten | kLibParentsDirty;
  EXPECT_FALSE(lib.HasUnsavedChanges());
  for (uint32_t bit : {kLibInfoDirty, kLibNamesDirty, kLibCellsChanged, kLibTextsDirty, kLibHierarchyDirty}) {
    ChangeBits(lib) = bit | kLibOnDisk;
    EXPECT_TRUE(lib.HasUnsavedChanges()) << std::hex << bit;
  }
}

TEST(LibraryChanges, EditedCellIsDueWithInfoAndHierarchyOnlyWhenItsBoxChanged) {
  Library lib("unused", false);
  Cell& cell = *lib.cells[lib.CreateCell("c")];
  cell.box = Box(0, 0, 10, 10);
  uint64_t generation = lib.editGeneration;
  // An edit that leaves the box as it was marks only the cells as changed, but editGeneration
  // still moves on.
  lib.NoteCellEdited(cell, cell.box);
  EXPECT_EQ(lib.Flags(), kLibCellsChanged);
  EXPECT_TRUE(cell.Flags() & kCellModified);
  EXPECT_NE(lib.editGeneration, generation);
  generation = lib.editGeneration;
  lib.NoteCellEdited(cell, Box(0, 0, 5, 5));
  EXPECT_EQ(lib.Flags(), kLibCellsChanged | kLibInfoDirty | kLibHierarchyDirty);
  EXPECT_NE(lib.editGeneration, generation);

  ChangeBits(lib) = 0;
  // Noting placements replaces the cell's no-placements bit with modified and makes the parents
  // due.
  ChangeBits(cell) = kCellNoPlacements;
  lib.NotePlacementsChanged(cell);
  EXPECT_EQ(lib.Flags(), kLibCellsChanged | kLibParentsDirty);
  EXPECT_EQ(cell.Flags(), kCellModified);
  ChangeBits(lib) = 0;
  // A removed box away from the cell sets nothing; one that reaches (10, 10) makes the hierarchy
  // due.
  lib.NoteElementRemoved(cell, Box(20, 20, 30, 30));
  EXPECT_EQ(lib.Flags(), 0u);
  lib.NoteElementRemoved(cell, Box(10, 10, 30, 30));
  EXPECT_EQ(lib.Flags(), kLibHierarchyDirty);
  // Recalculating clears only the hierarchy bit; info stays due.
  lib.NoteHierarchyRecalculated();
  EXPECT_EQ(lib.Flags(), kLibInfoDirty);
  EXPECT_FALSE(lib.HierarchyDue());
}

TEST(LibraryChanges, EditedCellAndStringAreDueForSaving) {
  Library lib("unused", false);
  const uint32_t id = lib.CreateEditedCell("TOP");
  EXPECT_EQ(lib.Flags(), kLibInfoDirty | kLibNamesDirty | kLibCellsChanged);
  EXPECT_TRUE(lib.cells[id]->Flags() & kCellModified);
  EXPECT_TRUE(lib.cells[id]->loaded);
  ChangeBits(lib) = 0;
  lib.AddString("old");
  // A string already held returns its index, 0, and marks nothing; a new one gets index 1 and
  // makes the texts due.
  EXPECT_EQ(lib.AddEditedString("old"), 0u);
  EXPECT_EQ(lib.Flags(), 0u);
  EXPECT_EQ(lib.AddEditedString("new"), 1u);
  EXPECT_EQ(lib.Flags(), kLibTextsDirty);
}

TEST(LibraryChanges, DeletedCellLeavesItsSharedNameToTheOtherCell) {
  Library lib("unused", false);
  const uint32_t first = lib.CreateCell("a");
  const uint32_t second = lib.CreateCell("a");
  const uint32_t other = lib.CreateCell("b");
  lib.roots = {first, other};
  lib.order = {first, other, second};
  const uint64_t generation = lib.editGeneration;
  // Two cells share the name "a". Deleting the first passes the name to the second and removes the
  // id from both roots and order.
  lib.DeleteCell(first);
  EXPECT_EQ(lib.GetCell(first), nullptr);
  EXPECT_EQ(lib.FindIndex("a"), int32_t(second));
  EXPECT_EQ(lib.roots, std::vector<uint32_t>{other});
  EXPECT_EQ(lib.order, (std::vector<uint32_t>{other, second}));
  EXPECT_EQ(lib.Flags(), kLibInfoDirty | kLibNamesDirty | kLibHierarchyDirty | kLibParentsDirty);
  EXPECT_NE(lib.editGeneration, generation);
  lib.DeleteCell(second);
  EXPECT_EQ(lib.FindIndex("a"), -1);
  EXPECT_EQ(lib.FindIndex("b"), int32_t(other));
}

}  // namespace
