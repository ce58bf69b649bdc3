#pragma once

class Library;

// Save DB: edits of cells that cannot be read are dropped (Library::DropEditsOfUnreadableCells),
// the recalculation of boxes and hierarchy runs when it is due, then the changed cells and the
// index files that the library's change bits call for are written (Library::Save). Damaged cells
// stay as stored; every other edit is saved, and then Error(kTagLibOut, "Edits of unreadable
// cells are not saved: <name> (<reason>), ...") names the dropped ones. An Error of the save
// propagates; the library on disk then still opens, with its old contents or the new.
void SaveLibraryChanges(Library& library);
