#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/poly/ring_set.h"

// The union of counter-clockwise rings that overlap so deeply that one sweep over all of them
// would meet far more crossings than their outline has, as the pieces that sizing sweeps along
// the edges of a ring do when the amount is much larger than the edges. The rings come in links,
// the pieces of one edge each, along closed chains, the rings. A few consecutive links are
// united at a time and the outlines of such groups are united in a balanced tree, so that a
// crossing deep inside the union is met in one small sweep, not carried through all of them.
// The tree has eight branches a node: every level sweeps about the whole outline once more,
// while crossings deep inside the union cost a sweep little.
//
// Rounding the crossings of each group on its own moves its outline by up to a unit or so, so
// that sides which the pieces of neighbouring links share would open into cracks where the
// groups meet: each group takes the links on either side of it too, so that every shared side
// lies inside some group. Nothing may rely on sides shared with anything outside the union
// either: a caller that unites the union with (or takes it from) geometry that shares its sides
// adds covers that reach over them by a few units.
class GroupedUnion {
 public:
  // linksPerGroup: how many links are united at a time (at least 1).
  explicit GroupedUnion(size_t linksPerGroup) : linksPerGroup_(linksPerGroup) {}

  // Adds one closed chain: pieces holds its rings, those of link i being the pieces added
  // after the first linkEnds[i - 1] (none for i = 0) up to the first linkEnds[i], in the order
  // RingSet::AddRing added them; covers holds one more ring per link, that it unites with the
  // link's pieces. Both sets are emptied. Throws Error(kTagDrc, ...) as the boolean does.
  void AddChain(RingSet& pieces, const std::vector<uint32_t>& linkEnds, RingSet& covers);

  // The union of everything added: clean counter-clockwise rings with clockwise holes.
  RingSet Take();

 private:
  // Unites a group's outline with the outlines before it that cover as many groups.
  void Push(RingSet outline);

  size_t linksPerGroup_;
  // Outlines of 8^level groups each, in the order of the groups, the fewest groups on top.
  std::vector<std::pair<int, RingSet>> stack_;
};
