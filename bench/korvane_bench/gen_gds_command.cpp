// korvane-bench gen-gds OUT.gds SCALE: a deterministic synthetic hierarchical layout of about
// 30 MB per unit of SCALE. 320 leaf cells (rectangles, 45-degree octagons, general 12-vertex
// polygons, paths, a text); 20 blocks per unit, each with 700 single placements in all eight
// orientations, 50 arrays and 1500 rectangles; one flat routing cell of 400,000 shapes per unit;
// a top cell placing every block and routing cell, routing cell 0 over its centre. SCALE adds
// blocks and routing cells, never bigger cells.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/korvane_bench/command.h"
#include "bench/layouts/seeded_random.h"
#include "db/trans.h"
#include "formats/gds_out.h"

namespace {

// Each leaf shape stays inside a kLeafSize square at the origin. For example, a rectangle starts
// below 7000 and is at most 999 wide, and an octagon starts below 7100 and spans 900.
constexpr int kLeafCount = 320;
constexpr int32_t kLeafSize = 8000;
constexpr int kBlocksPerUnit = 20;
// The 700 single placements fill 40 columns at a 10000 pitch. That makes rows 0 to 17, and the
// last row holds only k = 680 to 699. Arrays therefore start at y = 180000, above them.
constexpr int kBlockSrefs = 700;
constexpr int kBlockArefs = 50;
constexpr int kBlockRects = 1500;
constexpr int32_t kBlockPitch = 500000;
constexpr int kRouteShapes = 400000;
// Routing shapes start within 0 to kRouteSize - 20000 on each axis, so a path of up to 17999 or a
// zigzag 9000 wide stays inside the square.
constexpr int32_t kRouteSize = 2000000;

// cells counts structure headers. elements counts boundaries, paths, texts and reference records.
// placements counts reference records only, an array counting once however many copies it makes.
struct Counts {
  int64_t cells = 0;
  int64_t elements = 0;
  int64_t placements = 0;
};

class Generator {
 public:
  // out must outlive the generator. The fixed seed makes every run write the same shapes.
  Generator(GdsOut& out, int scale) : out_(out), scale_(scale), random_(0x4b6f7276616e65ull) {}

  // Each cell is written before any cell that refers to it by name. Every shape takes draws from
  // the one random stream in this order, so reordering these loops changes every later shape.
  void Run() {
    out_.WriteLibraryStart(600, "GENGDS", 0.001, 1e-9);
    for (int i = 0; i < kLeafCount; ++i) Leaf(i);
    for (int i = 0; i < kBlocksPerUnit * scale_; ++i) Block(i);
    for (int i = 0; i < scale_; ++i) Route(i);
    Top();
    out_.WriteLibraryEnd();
  }
  const Counts& Totals() const { return counts_; }

 private:
  // The index is zero-padded to four digits, so ("LEAF", 7) gives "LEAF_0007". Larger indices,
  // such as the six-digit text indices of a routing cell, simply grow longer.
  static std::string Name(const char* prefix, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%04d", prefix, i);
    return name;
  }
  // One of the 16 layer/datatype pairs: layers 1 to 8, datatypes 0 and 1.
  void PickLayer(uint16_t& layer, uint16_t& datatype) {
    // For example, pair 13 gives layer 1 + 6 = 7 and datatype 1.
    int pair = random_.Below(16);
    layer = uint16_t(1 + pair / 2);
    datatype = uint16_t(pair % 2);
  }
  // Every header is counted here and must be closed by WriteStructureEnd before the next Begin.
  void Begin(const std::string& name) {
    out_.WriteStructureHeader(name);
    ++counts_.cells;
  }
  // The layer is drawn before anything is written. For positive w and h, the corners run
  // counter-clockwise from (x, y).
  void Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    uint16_t layer, datatype;
    PickLayer(layer, datatype);
    const Point corners[4] = {Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)};
    out_.WriteBoundaryElement(layer, datatype, corners, 4);
    ++counts_.elements;
  }
  void Polygon(const std::vector<Point>& ring) {
    uint16_t layer, datatype;
    PickLayer(layer, datatype);
    out_.WriteBoundaryElement(layer, datatype, ring.data(), ring.size());
    ++counts_.elements;
  }
  // This is a 3a square with each corner cut back by a, so the edges alternate between
  // axis-parallel and 45 degrees. With a = 300 it spans 900.
  void Octagon(int32_t x, int32_t y, int32_t a) {
    Polygon({Point(x + a, y), Point(x + 2 * a, y), Point(x + 3 * a, y + a), Point(x + 3 * a, y + 2 * a),
             Point(x + 2 * a, y + 3 * a), Point(x + a, y + 3 * a), Point(x, y + 2 * a), Point(x, y + a)});
  }
  // A star of 12 vertices at general angles.
  void Star(int32_t cx, int32_t cy, int32_t r) {
    std::vector<Point> ring;
    for (int k = 0; k < 12; ++k) {
      // The 0.1 radian offset keeps every vertex off the axes. Radii alternate between r and r / 2
      // with integer division, so r = 900 gives 900 and 450.
      double angle = k * 3.14159265358979 / 6 + 0.1;
      double radius = (k % 2) ? r : r / 2;
      ring.emplace_back(cx + int32_t(std::lround(radius * std::cos(angle))),
                        cy + int32_t(std::lround(radius * std::sin(angle))));
    }
    Polygon(ring);
  }
  // A Manhattan zigzag wire of 12 vertices.
  void Zigzag(int32_t x, int32_t y) {
    Polygon({Point(x, y), Point(x + 3000, y), Point(x + 3000, y + 1000), Point(x + 6000, y + 1000),
             Point(x + 6000, y + 2000), Point(x + 9000, y + 2000), Point(x + 9000, y + 2400), Point(x + 5600, y + 2400),
             Point(x + 5600, y + 1400), Point(x + 2600, y + 1400), Point(x + 2600, y + 400), Point(x, y + 400)});
  }
  // A path is written record by record as a 100-wide, two-point wire of the given length running
  // right or up from (x, y).
  void Path(int32_t x, int32_t y, int32_t length, bool vertical) {
    uint16_t layer, datatype;
    PickLayer(layer, datatype);
    out_.WriteEmptyRecord(gds::kPath);
    out_.WriteInt16Record(gds::kLayer, gds::kInt16, layer);
    out_.WriteInt16Record(gds::kDataType, gds::kInt16, datatype);
    out_.WriteInt32Record(gds::kWidth, 100);
    out_.WriteXyHeader(2);
    out_.WritePoint(x, y);
    out_.WritePoint(vertical ? x : x + length, vertical ? y + length : y);
    out_.WriteEmptyRecord(gds::kEndEl);
    ++counts_.elements;
  }
  void Text(int32_t x, int32_t y, int i) {
    GdsOutText text;
    text.x = x;
    text.y = y;
    PickLayer(text.layer, text.texttype);
    text.text = Name("NET", i);
    out_.WriteText(text);
    ++counts_.elements;
  }

  // Each leaf holds 30 rectangles, 3 octagons, 2 stars, 2 paths and a label: 38 elements. A
  // horizontal path starts below kLeafSize / 2 so its half-size length ends inside the leaf.
  void Leaf(int i) {
    Begin(Name("LEAF", i));
    for (int k = 0; k < 30; ++k) {
      Rect(random_.Below(kLeafSize - 1000), random_.Below(kLeafSize - 1000), 100 + random_.Below(900),
           100 + random_.Below(900));
    }
    for (int k = 0; k < 3; ++k) Octagon(random_.Below(kLeafSize - 900), random_.Below(kLeafSize - 900), 300);
    for (int k = 0; k < 2; ++k) {
      Star(1000 + random_.Below(kLeafSize - 2000), 1000 + random_.Below(kLeafSize - 2000), 900);
    }
    Path(random_.Below(kLeafSize / 2), random_.Below(kLeafSize), kLeafSize / 2, false);
    Path(random_.Below(kLeafSize), random_.Below(kLeafSize / 2), kLeafSize / 2, true);
    Text(kLeafSize / 2, kLeafSize / 2, i);
    out_.WriteStructureEnd();
  }

  void Block(int i) {
    Begin(Name("BLOCK", i));
    for (int k = 0; k < kBlockSrefs; ++k) {
      SRef ref;
      // The orientation cycles through all eight codes as k increases. The leaf is drawn uniformly
      // from all 320.
      ref.x = (k % 40) * 10000 + 1000;
      ref.y = (k / 40) * 10000 + 1000;
      ref.orientation = uint8_t(k % 8);
      out_.WriteSRef(ref, Name("LEAF", random_.Below(kLeafCount)));
      ++counts_.elements;
      ++counts_.placements;
    }
    for (int k = 0; k < kBlockArefs; ++k) {
      ARef ref;
      // Five arrays sit in each row, 80000 apart, and rows are 20000 apart. Each array has 2 rows
      // and 2 to 8 columns at a 10000 pitch.
      ref.x = (k % 5) * 80000;
      ref.y = 180000 + (k / 5) * 20000;
      ref.orientation = uint8_t(k % 8);
      ref.columns = int16_t(2 + random_.Below(7));
      ref.rows = 2;
      ref.columnPitch = 10000;
      ref.rowPitch = 10000;
      out_.WriteARef(ref, Name("LEAF", random_.Below(kLeafCount)));
      ++counts_.elements;
      ++counts_.placements;
    }
    for (int k = 0; k < kBlockRects; ++k) {
      // Rectangle origins fall anywhere in the 400000 square, with sides from 200 to 2199.
      Rect(random_.Below(400000), random_.Below(400000), 200 + random_.Below(2000), 200 + random_.Below(2000));
    }
    out_.WriteStructureEnd();
  }

  // Wires on a track grid: mostly rectangles, with paths, zigzags and net labels among them.
  void Route(int i) {
    Begin(Name("ROUTE", i));
    for (int k = 0; k < kRouteShapes; ++k) {
      int32_t x = random_.Below(kRouteSize - 20000);
      int32_t y = random_.Below(kRouteSize - 20000);
      // Kinds repeat every 200 shapes: 8 paths, 3 zigzags, 1 label and 188 wires. Per 400,000
      // shapes that is 16,000 paths, 6,000 zigzags, 2,000 labels and 376,000 rectangles. Odd k
      // runs wires horizontally and even k vertically.
      int kind = k % 200;
      if (kind < 8) {
        Path(x, y, 2000 + random_.Below(16000), (k & 1) != 0);
      } else if (kind < 11) {
        Zigzag(x, y);
      } else if (kind == 11) {
        Text(x, y, k);
      } else if (k & 1) {
        Rect(x, y, 2000 + random_.Below(16000), 100);
      } else {
        Rect(x, y, 100, 2000 + random_.Below(16000));
      }
    }
    out_.WriteStructureEnd();
  }

  void Top() {
    Begin("TOP");
    int blocks = kBlocksPerUnit * scale_;
    // Blocks sit on a near-square grid. At SCALE 1 there are 20 blocks, ceil(sqrt(20)) = 5 columns
    // and 4 rows.
    int columns = int(std::ceil(std::sqrt(double(blocks))));
    int rows = (blocks + columns - 1) / columns;
    for (int k = 0; k < blocks; ++k) {
      SRef ref;
      ref.x = (k % columns) * kBlockPitch;
      ref.y = (k / columns) * kBlockPitch;
      out_.WriteSRef(ref, Name("BLOCK", k));
      ++counts_.elements;
      ++counts_.placements;
    }
    // At SCALE 1 the centre is (1,250,000, 1,000,000), so routing cell 0 goes to (250000, 0) and
    // its 2,000,000 square covers that centre.
    int32_t centreX = columns * kBlockPitch / 2;
    int32_t centreY = rows * kBlockPitch / 2;
    // The other routing cells use a grid of ceil(sqrt(scale)) columns, leaving grid slot 0 empty.
    // At SCALE 4 cells 1 to 3 go to (2e6, 0), (0, 2e6) and (2e6, 2e6).
    int routeColumns = int(std::ceil(std::sqrt(double(scale_))));
    for (int k = 0; k < scale_; ++k) {
      SRef ref;
      if (k == 0) {
        ref.x = centreX - kRouteSize / 2;
        ref.y = centreY - kRouteSize / 2;
      } else {
        ref.x = (k % routeColumns) * kRouteSize;
        ref.y = (k / routeColumns) * kRouteSize;
      }
      out_.WriteSRef(ref, Name("ROUTE", k));
      ++counts_.elements;
      ++counts_.placements;
    }
    out_.WriteStructureEnd();
  }

  GdsOut& out_;
  int scale_;
  SeededRandom random_;
  Counts counts_;
};

// Both usage errors exit with 2. A SCALE that is not a number reads as 0 and is rejected by the
// range check.
int RunGenGds(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: korvane-bench gen-gds OUT.gds SCALE\n");
    return 2;
  }
  int scale = std::atoi(args[1].c_str());
  if (scale < 1 || scale > 1000) {
    std::fprintf(stderr, "gen-gds: SCALE must be 1 to 1000\n");
    return 2;
  }
  GdsOut out(args[0], false, kGeneratedStampTime);
  Generator generator(out, scale);
  generator.Run();
  const Counts& counts = generator.Totals();
  std::printf("gen-gds bytes=%lld cells=%lld elements=%lld placements=%lld\n", FileBytes(args[0]),
              (long long)counts.cells, (long long)counts.elements, (long long)counts.placements);
  return 0;
}

// The registrar is built during static initialization, so the command is listed before main looks
// it up.
const BenchCommandRegistrar registrar({"gen-gds", "OUT.gds SCALE", RunGenGds});

}  // namespace
