#include "db/poly/boolean.h"

#include "db/error.h"
#include "db/log.h"

namespace {

// Rounding a crossing moves pieces by less than a unit, so new crossings stay local and a few
// passes settle any real input.
constexpr int kMaxPasses = 64;

// Clears the working bits when the operation starts and however it ends.
class WorkingBitsGuard {
 public:
  explicit WorkingBitsGuard(RingSet& set) : set_(set) { set_.ClearVertexFlags(kBooleanWorkingBits); }
  ~WorkingBitsGuard() { set_.ClearVertexFlags(kBooleanWorkingBits); }
  WorkingBitsGuard(const WorkingBitsGuard&) = delete;
  WorkingBitsGuard& operator=(const WorkingBitsGuard&) = delete;

 private:
  RingSet& set_;
};

// The result's boundary as 2-vertex pieces: one pass that rounds the boundary's crossings where
// it meets them, all of them at once, however many; where it rounded any, the boundary so found
// is merged once more, with the splitting into rounded crossings that settles any crossings
// which that rounding made. Those are few, and they lie on the boundary, so the passes that
// settle them go over the boundary alone, not over every piece split at every crossing.
bool SweepResult(SweepGeometry& geometry, int op, RingSet& pieces, const SplitBudget& budget) {
  const std::vector<RingVertex*> noHoles;
  {
    SweepPass first(geometry, SweepMode::kResult, op, noHoles);
    first.RoundCrossingsInPlace();
    first.LimitSplits(budget.For(geometry.segs.size()));
    first.Run(&pieces);
    if (first.OverBudget()) return false;
    if (!first.RoundedInPlace()) return true;
  }
  SweepGeometry boundary = PiecesAsPaths(pieces);
  pieces.Clear();
  std::optional<SweepPass> pass;
  return SweepUntilClean(pass, boundary, SweepMode::kResult, kBooleanMerge, noHoles, &pieces, budget);
}

bool BooleanResult(RingSet& set, RingSet* out, int op, bool keepPieces, const SplitBudget& budget) {
  SweepGeometry geometry = BuildSweepGeometry(set);
  RingSet pieces;
  if (!SweepResult(geometry, op, pieces, budget)) return false;
  if (!out) return true;
  // The pieces come from the sweep in the order that joining them needs.
  if (!keepPieces && !pieces.IsEmpty()) {
    ReconnectRings(pieces);
    pieces.CountRings();
    pieces.RemoveCollinearVertices(0);
  }
  out->Append(pieces);
  return true;
}

void SplitCrossings(RingSet& set) {
  SweepGeometry geometry = BuildSweepGeometry(set);
  const std::vector<RingVertex*> noHoles;
  std::optional<SweepPass> pass;
  if (!SweepUntilClean(pass, geometry, SweepMode::kSplit, kBooleanSplitCrossings, noHoles, nullptr,
                       EngineSplitBudget())) {
    ThrowTooComplex();
  }
  ApplySplits(geometry, pass->Splits());
  WriteBackSplits(set, geometry);
}

// Whether the pieces that a clean pass moves onto its rounded cut tops cross anything: a pass
// over the geometry split as that pass would have it tells. The splits include every point
// where pieces met, so any crossing that pass meets is new.
bool RoundedCutsCross(SweepPass& pass, const SweepGeometry& geometry, const std::vector<RingVertex*>& holes) {
  SweepGeometry moved = geometry;
  std::vector<SweepSplit> splits = pass.Splits();
  ApplySplits(moved, splits);
  SweepPass check(moved, SweepMode::kCutHoles, kBooleanCutHoles, holes);
  check.Run(nullptr);
  return check.MetCrossing();
}

}  // namespace

SplitBudget& EngineSplitBudget() {
  static SplitBudget budget{256, uint64_t(1) << 23};
  return budget;
}

Error TooComplexError() { return Error(kTagDrc, "Polygons too complex"); }

void ThrowTooComplex() { throw TooComplexError(); }

bool SweepUntilClean(std::optional<SweepPass>& pass, SweepGeometry& geometry, SweepMode mode, int op,
                     const std::vector<RingVertex*>& holes, RingSet* pieces, const SplitBudget& budget) {
  const uint64_t splitLimit = budget.For(geometry.segs.size());
  for (int round = 0; round < kMaxPasses; ++round) {
    if (pieces) pieces->Clear();
    pass.emplace(geometry, mode, op, holes);
    pass->LimitSplits(splitLimit);
    pass->Run(pieces);
    if (pass->OverBudget()) return false;
    if (!pass->Dirty()) {
      if (pass->RoundedCutSplits().empty() || !RoundedCutsCross(*pass, geometry, holes)) return true;
      // A piece moved onto a rounded top crosses a piece that passes close to the top, as the
      // two sides of a sliver thinner than a unit do: draw every piece that passes within half
      // a unit of each top into it, so that such pieces keep their order, and cut again.
      std::vector<SweepSplit> tops = pass->RoundedCutSplits();
      AddHotPixelSplits(geometry, tops);
      ApplySplits(geometry, tops);
      continue;
    }
    // Every piece near each split point is drawn into it (one pass over the pieces, each checked
    // against the split points in the grid cells along its way), however densely the points lie
    // about it: a piece left out keeps its place while the pieces split at a rounded point move,
    // and where it runs almost along them it ends up on their other side for a long stretch, a
    // crack in the result. Only a cloud of more than 256 split points a piece, as sizing by far
    // more than a polygon's width makes, is left in the first pass to the passes that follow,
    // which meet far fewer.
    if (round > 0 || pass->Splits().size() <= 256 * geometry.segs.size()) AddHotPixelSplits(geometry, pass->Splits());
    if (pass->Splits().size() > splitLimit) return false;
    ApplySplits(geometry, pass->Splits());
  }
  LogMessage("Program Error: crossings do not settle after %d passes\n", kMaxPasses);
  throw Error(kTagDrc, "Wrong segment ordering");
}

bool BooleanWithinBudget(RingSet& set, RingSet& out, int op, const SplitBudget& budget) {
  WorkingBitsGuard guard(set);
  return BooleanResult(set, &out, op, false, budget);
}

void RingSet::Boolean(RingSet* out, int op, bool keepPieces) {
  WorkingBitsGuard guard(*this);
  switch (op) {
    case kBooleanMerge:
    case kBooleanMergeNonZero:
    case kBooleanIntersect:
    case kBooleanSubtract:
      if (!BooleanResult(*this, out, op, keepPieces, EngineSplitBudget())) ThrowTooComplex();
      break;
    case kBooleanCutHoles: CutHoles(*this); break;
    case kBooleanSplitCrossings: SplitCrossings(*this); break;
    default: throw Error(kTagDb, "Unknown boolean operation");
  }
}
