// The sort of a shape table's entries into the order in which a cell data file lists its shape
// groups and their positions, and of its records into DBPolygon::Compare order.
//
// A most-significant-digit radix sort on key bytes. An entry's key is 32 bytes: 8 of
// kindAndCount, 16 of its record's words or its record's rank (RankRecords) and 8 of the
// position (x, then y, biased); it says everything, so that entries are never ordered through
// their records. A record key is 24 bytes of kindAndCount and words, and records that agree in
// them are ordered by DBPolygon::Compare. Each step takes the first byte in which the run differs and
// splits the run on it and the byte after it (16 bits), with as many buckets as the values in the
// run span, so that a layer of shapes of a few thousand sizes is split by size in one step.
// Where a comparison sort pays a mispredicted branch at every level, this moves each entry
// about once per step.
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/shape_table.h"

namespace {

constexpr uint32_t kSignBias = 0x80000000u;
// Runs this short are finished by insertion sort.
constexpr size_t kInsertionSortRun = 24;
// Runs longer than the scratch limit are split in place rather than through the scratch
// buffer, so that the buffer never takes more than 32 MiB; a buffer grown beyond
// kKeptScratchEntries is given back after the sort.
constexpr size_t kMaxScratchEntries = size_t(1) << 20;
constexpr size_t kKeptScratchEntries = size_t(1) << 16;
size_t gScratchLimit = kMaxScratchEntries;

// The first key byte from `byte` on in which the entries of the run differ; Order::kKeyBytes
// when they agree in all.
template <typename Order, typename E>
int FirstVaryingByte(const E* begin, const E* end, int byte) {
  for (int word = byte / 8; word * 8 < Order::kKeyBytes; ++word) {
    uint64_t first = Order::Word(*begin, word);
    uint64_t differ = 0;
    for (const E* e = begin + 1; e != end; ++e) differ |= Order::Word(*e, word) ^ first;
    // Bytes of this word before `byte` are already equal within the run.
    if (word == byte / 8) differ &= ~uint64_t(0) >> (8 * (byte % 8));
    if (differ != 0) return word * 8 + __builtin_clzll(differ) / 8;
  }
  return Order::kKeyBytes;
}

// The digit that splits a run: `bytes` key bytes from a first byte, read from Order::Word by
// shift and mask, less `low`, the smallest value in the run, which gives buckets 0 to
// `buckets` - 1.
template <typename Order>
struct Digit {
  int word;
  int shift;
  uint32_t mask;
  uint32_t low;
  uint32_t buckets;
  int bytes;

  template <typename E>
  uint32_t Of(const E& e) const {
    return (uint32_t(Order::Word(e, word) >> shift) & mask) - low;
  }
};

// Two bytes when they lie in one word and their values span few enough buckets for the run,
// else one.
template <typename Order, typename E>
Digit<Order> DigitAt(const E* begin, const E* end, int byte) {
  for (int bytes = byte % 8 == 7 ? 1 : 2;; bytes = 1) {
    Digit<Order> d{byte / 8, 64 - 8 * (byte % 8 + bytes), (uint32_t(1) << (8 * bytes)) - 1, 0, 0, bytes};
    uint32_t low = d.mask, high = 0;
    for (const E* e = begin; e != end; ++e) {
      uint32_t v = d.Of(*e);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    d.low = low;
    d.buckets = high - low + 1;
    if (bytes == 1 || d.buckets <= 4 * size_t(end - begin) + 256) return d;
  }
}

template <typename E, typename Less>
void InsertionSort(E* begin, E* end, Less less) {
  for (E* i = begin + 1; i < end; ++i) {
    E moving = *i;
    E* j = i;
    for (; j != begin && less(moving, *(j - 1)); --j) *j = *(j - 1);
    *j = moving;
  }
}

template <typename E, typename Order>
class RadixSorter {
 public:
  void Sort(E* begin, E* end) {
    Sort(begin, end, 0, 0);
    if (scratch_.capacity() > kKeptScratchEntries) std::vector<E>().swap(scratch_);
  }
  void Release() {
    std::vector<E>().swap(scratch_);
    for (std::vector<uint32_t>& bounds : bounds_) std::vector<uint32_t>().swap(bounds);
    std::vector<uint32_t>().swap(next_);
  }

 private:
  // Sorts [begin, end), whose entries agree in the key bytes before `byte`; depth, the number of
  // steps above this one, picks the bucket bounds of this step.
  void Sort(E* begin, E* end, int byte, size_t depth) {
    if (size_t(end - begin) <= kInsertionSortRun) {
      InsertionSort(begin, end, Order());
      return;
    }
    byte = FirstVaryingByte<Order>(begin, end, byte);
    if (byte == Order::kKeyBytes) {
      Order::SortTies(begin, end);
      return;
    }
    Digit<Order> digit = DigitAt<Order>(begin, end, byte);
    std::vector<uint32_t>& bounds = bounds_[depth];
    bounds.assign(digit.buckets + 1, 0);
    for (const E* e = begin; e != end; ++e) ++bounds[digit.Of(*e) + 1];
    for (uint32_t b = 1; b <= digit.buckets; ++b) bounds[b] += bounds[b - 1];
    Distribute(begin, end, digit, bounds);
    for (uint32_t b = 0; b < digit.buckets; ++b) {
      if (bounds[b + 1] - bounds[b] > 1) Sort(begin + bounds[b], begin + bounds[b + 1], byte + digit.bytes, depth + 1);
    }
  }

  // Moves every entry into its bucket; bucket b takes [bounds[b], bounds[b + 1]).
  void Distribute(E* begin, E* end, const Digit<Order>& digit, const std::vector<uint32_t>& bounds) {
    size_t n = size_t(end - begin);
    std::vector<uint32_t>& next = next_;
    next.assign(bounds.begin(), bounds.end() - 1);
    if (n > gScratchLimit) {
      // In place: each entry out of place is swapped straight into the next free slot of its
      // bucket.
      for (uint32_t b = 0; b < digit.buckets; ++b) {
        while (next[b] != bounds[b + 1]) {
          uint32_t d = digit.Of(begin[next[b]]);
          if (d == b) {
            ++next[b];
          } else {
            std::swap(begin[next[b]], begin[next[d]++]);
          }
        }
      }
      return;
    }
    // Through the scratch buffer: one read and one write of each entry, none waiting on another.
    if (scratch_.size() < n) scratch_.resize(n);
    for (const E* e = begin; e != end; ++e) scratch_[next[digit.Of(*e)]++] = *e;
    std::memcpy(static_cast<void*>(begin), scratch_.data(), n * sizeof(E));
  }

  std::vector<E> scratch_;
  // Per depth of the recursion (each step takes at least one key byte), the bucket bounds of
  // its step; and the free slot of each bucket while a step distributes.
  std::vector<std::vector<uint32_t>> bounds_ = std::vector<std::vector<uint32_t>>(Order::kKeyBytes);
  std::vector<uint32_t> next_;
};

}  // namespace

// Entries are ordered by their key alone: entries that agree in every key byte are equal.
struct ShapeTable::EntryOrder {
  static constexpr int kKeyBytes = 32;

  static uint64_t Word(const Entry& e, int word) {
    if (word == 0) return e.kindAndCount;
    if (word == 1) return e.firstWords;
    if (word == 2) return e.moreWords;
    return (uint64_t(uint32_t(e.x) ^ kSignBias) << 32) | (uint32_t(e.y) ^ kSignBias);
  }
  bool operator()(const Entry& a, const Entry& b) const {
    for (int word = 0; word * 8 < kKeyBytes; ++word) {
      uint64_t wa = Word(a, word), wb = Word(b, word);
      if (wa != wb) return wa < wb;
    }
    return false;
  }
  static void SortTies(Entry*, Entry*) {}
};

// Record keys that agree in their key bytes are ordered by their records, then by index.
struct ShapeTable::RecordOrder {
  static constexpr int kKeyBytes = 24;

  static uint64_t Word(const RecordKey& k, int word) {
    return word == 0 ? k.kindAndCount : word == 1 ? k.firstWords : k.moreWords;
  }
  bool operator()(const RecordKey& a, const RecordKey& b) const {
    if (a.kindAndCount != b.kindAndCount) return a.kindAndCount < b.kindAndCount;
    if (a.firstWords != b.firstWords) return a.firstWords < b.firstWords;
    if (a.moreWords != b.moreWords) return a.moreWords < b.moreWords;
    int order = DBPolygon::Compare(*a.record, *b.record);
    return order != 0 ? order < 0 : a.index < b.index;
  }
  static void SortTies(RecordKey* begin, RecordKey* end) { std::sort(begin, end, RecordOrder()); }
};

void ShapeTable::LimitSortScratch(size_t entries) { gScratchLimit = entries ? entries : kMaxScratchEntries; }

namespace {
// Kept between tables: an import sorts a table per layer of every cell.
template <typename E, typename Order>
RadixSorter<E, Order>& Sorter() {
  static RadixSorter<E, Order> sorter;
  return sorter;
}
}  // namespace

void ShapeTable::SortEntries() {
  if (!entries_.empty()) Sorter<Entry, EntryOrder>().Sort(entries_.data(), entries_.data() + entries_.size());
}

void ShapeTable::SortRecordKeys(std::vector<RecordKey>& keys) {
  if (!keys.empty()) Sorter<RecordKey, RecordOrder>().Sort(keys.data(), keys.data() + keys.size());
}

void ShapeTable::ReleaseSortScratch() {
  Sorter<Entry, EntryOrder>().Release();
  Sorter<RecordKey, RecordOrder>().Release();
}
