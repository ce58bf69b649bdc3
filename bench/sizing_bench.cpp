// Sizing as the Sizing command does it, on self-crossing rings: a bowtie of two lobes wound
// against each other, with a comb of small teeth along its left side, grown by 166 so that the
// swept pieces of some eighty teeth overlap at every point of the comb (the counter per N log N
// should stay flat as the vertex count N grows); and stars whose spikes cross their neighbours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "db/poly/ring_set.h"

namespace {

// About n vertices: the bowtie's four corners, then teeth 5 wide and 2 high every 4 units down
// the left side.
void AddCombedBowtie(RingSet& set, int64_t n) {
  const int32_t teeth = int32_t((n - 4) / 4);
  const int32_t height = 4 * teeth + 8;
  std::vector<Point> points = {{0, 0}, {4000, height}, {4000, 0}, {0, height}};
  for (int32_t i = 0; i < teeth; ++i) {
    const int32_t y = height - 4 * i;
    points.insert(points.end(), {{0, y - 1}, {-5, y - 1}, {-5, y - 3}, {0, y - 3}});
  }
  set.AddRing(points.data(), uint32_t(points.size()));
}

void BM_SizeCombedBowtie(benchmark::State& state) {
  RingSet source;
  AddCombedBowtie(source, state.range(0));
  uint64_t outputVertices = 0;
  for (auto _ : state) {
    RingSet out = SizedOutline(source, 166);
    outputVertices = out.VertexCount();
    benchmark::DoNotOptimize(out.Head());
  }
  const double n = double(source.VertexCount());
  auto perItem = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  state.counters["per_NlogN"] = benchmark::Counter(n * std::log2(n), perItem);
  state.counters["out_vertices"] = double(outputVertices);
  state.SetComplexityN(int64_t(n));
}

// A star of the self-crossing kind that Sizing was slow on: vertex i at angle 2 pi (i + u) / n,
// its x and y each at its own random 0.6 to 1 of a radius that grows with n, so that
// neighbouring spikes lie some 2.7 units apart and each crosses spikes up to a fifteenth of the
// way round: 8,000 vertices cross 280,000 times, 26,000 vertices 3.2 million times. The same n
// gives the same star on every machine.
void AddCrossingStar(RingSet& set, int64_t n) {
  std::mt19937_64 rng{uint64_t(n)};
  auto unit = [&rng] { return double(rng() >> 11) * 0x1.0p-53; };
  const double radius = 0.54 * double(n);
  std::vector<Point> points;
  for (int64_t i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * (double(i) + unit()) / double(n);
    const double x = radius * (0.6 + 0.4 * unit()) * std::cos(angle);
    const double y = radius * (0.6 + 0.4 * unit()) * std::sin(angle);
    points.emplace_back(int32_t(std::lround(x)), int32_t(std::lround(y)));
  }
  set.AddRing(points.data(), uint32_t(points.size()));
}

// Sizing as the Sizing command does it, on a crossing star of range(0) vertices grown by
// range(1). The counter per_N_logN_plus_K divides the time by N log N plus the star's K
// crossings, and should stay flat as N grows.
void BM_SizeCrossingStar(benchmark::State& state) {
  RingSet source;
  AddCrossingStar(source, state.range(0));
  uint64_t crossings = 0;
  {
    // Each crossing becomes a vertex of both edges.
    RingSet split;
    AddCrossingStar(split, state.range(0));
    split.Boolean(nullptr, kBooleanSplitCrossings, false);
    crossings = (split.VertexCount() - source.VertexCount()) / 2;
  }
  uint64_t outputVertices = 0;
  for (auto _ : state) {
    RingSet out = SizedOutline(source, int32_t(state.range(1)));
    outputVertices = out.VertexCount();
    benchmark::DoNotOptimize(out.Head());
  }
  const double n = double(source.VertexCount());
  auto perItem = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  state.counters["per_N_logN_plus_K"] = benchmark::Counter(n * std::log2(n) + double(crossings), perItem);
  state.counters["crossings"] = double(crossings);
  state.counters["out_vertices"] = double(outputVertices);
}

}  // namespace

BENCHMARK(BM_SizeCrossingStar)
    ->Args({2000, 166})
    ->Args({4000, 166})
    ->Args({8000, 166})
    ->Args({16000, 166})
    ->Args({26000, 166})
    ->Args({8000, 421})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SizeCombedBowtie)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
