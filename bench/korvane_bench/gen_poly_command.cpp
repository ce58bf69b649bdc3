// korvane-bench gen-poly OUT.gds SCALE [SEED [POLYGON_PERCENT]]: a deterministic polygon-rich
// layout of about 30 MB per unit of SCALE (bench/layouts/polygon_layout.h): flat routing cells
// of 400,000 boxes and L-shaped polygons, leaf cells of mixed shapes placed by block cells in all
// eight orientations. A seed and a share of polygons other than the default 33% give layouts
// unlike the one the reader was tuned on.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/korvane_bench/command.h"
#include "bench/layouts/polygon_layout.h"
#include "formats/gds_out.h"

namespace {

constexpr uint64_t kDefaultSeed = 37;

int RunGenPoly(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 4) {
    std::fprintf(stderr, "usage: korvane-bench gen-poly OUT.gds SCALE [SEED [POLYGON_PERCENT]]\n");
    return 2;
  }
  int scale = std::atoi(args[1].c_str());
  if (scale < 1 || scale > 1000) {
    std::fprintf(stderr, "gen-poly: SCALE must be 1 to 1000\n");
    return 2;
  }
  PolygonLayoutSize size = PolygonLayoutAtScale(scale);
  uint64_t seed = args.size() > 2 ? std::strtoull(args[2].c_str(), nullptr, 10) : kDefaultSeed;
  if (args.size() > 3) size.polygonPercent = std::atoi(args[3].c_str());
  if (size.polygonPercent < 0 || size.polygonPercent > 100) {
    std::fprintf(stderr, "gen-poly: POLYGON_PERCENT must be 0 to 100\n");
    return 2;
  }
  GdsOut out(args[0], false, kGeneratedStampTime);
  PolygonLayoutCounts counts = WritePolygonLayout(out, size, seed);
  std::printf("gen-poly bytes=%lld cells=%lld shapes=%lld placements=%lld\n", FileBytes(args[0]),
              (long long)counts.cells, (long long)counts.shapes, (long long)counts.placements);
  return 0;
}

const BenchCommandRegistrar registrar({"gen-poly", "OUT.gds SCALE [SEED [POLYGON_PERCENT]]", RunGenPoly});

}  // namespace
