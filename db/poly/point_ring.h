#pragma once

#include <cstdint>

#include "db/box.h"

// What the ring clean-up and orientation of a RingSet would make of a closed ring of n points
// (the first not repeated at the end), had RingSet::AddRing built it: found in one pass over
// the points, so that a reader need not build the ring when nothing is to be cleaned up.
struct PointRingSurvey {
  // At least three vertices, none lying exactly on the line through its two neighbours
  // (repeated vertices and spikes included): RingSet::RemoveCollinearVertices(0) leaves the
  // ring as it is.
  bool clean = false;
  // Every edge axis-parallel, of nonzero length and at a right angle to the one before: a clean
  // ring whose record DBPolygon::CompressRightAngled gives.
  bool rightAngled = false;
  // RingSet::NormalizeOrientation reverses the ring.
  bool clockwise = false;
  // The vertex that FindLowestLeftVertex finds from the set's head once the ring is oriented.
  uint32_t lowestLeft = 0;
  Box box;
};

PointRingSurvey SurveyPointRing(const Point* points, uint32_t n);
