/*
 * Computes what the cell tree shows: whether a cell gets an expand button, the distinct cells
 * placed in a cell sorted by name, and the outcome of a right double-click.
 */
#include "app/core/tree_model.h"

#include <algorithm>
#include <vector>

#include "db/cell.h"
#include "db/library.h"
#include "db/trans.h"

bool HasExpandButton(const Cell& cell) {
  return cell.referencePosition >= 0 || ((cell.Flags() & kCellModified) && cell.HasReferences());
}

std::vector<TreeChild> ChildCells(Library& library, int32_t id) {
  std::vector<TreeChild> children;
  Cell* cell = library.GetCell(id);
  if (!cell) return children;
  // The cell is loaded before its reference records are read, so the placements come from the
  // loaded cell.
  library.LoadCell(*cell, true);
  const LayerRecord* placements = cell->HasReferences();
  if (!placements) return children;
  // One flag per library cell, indexed by cell id, so a cell placed many times is listed once.
  std::vector<bool> seen(library.cells.size(), false);
  for (SpatialNode* e = placements->index.FirstLeaf(); e; e = placements->index.NextLeaf(e)) {
    const uint32_t child = static_cast<const SRef*>(e->payload)->CellId();
    const Cell* placed = library.GetCell(child);
    if (!placed || seen[child]) continue;
    seen[child] = true;
    children.push_back(TreeChild{placed->Name(), HasExpandButton(*placed)});
  }
  std::sort(children.begin(), children.end(), [](const TreeChild& a, const TreeChild& b) { return a.name < b.name; });
  return children;
}

// A hit on a cell other than the one shown gives that cell. Otherwise a negative current passes
// through with false, and any other case gives -1 with true.
RightDClickOutcome RightDClickResult(int32_t hit, int32_t shown, int32_t current) {
  if (hit >= 0 && hit != shown) return {hit, true};
  if (current < 0) return {current, false};
  return {-1, true};
}
