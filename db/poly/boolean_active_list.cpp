/*
 * Keeps the sweep's active list in one vector of slots, with slot 0 as the null slot. Each slot
 * sits in two structures at once: a treap for searching, ordered by list position with random
 * priorities in max-heap order, and a doubly linked list for neighbours. InsertAfter links a slot
 * into the list, hangs it as a leaf next to its list neighbour, then rotates it up. Erase rotates
 * a slot down to a leaf before unlinking it from both. Released slots go on a free stack for
 * Allocate to reuse.
 */
#include "db/poly/boolean_active_list.h"

#include <utility>

// Slot 0 is made here, so Allocate always returns an index of 1 or more and kNil never names a
// real bundle.
ActiveList::ActiveList() : nodes_(1, Bundle{}) {}

uint32_t ActiveList::NextPriority() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // This is a xorshift step, and the forced low bit makes every priority odd and nonzero.
  return seed_ | 1u;
}

uint32_t ActiveList::Allocate() {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = uint32_t(nodes_.size());
    nodes_.push_back(Bundle{});
  }
  // A reused slot is reset so that no links or old data from its earlier bundle survive.
  nodes_[i] = Bundle{};
  nodes_[i].priority = NextPriority();
  return i;
}

void ActiveList::Release(uint32_t i) {
  nodes_[i].id = 0;
  free_.push_back(i);
}

void ActiveList::ReplaceChild(uint32_t parent, uint32_t from, uint32_t to) {
  if (parent == kNil) {
    root_ = to;
  } else if (nodes_[parent].left == from) {
    nodes_[parent].left = to;
  } else {
    nodes_[parent].right = to;
  }
  if (to != kNil) nodes_[to].parent = parent;
}

void ActiveList::RotateUp(uint32_t x) {
  uint32_t p = nodes_[x].parent;
  uint32_t g = nodes_[p].parent;
  if (nodes_[p].left == x) {
    uint32_t inner = nodes_[x].right;
    nodes_[p].left = inner;
    if (inner != kNil) nodes_[inner].parent = p;
    nodes_[x].right = p;
  } else {
    uint32_t inner = nodes_[x].left;
    nodes_[p].right = inner;
    if (inner != kNil) nodes_[inner].parent = p;
    nodes_[x].left = p;
  }
  nodes_[p].parent = x;
  ReplaceChild(g, p, x);
}

void ActiveList::InsertAfter(uint32_t pos, uint32_t node) {
  Bundle& n = nodes_[node];
  n.left = n.right = kNil;
  uint32_t following = pos == kNil ? head_ : nodes_[pos].next;
  n.prev = pos;
  n.next = following;
  if (pos == kNil) {
    head_ = node;
  } else {
    nodes_[pos].next = node;
  }
  if (following == kNil) {
    tail_ = node;
  } else {
    nodes_[following].prev = node;
  }
  // The in-order successor of pos has a free left link whenever pos has a right child.
  if (root_ == kNil) {
    root_ = node;
    n.parent = kNil;
  } else if (pos != kNil && nodes_[pos].right == kNil) {
    nodes_[pos].right = node;
    n.parent = pos;
  } else {
    nodes_[following].left = node;
    n.parent = following;
  }
  // Rotations keep parents at higher priority than their children, which restores the heap order
  // broken by the new leaf.
  while (nodes_[node].parent != kNil && nodes_[node].priority > nodes_[nodes_[node].parent].priority) {
    RotateUp(node);
  }
}

void ActiveList::Erase(uint32_t node) {
  for (;;) {
    uint32_t l = nodes_[node].left, r = nodes_[node].right;
    if (l == kNil && r == kNil) break;
    // Lifting the higher-priority child keeps the heap order among the other nodes, while node
    // sinks one level per step until it is a leaf.
    uint32_t child = (r == kNil || (l != kNil && nodes_[l].priority > nodes_[r].priority)) ? l : r;
    RotateUp(child);
  }
  ReplaceChild(nodes_[node].parent, node, kNil);
  uint32_t p = nodes_[node].prev, n = nodes_[node].next;
  if (p == kNil) {
    head_ = n;
  } else {
    nodes_[p].next = n;
  }
  if (n == kNil) {
    tail_ = p;
  } else {
    nodes_[n].prev = p;
  }
}

void ActiveList::SwapBundles(uint32_t a, uint32_t b) {
  Bundle& x = nodes_[a];
  Bundle& y = nodes_[b];
  // The whole structs swap first, then every link and the priority swap back, so only the bundle
  // data moves between slots.
  std::swap(x, y);
  std::swap(x.left, y.left);
  std::swap(x.right, y.right);
  std::swap(x.parent, y.parent);
  std::swap(x.priority, y.priority);
  std::swap(x.prev, y.prev);
  std::swap(x.next, y.next);
}
