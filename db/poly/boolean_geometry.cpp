#include "db/poly/boolean_geometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "db/poly/key_sort.h"

namespace {

Point PointOf(const RingVertex* v) { return Point(v->x, v->y); }

// Pieces of the ring through start, one per edge of non-zero length.
void AddRing(SweepGeometry& geometry, RingVertex* start) {
  SweepRing ring{uint32_t(geometry.segs.size()), 0, (start->flags & kVertexOperandB) != 0};
  uint32_t index = uint32_t(geometry.rings.size());
  RingVertex* v = start;
  do {
    v->flags |= kVertexVisited;
    RingVertex* w = v->ringNext;
    if (w && (w->x != v->x || w->y != v->y)) {
      geometry.segs.push_back(SweepSeg{PointOf(v), PointOf(w), uint32_t(geometry.sources.size()), index});
      geometry.sources.push_back(v);
    }
    v = w;
  } while (v && v != start);
  ring.endSeg = uint32_t(geometry.segs.size());
  if (ring.endSeg != ring.firstSeg) geometry.rings.push_back(ring);
}

}  // namespace

SweepGeometry BuildSweepGeometry(RingSet& set) {
  SweepGeometry geometry;
  geometry.segs.reserve(set.VertexCount());
  geometry.sources.reserve(set.VertexCount());
  for (RingVertex* v = set.Head(); v; v = v->next) {
    if (!(v->flags & kVertexVisited)) AddRing(geometry, v);
  }
  set.ClearVertexFlags(kVertexVisited);
  return geometry;
}

SweepGeometry PiecesAsPaths(const RingSet& set) {
  SweepGeometry geometry;
  for (const RingVertex* v = set.Head(); v; v = v->next) {
    if (!v->ringNext) continue;
    const Point a = PointOf(v), b = PointOf(v->ringNext);
    if (a == b) continue;
    const uint32_t index = uint32_t(geometry.segs.size());
    geometry.segs.push_back(SweepSeg{a, b, index, uint32_t(geometry.rings.size())});
    geometry.rings.push_back(SweepRing{index, index + 1, false, true});
  }
  return geometry;
}

namespace {

// Whether the segment a-b meets the closed square of side 1 centred on the grid point h; exact.
// The two overlap when their boxes do and the segment's line passes the square: the distance of
// h from the line, as a cross product, is at most half the square's extent across the line.
bool PassesThroughPixel(const Point& a, const Point& b, const Point& h) {
  const int64_t ax = 2 * int64_t(a.x), ay = 2 * int64_t(a.y), bx = 2 * int64_t(b.x), by = 2 * int64_t(b.y);
  const int64_t hx = 2 * int64_t(h.x), hy = 2 * int64_t(h.y);
  if (std::max(ax, bx) < hx - 1 || std::min(ax, bx) > hx + 1) return false;
  if (std::max(ay, by) < hy - 1 || std::min(ay, by) > hy + 1) return false;
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const Int128 side = Int128(dx) * (int64_t(h.y) - a.y) - Int128(dy) * (int64_t(h.x) - a.x);
  return 2 * (side < 0 ? -side : side) <= Int128(std::abs(dx) + std::abs(dy));
}

bool YFirstLess(const Point& a, const Point& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

// A key whose unsigned order is that of YFirstLess.
uint64_t YFirstKey(const Point& p) { return SweepKey(Point(p.y, p.x)); }

// floor(v / d) for d > 0.
int64_t FloorDiv64(int64_t v, int64_t d) { return v / d - (v % d != 0 && v < 0); }

// The split points as hot pixels, sorted by x, by y and by the square cell of a grid whose
// side is the typical extent of a piece, or the side that gives a cell about one point where
// the points lie denser, so that a piece finds those near it by the cells along its way or by
// the points of its x or y range, whichever are fewest.
class HotPixels {
 public:
  HotPixels(const SweepGeometry& geometry, const std::vector<SweepSplit>& splits) {
    byX_.reserve(splits.size());
    for (const SweepSplit& s : splits) byX_.push_back(s.at);
    SortByKey(byX_, [](const Point& p) { return SweepKey(p); });
    byX_.erase(std::unique(byX_.begin(), byX_.end()), byX_.end());
    byY_ = byX_;
    SortByKey(byY_, [](const Point& p) { return YFirstKey(p); });
    cell_ = std::min(TypicalExtent(geometry.segs), SideForOnePoint(byX_));
    byCell_.reserve(byX_.size());
    for (const Point& p : byX_) byCell_.emplace_back(CellKey(FloorDiv64(p.x, cell_), FloorDiv64(p.y, cell_)), p);
    SortByKey(byCell_, [](const Keyed& k) { return k.first; });
    cells_.reserve(byCell_.size());
    for (uint32_t i = 0, j = 0; i < byCell_.size(); i = j) {
      for (j = i + 1; j < byCell_.size() && byCell_[j].first == byCell_[i].first;) ++j;
      cells_.emplace(byCell_[i].first, std::make_pair(i, j));
    }
  }

  // Calls visit with every hot point whose pixel may meet the piece lo-hi (lo first in sweep
  // order), and some more; the caller tests each exactly.
  template <typename Visit>
  void ForEachNear(const Point& lo, const Point& hi, Visit visit) const {
    const int32_t yMin = std::min(lo.y, hi.y), yMax = std::max(lo.y, hi.y);
    auto xLess = [](const Point& a, const Point& b) { return SweepLess(a, b); };
    auto yLess = [](const Point& a, const Point& b) { return YFirstLess(a, b); };
    const auto xFrom = std::lower_bound(byX_.begin(), byX_.end(), Point(lo.x, INT32_MIN), xLess);
    const auto xTo = std::upper_bound(byX_.begin(), byX_.end(), Point(hi.x, INT32_MAX), xLess);
    const auto yFrom = std::lower_bound(byY_.begin(), byY_.end(), Point(INT32_MIN, yMin), yLess);
    const auto yTo = std::upper_bound(byY_.begin(), byY_.end(), Point(INT32_MAX, yMax), yLess);
    const int64_t columnFrom = FloorDiv64(int64_t(lo.x) - 1, cell_), columnTo = FloorDiv64(int64_t(hi.x) + 1, cell_);
    const int64_t rowFrom = FloorDiv64(int64_t(yMin) - 1, cell_), rowTo = FloorDiv64(int64_t(yMax) + 1, cell_);
    const int64_t cells = (columnTo - columnFrom + 1) + (rowTo - rowFrom + 1);
    if (xTo - xFrom <= cells || yTo - yFrom <= cells) {
      const bool alongX = xTo - xFrom <= yTo - yFrom;
      std::for_each(alongX ? xFrom : yFrom, alongX ? xTo : yTo, visit);
      return;
    }
    for (int64_t column = columnFrom; column <= columnTo; ++column) {
      // The piece's y over the column, widened by a unit for the pixels and the rounding.
      const long double a = YAt(lo, hi, column * cell_ - 1), b = YAt(lo, hi, (column + 1) * cell_ + 1);
      const int64_t from = FloorDiv64(int64_t(std::floor(std::min(a, b))) - 1, cell_);
      const int64_t to = FloorDiv64(int64_t(std::ceil(std::max(a, b))) + 1, cell_);
      for (int64_t row = from; row <= to; ++row) {
        const auto cell = cells_.find(CellKey(column, row));
        if (cell == cells_.end()) continue;
        for (uint32_t i = cell->second.first; i < cell->second.second; ++i) visit(byCell_[i].second);
      }
    }
  }

 private:
  using Keyed = std::pair<uint64_t, Point>;

  static uint64_t CellKey(int64_t column, int64_t row) {
    return (uint64_t(column + (int64_t(1) << 31)) << 32) | uint64_t(row + (int64_t(1) << 31));
  }

  // The side of a square of the points' box shared equally among them, at least 1.
  static int64_t SideForOnePoint(const std::vector<Point>& points) {
    if (points.empty()) return 1;
    Box box;
    for (const Point& p : points) box.Extend(p.x, p.y);
    const long double area = ((long double)box.x2 - box.x1 + 1) * ((long double)box.y2 - box.y1 + 1);
    return std::max<int64_t>(1, int64_t(std::sqrt(area / points.size())));
  }

  // The median of the larger side of the pieces' boxes, at least 1.
  static int64_t TypicalExtent(const std::vector<SweepSeg>& segs) {
    std::vector<int64_t> extents;
    const size_t step = std::max<size_t>(1, segs.size() / 1024);
    for (size_t i = 0; i < segs.size(); i += step) {
      const SweepSeg& s = segs[i];
      extents.push_back(std::max(std::abs(int64_t(s.b.x) - s.a.x), std::abs(int64_t(s.b.y) - s.a.y)));
    }
    if (extents.empty()) return 1;
    std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
    return std::max<int64_t>(1, extents[extents.size() / 2]);
  }

  // The piece's y at x, x clamped to the piece's x range.
  static long double YAt(const Point& lo, const Point& hi, int64_t x) {
    if (lo.x == hi.x) return x < lo.x ? lo.y : hi.y;
    const int64_t clamped = std::clamp<int64_t>(x, lo.x, hi.x);
    return (long double)lo.y + (long double)(int64_t(hi.y) - lo.y) * (clamped - lo.x) / (int64_t(hi.x) - lo.x);
  }

  std::vector<Point> byX_, byY_;
  int64_t cell_ = 1;
  std::vector<Keyed> byCell_;
  // The range of byCell_ that each cell holding points takes.
  std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> cells_;
};

}  // namespace

void AddHotPixelSplits(const SweepGeometry& geometry, std::vector<SweepSplit>& splits) {
  const HotPixels hot(geometry, splits);
  const std::vector<SweepSeg>& segs = geometry.segs;
  for (uint32_t i = 0; i < segs.size(); ++i) {
    const Point& lo = segs[i].Lo();
    const Point& hi = segs[i].Hi();
    hot.ForEachNear(lo, hi, [&](const Point& h) {
      if (h != lo && h != hi && PassesThroughPixel(lo, hi, h)) splits.push_back(SweepSplit{i, h});
    });
  }
}

void ApplySplits(SweepGeometry& geometry, std::vector<SweepSplit>& splits) {
  const std::vector<SweepSeg>& old = geometry.segs;
  // The splits grouped by piece in one counting pass, then each piece's few sorted along it.
  std::vector<uint32_t> first(old.size() + 1, 0);
  for (const SweepSplit& s : splits) ++first[s.seg + 1];
  for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  std::vector<SweepSplit> bySeg(splits.size());
  std::vector<uint32_t> fill(first.begin(), first.end() - 1);
  for (const SweepSplit& s : splits) bySeg[fill[s.seg]++] = s;
  std::vector<uint32_t>().swap(fill);
  std::vector<SweepSplit>().swap(splits);
  // Each split's place along its piece is computed once, not in every comparison.
  struct Along {
    Int128 along;
    uint64_t key;
    Point at;
    bool operator<(const Along& other) const { return along != other.along ? along < other.along : key < other.key; }
  };
  std::vector<Along> order;
  for (size_t i = 0; i < old.size(); ++i) {
    if (first[i + 1] - first[i] < 2) continue;
    const SweepSeg& seg = old[i];
    const Direction direction = DirectionOf(seg.a, seg.b);
    order.clear();
    for (uint32_t k = first[i]; k < first[i + 1]; ++k) {
      const Point& at = bySeg[k].at;
      order.push_back(Along{Dot(direction, DirectionOf(seg.a, at)), SweepKey(at), at});
    }
    std::sort(order.begin(), order.end());
    for (size_t k = 0; k < order.size(); ++k) bySeg[first[i] + k].at = order[k].at;
  }
  std::vector<SweepSeg> segs;
  segs.reserve(old.size() + bySeg.size());
  for (SweepRing& ring : geometry.rings) {
    uint32_t start = uint32_t(segs.size());
    for (uint32_t i = ring.firstSeg; i < ring.endSeg; ++i) {
      const SweepSeg& seg = old[i];
      Point from = seg.a;
      for (uint32_t k = first[i]; k < first[i + 1]; ++k) {
        const Point& at = bySeg[k].at;
        if (at == from || at == seg.b) continue;
        segs.push_back(SweepSeg{from, at, seg.source, seg.ring});
        from = at;
      }
      segs.push_back(SweepSeg{from, seg.b, seg.source, seg.ring});
    }
    ring.firstSeg = start;
    ring.endSeg = uint32_t(segs.size());
  }
  geometry.segs.swap(segs);
}

void WriteBackSplits(RingSet& set, const SweepGeometry& geometry) {
  const std::vector<SweepSeg>& segs = geometry.segs;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i + 1 == segs.size() || segs[i + 1].source != segs[i].source) continue;
    // segs[i] ends inside its ring edge: the edge gets a vertex there.
    RingVertex* from = geometry.sources[segs[i].source];
    RingVertex* at = from;
    while (i + 1 < segs.size() && segs[i + 1].source == segs[i].source) {
      RingVertex* v = set.PushBack(segs[i].b);
      v->flags = uint16_t(from->flags & kVertexOperandB);
      Link(v, at->ringNext);
      Link(at, v);
      at = v;
      ++i;
    }
  }
}
