// korvane-bench size FILE AMOUNT: times the geometry of the Sizing command (SizedOutline) on
// the rings of a text polygon file (formats/text_polygons.h; any whitespace separates its
// numbers, so one ring a line, its vertex count first, reads as well) grown by AMOUNT database
// units, or shrunk by a negative one. An engine that gives up, or memory running out, is
// reported as the command reports it.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "bench/korvane_bench/command.h"
#include "db/error.h"
#include "db/poly/ring_set.h"
#include "formats/text_polygons.h"

namespace {

int RunSize(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: korvane-bench size FILE AMOUNT\n");
    return 2;
  }
  RingSet rings;
  if (!ReadTextPolygons(rings, args[0], false)) throw Error(kTagBench, "Cannot open " + args[0]);
  const int32_t amount = int32_t(std::stol(args[1]));
  const BenchClock::time_point start = BenchClock::now();
  std::string error;
  uint32_t outVertices = 0;
  try {
    outVertices = SizedOutline(rings, amount).VertexCount();
  } catch (const Error& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = TooComplexError().what();
  }
  const double seconds = SecondsSince(start);
  if (!error.empty()) std::printf("error: %s\n", error.c_str());
  std::printf("seconds=%.3f in_vertices=%u out_vertices=%u peak_rss_kb=%ld\n", seconds, rings.VertexCount(),
              outVertices, PeakRssKb());
  return error.empty() ? 0 : 1;
}

const BenchCommandRegistrar registrar({"size", "FILE AMOUNT", RunSize});

}  // namespace
