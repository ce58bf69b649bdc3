#pragma once

#include <cstdint>

#include "db/cell.h"
#include "db/library.h"

// Tests set the change bits of a library or a cell directly, to stand for the state that edits,
// an import or a save would leave, or to clear it.
struct ChangeBitsForTest {
  static uint32_t& Of(Library& library) { return library.flags; }
  static uint16_t& Of(Cell& cell) { return cell.flags; }
};

inline uint32_t& ChangeBits(Library& library) { return ChangeBitsForTest::Of(library); }
inline uint16_t& ChangeBits(Cell& cell) { return ChangeBitsForTest::Of(cell); }
