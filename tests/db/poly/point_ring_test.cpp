#include "db/poly/point_ring.h"

#include <gtest/gtest.h>

#include <random>

#include "db/poly/ring_set.h"
#include "tests/db/poly/ring_test_util.h"

namespace {

// What the survey says of a ring is what the RingSet operations do with it: the clean-up,
// the orientation and the lowest-left vertex, found from the set's head, which is the last
// point.
TEST(PointRing, SurveyTellsWhatTheRingOperationsMakeOfTheRing) {
  std::mt19937 rng(3);
  int clean = 0;
  for (int round = 0; round < 30000; ++round) {
    const ringtest::Ring points = ringtest::RandomRing(rng, round);
    const uint32_t n = uint32_t(points.size());
    const PointRingSurvey survey = SurveyPointRing(points.data(), n);
    RingSet ring;
    ring.AddRing(points.data(), n);
    EXPECT_EQ(survey.box, ring.GetBoundingBox()) << round;
    const bool unchanged = ring.RemoveCollinearVertices(0) == 0;
    ASSERT_EQ(survey.clean, unchanged) << round;
    if (!unchanged) continue;
    ++clean;
    const RingVertex* headNext = ring.Head()->ringNext;
    ring.NormalizeOrientation();
    EXPECT_EQ(survey.clockwise, ring.Head()->ringNext != headNext) << round;
    // AddRing puts each point at the head of the chain: the k-th vertex of the chain is point
    // n - 1 - k.
    const RingVertex* lowest = FindLowestLeftVertex(ring.Head());
    uint32_t k = 0;
    for (const RingVertex* v = ring.Head(); v != lowest; v = v->next) ++k;
    EXPECT_EQ(survey.lowestLeft, n - 1 - k) << round;
  }
  EXPECT_GT(clean, 10000);
  EXPECT_LT(clean, 25000);
}

}  // namespace
