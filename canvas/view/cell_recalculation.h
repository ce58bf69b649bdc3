#pragma once

class Library;

// Brings the cell boxes, the hierarchy records, the order, the depth and the roots up to date
// after edits, when the library's hierarchy bit (HierarchyDue) says they are due; false,
// with nothing done, when it is clear. Cells not in memory have only their placements read
// for it and are unloaded again afterwards. A cell whose section is damaged keeps its box, and
// its placements are left out (logged), so that the damage stays in that cell; a data file
// that is gone ends the recalculation with its Error (which propagates with the bit still set,
// every cell read for it unloaded again). A modified cell's box starts from its own shapes and
// texts; every box then grows by the placements, leaves first. Notes the recalculation
// (NoteHierarchyRecalculated), which moves the edit generation, so that every view drops its
// pick.
bool RecalculateCells(Library& library);
