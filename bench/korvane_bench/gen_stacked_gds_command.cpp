// korvane-bench gen-stacked-gds OUT.gds N [THIN_BEFORE [THIN_AFTER]]: one cell TOP whose layers
// stack, to time drawing against the number of layers. Layers 0 to THIN_BEFORE - 1 hold a
// 1000 x 1 strip each (they cover almost nothing), the next N layers each the same 1000 x 1000
// box (each covers the whole view of the cell), and THIN_AFTER further layers a strip each.
// Time it with `korvane-bench draw` after importing it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/korvane_bench/command.h"
#include "db/cell.h"
#include "formats/gds_out.h"

namespace {

constexpr int32_t kSide = 1000;
// Fixed date stamps keep the output byte-identical from run to run.
constexpr std::time_t kStampTime = 1700000000;

void WriteBox(GdsOut& out, uint32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Point corners[4] = {Point(x1, y1), Point(x2, y1), Point(x2, y2), Point(x1, y2)};
  out.WriteBoundaryElement(uint16_t(layer), 0, corners, 4);
}

int RunGenStackedGds(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 4) {
    std::fprintf(stderr, "usage: korvane-bench gen-stacked-gds OUT.gds N [THIN_BEFORE [THIN_AFTER]]\n");
    return 2;
  }
  const long boxes = std::atol(args[1].c_str());
  const long before = args.size() > 2 ? std::atol(args[2].c_str()) : 0;
  const long after = args.size() > 3 ? std::atol(args[3].c_str()) : 0;
  if (boxes < 0 || before < 0 || after < 0 || boxes + before + after > long(kPlacementLayer)) {
    std::fprintf(stderr, "gen-stacked-gds: the layer counts must not be negative nor add up to more than %u\n",
                 kPlacementLayer);
    return 2;
  }
  GdsOut out(args[0], false, kStampTime);
  out.WriteLibraryStart(600, "STACKED", 0.001, 1e-9);
  out.WriteStructureHeader("TOP");
  uint32_t layer = 0;
  for (long i = 0; i < before; ++i, ++layer) WriteBox(out, layer, 0, 2 * int32_t(i), kSide, 2 * int32_t(i) + 1);
  for (long i = 0; i < boxes; ++i, ++layer) WriteBox(out, layer, 0, 0, kSide, kSide);
  for (long i = 0; i < after; ++i, ++layer) WriteBox(out, layer, 0, 2 * int32_t(i) + 1, kSide, 2 * int32_t(i) + 2);
  out.WriteStructureEnd();
  out.WriteLibraryEnd();
  std::printf("gen-stacked-gds layers=%u boxes=%ld thin_before=%ld thin_after=%ld\n", layer, boxes, before, after);
  return 0;
}

const BenchCommandRegistrar registrar({"gen-stacked-gds", "OUT.gds N [THIN_BEFORE [THIN_AFTER]]", RunGenStackedGds});

}  // namespace
