#include "db/poly/point_ring.h"

#include <algorithm>

#include "db/poly/boolean_predicates.h"

namespace {

// RingSet's exact collinearity test, of every vertex between its two neighbours.
bool AnyCollinear(const Point* points, uint32_t n) {
  Point a = points[n - 1], b = points[0];
  for (uint32_t i = 0; i < n; ++i) {
    const Point& c = points[i + 1 < n ? i + 1 : 0];
    if (Orient(a, b, c) == 0) return true;
    a = b;
    b = c;
  }
  return false;
}

}  // namespace

PointRingSurvey SurveyPointRing(const Point* points, uint32_t n) {
  PointRingSurvey s;
  if (n < 3) return s;
  // The box, the lowest-left point and twice the signed area as NormalizeOrientation sums it;
  // and whether every edge is axis-parallel, of nonzero length and at a right angle to the one
  // before, which leaves no vertex on a line with its neighbours.
  uint64_t lowest = ~uint64_t(0);
  __int128 twiceArea = 0;
  int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
  // 1 for a horizontal edge, 2 for a vertical one, 0 for any other.
  unsigned firstTurn = 0, turn = 0;
  bool alternates = true;
  Point a = points[n - 1];
  for (uint32_t i = 0; i < n; ++i) {
    const Point b = points[i];
    x1 = std::min(x1, b.x);
    x2 = std::max(x2, b.x);
    y1 = std::min(y1, b.y);
    y2 = std::max(y2, b.y);
    lowest = std::min(lowest, SweepKey(b));
    twiceArea += __int128(int64_t(a.y) + b.y) * (int64_t(a.x) - b.x);
    unsigned next = unsigned(a.y == b.y && a.x != b.x) | unsigned(a.x == b.x && a.y != b.y) << 1;
    alternates &= next != 0 && next != turn;
    if (i == 0) firstTurn = next;
    turn = next;
    a = b;
  }
  alternates &= firstTurn != turn;
  s.box = Box(x1, y1, x2, y2);
  s.rightAngled = alternates;
  s.clean = alternates || !AnyCollinear(points, n);
  s.clockwise = twiceArea < 0;
  // The set's head is the last point. Oriented, its ring runs from there through 0, 1, ...; or,
  // reversed, through n - 2, n - 3, ...: the first lowest-left vertex on that way.
  uint32_t last = n - 1;
  while (SweepKey(points[last]) != lowest) --last;
  s.lowestLeft = last;
  if (!s.clockwise && last != n - 1) {
    uint32_t first = 0;
    while (SweepKey(points[first]) != lowest) ++first;
    s.lowestLeft = first;
  }
  return s;
}
