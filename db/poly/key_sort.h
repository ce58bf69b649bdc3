#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Sorts records by a 64-bit key; records with equal keys come in no particular order. Many
// records go through a radix sort of 16-bit digits, least significant first, that skips the
// digits all keys share (coordinates of one layout differ in few of them), so that the cost
// stays linear; fewer are sorted by comparison, which needs no second array.
template <typename Record, typename KeyOf>
void SortByKey(std::vector<Record>& records, KeyOf keyOf) {
  constexpr size_t kRadixFrom = 8192;
  if (records.size() < kRadixFrom) {
    std::sort(records.begin(), records.end(),
              [&keyOf](const Record& a, const Record& b) { return keyOf(a) < keyOf(b); });
    return;
  }
  std::vector<Record> sorted(records.size());
  std::vector<size_t> start(size_t(1) << 16);
  for (int shift = 0; shift < 64; shift += 16) {
    auto digit = [&keyOf, shift](const Record& r) { return size_t(keyOf(r) >> shift) & 0xffff; };
    std::fill(start.begin(), start.end(), 0);
    for (const Record& r : records) ++start[digit(r)];
    if (start[digit(records.front())] == records.size()) continue;
    size_t sum = 0;
    for (size_t& s : start) {
      const size_t count = s;
      s = sum;
      sum += count;
    }
    for (const Record& r : records) sorted[start[digit(r)]++] = r;
    records.swap(sorted);
  }
}
