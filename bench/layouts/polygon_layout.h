#pragma once

#include <cstdint>

class GdsOut;

// The sizes of a polygon-rich layout: flat routing cells of boxes and six-vertex L-shaped
// polygons, leaf cells of mixed shapes, and block cells that place the leaves in all eight
// orientations, single and arrayed, beside shapes of their own.
struct PolygonLayoutSize {
  int routeCells = 1;
  int routeShapes = 400000;
  int blocks = 20;
  int blockShapes = 1000;
  int leaves = 300;
  // Of the shapes of routing and block cells, the percentage that are polygons or bent paths
  // rather than boxes.
  int polygonPercent = 33;
};

// SCALE routing cells of 400,000 shapes and 20 blocks per unit of SCALE, 300 leaves: about
// 30 MB per unit.
PolygonLayoutSize PolygonLayoutAtScale(int scale);

struct PolygonLayoutCounts {
  int64_t cells = 0;
  int64_t shapes = 0;
  int64_t placements = 0;
};

// Writes the layout, from seed, into out, which must be empty; the caller closes it. Polygons
// and boxes are written as a widely used viewer writes them: clockwise from the lowest vertex
// (the leftmost of the lowest), the first point repeated at the end.
PolygonLayoutCounts WritePolygonLayout(GdsOut& out, const PolygonLayoutSize& size, uint64_t seed);
