/*
 * Runs the tiling pass at a size derived from the library's units, then writes index files only
 * when tiles were made.
 */
#include "db/optimize_library.h"

#include <cmath>

#include "db/library.h"

// For example, 1.0 units per nm gives 100000.
int64_t OptimizeTileSize(double unitsPerNm) { return std::llround(unitsPerNm * 100000.0); }

OptimizeResult OptimizeLibrary(Library& lib) {
  lib.CheckWritable();
  OptimizeResult result;
  result.tiles = lib.TileLargeCells(OptimizeTileSize(lib.unitsPerNm));
  if (result.tiles == 0) {
    result.status = "No optimization required";
    return result;
  }
  lib.WriteIndexFiles(lib.Flags() & (kLibInfoDirty | kLibNamesDirty));
  result.status = "Ready";
  return result;
}
