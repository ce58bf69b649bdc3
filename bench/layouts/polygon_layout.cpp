/*
 * Writes a seeded, reproducible polygon-rich layout of leaf cells, then blocks that place leaves,
 * then flat routing cells, then a TOP cell placing every block and routing cell. One SeededRandom
 * supplies every choice in that fixed order, so the same size and seed give the same bytes, and
 * any change in the order of draws alters every later shape. Polygons pass through
 * ClockwiseFromLowest so their vertex order is fixed, while boxes are written clockwise directly.
 * Cell, shape and placement counts accumulate as records are written and are returned by
 * WritePolygonLayout.
 */
#include "bench/layouts/polygon_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/layouts/seeded_random.h"
#include "db/trans.h"
#include "formats/gds_out.h"
#include "formats/gds_records.h"

namespace {

constexpr int32_t kLeafSize = 8000;
constexpr int32_t kBlockSize = 400000;
constexpr int32_t kBlockPitch = 500000;
constexpr int32_t kPlacementPitch = 10000;
constexpr int kBlockSrefs = 400;
constexpr int kBlockArefs = 40;
constexpr int32_t kRouteSize = 2000000;
constexpr int kRouteLayers = 16;
constexpr int32_t kLeafPathWidth = 30;

// The eight orientations of a shape drawn at the origin: mirrored about the x axis for codes 4
// to 7, then turned by code % 4 quarter turns counter-clockwise.
Point Oriented(const Point& p, int code) {
  // For example, code 1 maps (a, 0) to (0, a), and code 5 maps (x, y) to (y, x).
  Point q(p.x, code >= 4 ? -p.y : p.y);
  for (int turn = 0; turn < code % 4; ++turn) q = Point(-q.y, q.x);
  return q;
}

// The ring clockwise from its lowest vertex (the leftmost of the lowest), as the boundaries of
// files that a widely used viewer writes come.
std::vector<Point> ClockwiseFromLowest(std::vector<Point> ring) {
  // The loop sums twice the signed area, which is positive for a counter-clockwise ring. Such a
  // ring is reversed, and a zero-area ring is left as it is.
  double area = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % ring.size()];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  if (area > 0) std::reverse(ring.begin(), ring.end());
  auto lowest = std::min_element(ring.begin(), ring.end(),
                                 [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  // For example, the triangle (0,0), (s,0), (0,top) is counter-clockwise. Reversing gives (0,top),
  // (s,0), (0,0), and rotating the lowest-leftmost point to the front gives (0,0), (0,top), (s,0).
  std::rotate(ring.begin(), lowest, ring.end());
  return ring;
}

class Generator {
 public:
  Generator(GdsOut& out, const PolygonLayoutSize& size, uint64_t seed) : out_(out), size_(size), random_(seed) {}

  PolygonLayoutCounts Run() {
    out_.WriteLibraryStart(600, "GENPOLY", 0.001, 1e-9);
    for (int i = 0; i < size_.leaves; ++i) Leaf(i);
    for (int i = 0; i < size_.blocks; ++i) Block(i);
    for (int i = 0; i < size_.routeCells; ++i) Route(i);
    Top();
    out_.WriteLibraryEnd();
    return counts_;
  }

 private:
  static std::string Name(const char* prefix, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%04d", prefix, i);
    return name;
  }
  // One of count lengths from lowest on, step apart.
  int32_t Pick(int32_t lowest, int32_t step, int32_t count) { return lowest + step * random_.Below(count); }

  void Begin(const std::string& name) {
    out_.WriteStructureHeader(name);
    ++counts_.cells;
  }
  void Box(uint16_t layer, int32_t x, int32_t y, int32_t w, int32_t h) {
    // For positive w and h this runs clockwise from the lower-left corner, the order
    // ClockwiseFromLowest would give.
    const Point corners[4] = {Point(x, y), Point(x, y + h), Point(x + w, y + h), Point(x + w, y)};
    out_.WriteBoundaryElement(layer, 0, corners, 4);
    ++counts_.shapes;
  }
  void Polygon(uint16_t layer, const std::vector<Point>& ring) {
    std::vector<Point> written = ClockwiseFromLowest(ring);
    out_.WriteBoundaryElement(layer, 0, written.data(), written.size());
    ++counts_.shapes;
  }
  // An L of arms a along x and b along y, thick t and u, in a random orientation at (x, y).
  void LShape(uint16_t layer, int32_t x, int32_t y, int32_t a, int32_t b, int32_t t, int32_t u) {
    int code = random_.Below(8);
    // The x arm is t thick and the y arm u thick. Mirroring codes reverse the winding, which
    // Polygon normalises.
    std::vector<Point> ring = {Point(0, 0), Point(a, 0), Point(a, t), Point(u, t), Point(u, b), Point(0, b)};
    for (Point& p : ring) {
      p = Oriented(p, code);
      p = Point(p.x + x, p.y + y);
    }
    Polygon(layer, ring);
  }
  // Arms of one of `arms` lengths, thick as one of three wire widths.
  void RandomLShape(uint16_t layer, int32_t x, int32_t y, int32_t arms) {
    // Arms run from 300 in steps of 200, and thicknesses are 40, 60 or 80.
    int32_t a = Pick(300, 200, arms);
    int32_t b = Pick(300, 200, arms);
    int32_t t = Pick(40, 20, 3);
    int32_t u = Pick(40, 20, 3);
    LShape(layer, x, y, a, b, t, u);
  }
  void Path(uint16_t layer, int32_t width, const std::vector<Point>& centre) {
    out_.WriteEmptyRecord(gds::kPath);
    out_.WriteInt16Record(gds::kLayer, gds::kInt16, layer);
    out_.WriteInt16Record(gds::kDataType, gds::kInt16, 0);
    out_.WriteInt32Record(gds::kWidth, width);
    out_.WriteXyHeader(centre.size());
    for (const Point& p : centre) out_.WritePoint(p.x, p.y);
    out_.WriteEmptyRecord(gds::kEndEl);
    ++counts_.shapes;
  }
  // A wire with one bend, in a random one of its four turns.
  void BentPath(uint16_t layer, int32_t width, int32_t x, int32_t y, int32_t arms) {
    // The centre line runs a along x, then b along y from the origin, before it is oriented and
    // shifted. Each arm is 200 to 100 * arms + 100.
    int32_t a = Pick(200, 100, arms);
    int32_t b = Pick(200, 100, arms);
    int code = random_.Below(8);
    std::vector<Point> centre = {Point(0, 0), Point(a, 0), Point(a, b)};
    for (Point& p : centre) {
      p = Oriented(p, code);
      p = Point(p.x + x, p.y + y);
    }
    Path(layer, width, centre);
  }

  void Leaf(int i) {
    Begin(Name("LEAF", i));
    // Origins from 1000 to 6999 keep a 1000 margin inside the leaf.
    auto at = [this] { return 1000 + random_.Below(kLeafSize - 2000); };
    for (int k = 0; k < 24; ++k) {
      int32_t x = at(), y = at();
      int32_t w = Pick(100, 10, 90);
      int32_t h = Pick(100, 10, 90);
      Box(uint16_t(1 + random_.Below(8)), x, y, w, h);
    }
    for (int k = 0; k < 6; ++k) {
      int32_t x = at(), y = at();
      RandomLShape(uint16_t(1 + random_.Below(8)), x, y, 8);
    }
    for (int k = 0; k < 4; ++k) {
      int32_t x = at(), y = at();
      int32_t s = Pick(100, 10, 50);
      // Two right triangles at 45 degrees and two at arbitrary angles.
      int32_t top = k < 2 ? s : s / 2 + 7 * k;
      Polygon(uint16_t(1 + random_.Below(8)), {Point(x, y), Point(x + s, y), Point(x, y + top)});
    }
    for (int k = 0; k < 4; ++k) {
      int32_t x = at(), y = at();
      if (k < 2) {
        // Straight paths are 200 to 1190 long. Bent ones have arms of 200 to 3100.
        int32_t length = Pick(200, 10, 100);
        Path(uint16_t(1 + random_.Below(8)), kLeafPathWidth, {Point(x, y), Point(x + length, y)});
      } else {
        BentPath(uint16_t(1 + random_.Below(8)), kLeafPathWidth, x, y, 30);
      }
    }
    out_.WriteStructureEnd();
  }

  // A box or, polygonPercent of the time, an L polygon or a bent path, on one of the layers.
  void MixedShape(int32_t x, int32_t y, int layers, int32_t lengths) {
    // The layer is drawn first, then a percentage draw. With polygonPercent 33, draws 0 to 32 give
    // a polygon or path and the rest a box. Boxes are 200 to 100 * lengths + 100 long and 40, 60
    // or 80 wide.
    uint16_t layer = uint16_t(1 + random_.Below(layers));
    if (random_.Below(100) < size_.polygonPercent) {
      if (random_.Below(2)) {
        RandomLShape(layer, x, y, lengths / 10);
      } else {
        int32_t width = Pick(30, 10, 8);
        BentPath(layer, width, x, y, lengths / 10);
      }
      return;
    }
    int32_t length = Pick(200, 100, lengths);
    int32_t width = Pick(40, 20, 3);
    if (random_.Below(2)) {
      Box(layer, x, y, length, width);
    } else {
      Box(layer, x, y, width, length);
    }
  }

  void Block(int i) {
    Begin(Name("BLOCK", i));
    for (int k = 0; k < kBlockSrefs; ++k) {
      SRef ref;
      // There are 20 placements per row at a 20000 pitch from (1000, 1000), so 400 fill 20 rows.
      // The orientation cycles through all eight codes.
      ref.x = (k % 20) * kPlacementPitch * 2 + 1000;
      ref.y = (k / 20) * kPlacementPitch * 2 + 1000;
      ref.orientation = uint8_t(k % 8);
      out_.WriteSRef(ref, Name("LEAF", random_.Below(size_.leaves)));
      ++counts_.placements;
    }
    for (int k = 0; k < kBlockArefs; ++k) {
      ARef ref;
      // Five arrays sit in each row at 80000 apart, over eight rows 50000 apart. Each has 2 to 8
      // columns and 1 to 3 rows at kPlacementPitch.
      ref.x = (k % 5) * 80000 + 5000;
      ref.y = (k / 5) * 50000 + 5000;
      ref.orientation = uint8_t(k % 8);
      ref.columns = int16_t(2 + random_.Below(7));
      ref.rows = int16_t(1 + random_.Below(3));
      ref.columnPitch = kPlacementPitch;
      ref.rowPitch = kPlacementPitch;
      out_.WriteARef(ref, Name("LEAF", random_.Below(size_.leaves)));
      ++counts_.placements;
    }
    for (int k = 0; k < size_.blockShapes; ++k) {
      int32_t x = random_.Below(kBlockSize);
      int32_t y = random_.Below(kBlockSize);
      MixedShape(x, y, 8, 100);
    }
    out_.WriteStructureEnd();
  }

  void Route(int i) {
    Begin(Name("ROUTE", i));
    for (int k = 0; k < size_.routeShapes; ++k) {
      // Origins snap to multiples of 10 from 0 to 1,999,990, on layers 1 to 16. Boxes are 200 to
      // 6500 long, horizontal for odd k.
      int32_t x = 10 * random_.Below(kRouteSize / 10);
      int32_t y = 10 * random_.Below(kRouteSize / 10);
      uint16_t layer = uint16_t(1 + random_.Below(kRouteLayers));
      if (random_.Below(100) < size_.polygonPercent) {
        RandomLShape(layer, x, y, 8);
        continue;
      }
      int32_t length = Pick(200, 100, 64);
      int32_t width = Pick(40, 20, 3);
      if (k & 1) {
        Box(layer, x, y, length, width);
      } else {
        Box(layer, x, y, width, length);
      }
    }
    out_.WriteStructureEnd();
  }

  // count single placements of the cells prefix_0000, prefix_0001, ... in rows of a square grid.
  void PlaceInGrid(const char* prefix, int count, int32_t pitch) {
    // For example, 20 blocks give 5 columns. Both grids start at the origin, so routing cells lie
    // over the blocks.
    int columns = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    for (int k = 0; k < count; ++k) {
      SRef ref;
      ref.x = (k % columns) * pitch;
      ref.y = (k / columns) * pitch;
      out_.WriteSRef(ref, Name(prefix, k));
      ++counts_.placements;
    }
  }

  void Top() {
    Begin("TOP");
    PlaceInGrid("BLOCK", size_.blocks, kBlockPitch);
    PlaceInGrid("ROUTE", size_.routeCells, kRouteSize);
    out_.WriteStructureEnd();
  }

  GdsOut& out_;
  PolygonLayoutSize size_;
  SeededRandom random_;
  PolygonLayoutCounts counts_;
};

}  // namespace

PolygonLayoutSize PolygonLayoutAtScale(int scale) {
  PolygonLayoutSize size;
  // Every other field keeps its default: 400,000 routing shapes, 1000 block shapes, 300 leaves and
  // 33 percent polygons.
  size.routeCells = scale;
  size.blocks = 20 * scale;
  return size;
}

PolygonLayoutCounts WritePolygonLayout(GdsOut& out, const PolygonLayoutSize& size, uint64_t seed) {
  return Generator(out, size, seed).Run();
}
