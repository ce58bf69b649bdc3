/*
 * Drops edits of unreadable cells, recalculates and saves the rest, and only after the save
 * succeeds throws one Error naming every dropped cell.
 */
#include "canvas/view/library_save.h"

#include <string>
#include <vector>

#include "canvas/view/cell_recalculation.h"
#include "db/error.h"
#include "db/library.h"

void SaveLibraryChanges(Library& library) {
  const std::vector<std::string> dropped = library.DropEditsOfUnreadableCells();
  RecalculateCells(library);
  library.Save();
  if (dropped.empty()) return;
  std::string cells;
  for (const std::string& cell : dropped) cells += (cells.empty() ? "" : ", ") + cell;
  throw Error(kTagLibOut, "Edits of unreadable cells are not saved: " + cells);
}
