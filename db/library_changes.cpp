// The change notes of the library: what each kind of edit makes due for saving.
#include <algorithm>

#include "db/error.h"
#include "db/library.h"

// Marks the cell and the library for writing, and bumps the edit generation so that later readers
// see the change.
void Library::NoteCellEdited(Cell& cell, const Box& boxBefore) {
  cell.flags |= kCellModified;
  flags |= kLibCellsChanged;
  // A new bounding box must reach "info", which stores each cell's box, and may change the boxes
  // derived through the hierarchy.
  if (cell.box != boxBefore) flags |= kLibInfoDirty | kLibHierarchyDirty;
  MoveEditGeneration();
}

void Library::NotePlacementsChanged(Cell& holder) {
  // The holder may now have placements, so the no-placements mark is cleared; the cast keeps the
  // 16-bit field type.
  holder.flags = uint16_t((holder.flags | kCellModified) & ~kCellNoPlacements);
  flags |= kLibCellsChanged | kLibParentsDirty;
  MoveEditGeneration();
}

void Library::NoteElementRemoved(const Cell& cell, const Box& elementBox) {
  if (elementBox.Overlaps(cell.box)) flags |= kLibHierarchyDirty;
}

void Library::NoteInfoChanged() { flags |= kLibInfoDirty; }

void Library::NoteHierarchyChanged() { flags |= kLibHierarchyDirty; }

uint32_t Library::CreateEditedCell(const std::string& cellName) {
  const uint32_t id = CreateCell(cellName);
  cells[id]->flags |= kCellModified;
  flags |= kLibInfoDirty | kLibNamesDirty | kLibCellsChanged;
  MoveEditGeneration();
  return id;
}

void Library::DeleteCell(uint32_t id) {
  Cell* cell = GetCell(id);
  if (!cell) return;
  // Look up the name before the reset, because the cell's name pointer is read from the cell.
  auto entry = nameMap.find(cell->Name());
  const std::string* key = cell->name;
  cells[id].reset();
  int32_t sharer = -1;
  for (size_t other = 0; other < cells.size() && sharer < 0; ++other) {
    if (cells[other] && cells[other]->name == key) sharer = int32_t(other);
  }
  // Several cells can share one name string, so the map entry moves to another holder of the same
  // string, or is erased when none is left.
  if (entry != nameMap.end() && &entry->first == key) {
    if (sharer >= 0) {
      entry->second = uint32_t(sharer);
    } else {
      nameMap.erase(entry);
    }
  }
  // Until the next recalculation the roots and the order must not name the empty slot.
  for (std::vector<uint32_t>* ids : {&roots, &order}) ids->erase(std::remove(ids->begin(), ids->end(), id), ids->end());
  flags |= kLibInfoDirty | kLibNamesDirty | kLibHierarchyDirty | kLibParentsDirty;
  MoveEditGeneration();
}

uint32_t Library::AddEditedString(const std::string& text) {
  if (textMap.find(text) == textMap.end()) {
    // Only a text not yet in the table makes "texts" due; while that file was missing and stored
    // cells may refer to texts, a new one is refused.
    if (textsMissing_ && StoredCellsMayHoldTexts()) {
      throw Error(kTagLibIn,
                  "Library " + directory + " lacks the file texts that its labels need: new texts are refused");
    }
    textsMissing_ = false;
    flags |= kLibTextsDirty;
  }
  return AddString(text);
}

void Library::NoteHierarchyRecalculated() {
  // The recalculated roots and boxes go to "info", so info stays due while the hierarchy bit
  // clears.
  flags = (flags | kLibInfoDirty) & ~kLibHierarchyDirty;
  MoveEditGeneration();
}

bool Library::HasUnsavedChanges() const {
  // Parents alone do not count as unsaved.
  return (flags & (kLibInfoDirty | kLibNamesDirty | kLibCellsChanged | kLibTextsDirty | kLibHierarchyDirty)) != 0;
}
