#include "db/poly/grouped_union.h"

#include <algorithm>

namespace {

// The first vertex of every ring of set in the order RingSet::AddRing added them: each ring's
// vertices lie together in the chain, the ring added last first.
std::vector<RingVertex*> RingsInAddedOrder(RingSet& set) {
  std::vector<RingVertex*> starts;
  set.ClearVertexFlags(kVertexVisited);
  for (RingVertex* v = set.Head(); v; v = NextUnflagged(v)) {
    starts.push_back(v);
    MarkRingVisited(v);
  }
  set.ClearVertexFlags(kVertexVisited);
  std::reverse(starts.begin(), starts.end());
  return starts;
}

RingSet Merged(RingSet& set) {
  RingSet outline;
  set.Boolean(&outline, kBooleanMerge, false);
  set.Clear();
  return outline;
}

}  // namespace

void GroupedUnion::AddChain(RingSet& pieces, const std::vector<uint32_t>& linkEnds, RingSet& covers) {
  const std::vector<RingVertex*> piece = RingsInAddedOrder(pieces);
  const std::vector<RingVertex*> cover = RingsInAddedOrder(covers);
  const size_t links = linkEnds.size();
  auto copyLink = [&](RingSet& group, size_t link) {
    for (uint32_t i = link == 0 ? 0 : linkEnds[link - 1]; i < linkEnds[link]; ++i) CopyRingInto(group, piece[i]);
  };
  // A chain of few links is one group, and needs no neighbours of its own.
  const size_t perGroup = links <= 2 * linksPerGroup_ ? links : linksPerGroup_;
  for (size_t first = 0; first < links; first += perGroup) {
    const size_t end = std::min(links, first + perGroup);
    RingSet group;
    if (perGroup < links) copyLink(group, (first + links - 1) % links);
    for (size_t link = first; link < end; ++link) {
      copyLink(group, link);
      CopyRingInto(group, cover[link]);
    }
    if (perGroup < links) copyLink(group, end % links);
    Push(Merged(group));
  }
  pieces.Clear();
  covers.Clear();
}

void GroupedUnion::Push(RingSet outline) {
  constexpr size_t kBranches = 8;
  stack_.emplace_back(0, std::move(outline));
  while (stack_.size() >= kBranches) {
    const size_t first = stack_.size() - kBranches;
    const int level = stack_.back().first;
    if (stack_[first].first != level) break;
    RingSet all;
    for (size_t i = first; i < stack_.size(); ++i) all.Append(stack_[i].second);
    stack_.resize(first);
    stack_.emplace_back(level + 1, Merged(all));
  }
}

RingSet GroupedUnion::Take() {
  RingSet all;
  while (!stack_.empty()) {
    all.Append(stack_.back().second);
    stack_.pop_back();
  }
  return Merged(all);
}
