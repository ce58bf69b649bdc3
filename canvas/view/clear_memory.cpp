/*
 * Decides which cells Clear Memory unloads, and clears them. Kept are shown, modified and unstored
 * cells, cells whose box is empty or a line, and cells with no layers or shapes.
 */
#include "canvas/view/clear_memory.h"

#include "canvas/view/edit_state.h"
#include "db/cell.h"
#include "db/library.h"

bool ClearMemoryKeep(const Cell& cell, bool shown) {
  if (shown || (cell.Flags() & kCellModified) || !cell.IsStored()) return true;
  if (!(cell.box.x1 < cell.box.x2 && cell.box.y1 < cell.box.y2)) return true;
  return cell.layers.empty() && cell.shapes.empty();
}

int64_t ClearMemory(Library& library, const std::set<uint32_t>& shown) {
  int64_t unloaded = 0;
  for (size_t id = 0; id < library.cells.size(); ++id) {
    Cell* cell = library.cells[id].get();
    if (!cell || ClearMemoryKeep(*cell, shown.count(uint32_t(id)) != 0)) continue;
    cell->Clear();
    ++unloaded;
  }
  // The generation moves only when some contents went, so pointers into them are dropped just
  // then.
  if (unloaded > 0) library.MoveEditGeneration();
  return unloaded;
}
