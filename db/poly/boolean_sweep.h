#pragma once

#include <cstdint>
#include <queue>
#include <vector>

#include "db/poly/boolean_active_list.h"
#include "db/poly/boolean_geometry.h"

// What a pass of the sweep is for.
enum class SweepMode {
  kResult,        // merge, intersect or subtract: the result's boundary as 2-vertex pieces
  kCutHoles,      // where the cut from each hole's leftmost vertex straight up ends
  kSplit,         // every point at which pieces meet inside one of them
  kSelfCrossing,  // whether some ring meets itself other than at the vertex of two neighbours
};

// The cut of one hole: from its corner straight up to top, the first geometry above. The corner
// is the hole's leftmost vertex, or a point above it where splits gave the hole edges that run
// straight up from there. Without a top nothing lies above, so the hole lies inside no ring.
struct HoleCut {
  RingVertex* hole;
  Point from;
  Point top;
  bool hasTop;
};

// One pass of the sweep over fixed geometry: a Bentley-Ottmann sweep in (x, y) order, as if the
// sweep line were turned a little clockwise, so that vertical pieces need no special case. The
// active list holds bundles of overlapping pieces; every decision is exact. A crossing whose
// point is not on the grid is passed over in the correct order and recorded as a rounded split,
// and the pass is then dirty: its results are void, and the caller splits the geometry and
// sweeps again. A clean pass has met a plane graph and its results stand. In kResult mode a
// crossing off the grid with the same side of the result in all four corners about it (deep
// inside the result, or outside it) is passed over without a split: no boundary piece runs
// through it, so the boundary is still a plane graph.
class SweepPass {
 public:
  // holes: the leftmost vertices of the clockwise rings in sweep order, for kCutHoles.
  SweepPass(const SweepGeometry& geometry, SweepMode mode, int op, const std::vector<RingVertex*>& holes);

  // The pass stops, over budget, once it has made more than limit split points, each crossing
  // passed over without a split counting as the two it would have made.
  void LimitSplits(uint64_t limit) { splitLimit_ = limit; }
  // In kResult mode, rounds each crossing off the grid that the result's boundary passes where
  // the sweep meets it, instead of making the pass dirty: the boundary pieces get a vertex at the
  // rounded point. The pass stays clean, but its boundary then lies up to 0.71 units off and may
  // cross itself where it passes within a unit or so of itself.
  void RoundCrossingsInPlace() { roundInPlace_ = true; }
  // Runs the pass. In kResult mode the result's boundary goes to pieces. Throws
  // Error(kTagDrc, "Wrong segment ordering") when the active list turns out inconsistent.
  void Run(RingSet* pieces);

  bool Dirty() const { return dirty_; }
  // Whether the pass rounded a crossing of the result's boundary in place.
  bool RoundedInPlace() const { return roundedInPlace_; }
  // Whether the pass stopped early, its results void, having made too many split points.
  bool OverBudget() const { return overBudget_; }
  // Whether two pieces crossed properly, on the grid or off it.
  bool MetCrossing() const { return metCrossing_; }
  // Where pieces are to be split: at rounded crossings, and in a clean pass of kSplit or
  // kCutHoles mode at every point where pieces meet inside one of them.
  std::vector<SweepSplit>& Splits() { return splits_; }
  const std::vector<HoleCut>& Cuts() const { return cuts_; }
  // In a clean kCutHoles pass, the splits at cut tops that were rounded onto the grid: each
  // moves the pieces above its hole a little, which may make them cross geometry close by.
  const std::vector<SweepSplit>& RoundedCutSplits() const { return roundedCutSplits_; }
  bool FoundSelfCrossing() const { return selfCrossing_; }

 private:
  static constexpr uint32_t kNoSeg = UINT32_MAX;

  // A piece as the pass uses it. The items are sorted by their lo point and so are the input
  // events themselves; pieces active together lie close together in memory.
  struct Item {
    Point lo;
    Point hi;
    uint32_t seg;  // index in the geometry
    uint32_t ring;
    int8_t delta;  // +1 when the ring runs from lo to hi
    bool operandB;
  };
  // A crossing found during the pass: a point to visit (lowerId 0), or a swap of two bundles
  // that cross between grid points, due before any event at or after the point of key, and
  // before a point visit of the same key.
  struct CreatedEvent {
    uint64_t key;  // SweepKey
    uint32_t lower, upper, lowerId, upperId;
    bool IsSwap() const { return lowerId != 0; }
  };
  struct CreatedLater {
    bool operator()(const CreatedEvent& a, const CreatedEvent& b) const {
      if (a.key != b.key) return a.key > b.key;
      return !a.IsSwap() && b.IsSwap();
    }
  };
  // Collinear pieces leaving the current point as one chain: a piece that starts here, a bundle
  // that runs on through the point, or the pieces of a bundle that go on past its end. Groups
  // along one line join into the bundle that starts here.
  struct Group {
    Point hi;  // the nearest end
    uint32_t firstMember, lastMember;
    int32_t deltaA, deltaB;
  };
  // A boundary piece of the result that ends at the current point.
  struct EndingPiece {
    RingVertex* emitFrom;
    Point lo;
    uint8_t boundary;
  };

  void BuildEvents();
  bool NextInput(Point& p) const;
  void Visit(const Point& p);
  void ProcessPoint(const Point& p);
  void EndBundle(uint32_t b, const Point& p);
  void TakeInputAt(const Point& p);
  void FormGroups(const Point& p);
  void PlaceGroups(uint32_t below, const Point& p);
  uint8_t Classify(int32_t belowA, int32_t belowB, int32_t aboveA, int32_t aboveB) const;
  bool Inside(int32_t windA, int32_t windB) const;
  void EmitAt(const Point& p);
  void TestCrossing(uint32_t lower, uint32_t upper);
  void SplitMembersAt(uint32_t b, const Point& at, std::vector<SweepSplit>& into);
  void ApplySwap(const CreatedEvent& e);
  void PassCrossing(uint32_t lower, uint32_t upper);
  void RoundBoundaryAt(const Point& p, uint32_t b, uint8_t boundaryBefore);
  void FindCuts(const Point& p, uint32_t above);
  void CutFrom(RingVertex* hole, const Point& p, uint32_t above);
  bool PeekNextInColumn(const Point& p, Point& next);
  bool RingInChain(uint32_t ring, uint32_t chain) const;
  bool ShareRing(uint32_t a, uint32_t b) const;
  void CheckIncidence();
  [[noreturn]] void Fail(const Point& p) const;

  const SweepGeometry& geometry_;
  const SweepMode mode_;
  const int op_;
  const std::vector<RingVertex*>& holes_;
  RingSet* pieces_ = nullptr;

  ActiveList list_;
  std::vector<Item> items_;
  std::vector<uint32_t> nextMember_;
  size_t cursor_ = 0;
  // Vertices where both pieces end, which no item starts at; sorted SweepKeys.
  std::vector<uint64_t> endsOnly_;
  size_t endsOnlyCursor_ = 0;
  std::priority_queue<CreatedEvent, std::vector<CreatedEvent>, CreatedLater> created_;
  Point last_;
  bool visitedAny_ = false;
  uint32_t lastId_ = 0;
  bool dirty_ = false;
  uint64_t splitLimit_ = UINT64_MAX;
  uint64_t crossingsPassed_ = 0;
  bool roundInPlace_ = false;
  bool roundedInPlace_ = false;
  bool overBudget_ = false;
  bool metCrossing_ = false;
  bool stop_ = false;
  bool selfCrossing_ = false;

  // Scratch space of the current point.
  std::vector<uint32_t> block_;
  std::vector<Group> starting_;
  std::vector<Group> groups_;
  std::vector<EndingPiece> ending_;
  std::vector<uint32_t> incidence_;
  uint32_t firstNew_ = ActiveList::kNil;
  uint32_t lastNew_ = ActiveList::kNil;

  std::vector<SweepSplit> splits_;
  std::vector<SweepSplit> cutSplits_;
  std::vector<SweepSplit> roundedCutSplits_;
  std::vector<HoleCut> cuts_;
  size_t holeCursor_ = 0;
  // Holes whose corner lies higher up their own edges straight above their leftmost vertex, at
  // the point given, which comes later in the same column.
  std::vector<std::pair<RingVertex*, Point>> raisedCorners_;
};
