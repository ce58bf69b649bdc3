// The sort of a shape table's entries into the order in which a cell data file lists its shape
// groups and their positions, and of its records into DBPolygon::Compare order.
//
// A most-significant-digit radix sort on key bytes. An entry's key is 24 bytes: 8 of
// kindAndCount and 16 of its record's words or of its record's rank (RankRecords), so that
// entries are never ordered through their records; the entries of one record are then ordered
// by position (x, then y, biased) as single numbers. A record key is 24 bytes of kindAndCount and
// words, and records that agree in them are ordered by DBPolygon::Compare. Each step takes the
// first byte in which the run differs and splits the run on it and the byte after it (16 bits),
// with as many buckets as the values in the run span, so that a layer of shapes of a few
// thousand sizes is split by size in one step. Where a comparison sort pays a mispredicted
// branch at every level, this moves each entry about once per step. A table that comes in runs
// of one record, as repetitions add them, is sorted by its runs instead.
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

// The digit that splits a run: `bytes` key bytes from key byte `byte`, read from Order::Word by
// shift and mask, less `low`, the smallest value in the run, which gives buckets 0 to
// `buckets` - 1.
template <typename Order>
struct Digit {
  int byte;
  int bytes;
  int word;
  int shift;
  uint32_t mask;
  uint32_t low;
  uint32_t buckets;

  template <typename E>
  uint32_t Of(const E& e) const {
    return (uint32_t(Order::Word(e, word) >> shift) & mask) - low;
  }
};

// The digit at the first key byte from `byte` on in which the entries of the run differ: two
// bytes when they lie in one word and their values span few enough buckets for the run, else
// one. False when the entries agree in every key byte. One pass per key word: the smallest and
// the largest word of the run differ first where the run does, and their digits bound the
// run's.
template <typename Order, typename E>
bool FindDigit(const E* begin, const E* end, int byte, Digit<Order>& digit) {
  const size_t n = size_t(end - begin);
  for (int word = byte / 8; word * 8 < Order::kKeyBytes; ++word) {
    uint64_t lo = Order::Word(*begin, word), hi = lo;
    for (const E* e = begin + 1; e != end; ++e) {
      const uint64_t w = Order::Word(*e, word);
      lo = std::min(lo, w);
      hi = std::max(hi, w);
    }
    if (lo == hi) continue;
    const int first = __builtin_clzll(lo ^ hi) / 8;
    for (int bytes = first == 7 ? 1 : 2;; bytes = 1) {
      const int shift = 64 - 8 * (first + bytes);
      const uint32_t mask = (uint32_t(1) << (8 * bytes)) - 1;
      const uint32_t low = uint32_t(lo >> shift) & mask, high = uint32_t(hi >> shift) & mask;
      if (bytes == 1 || high - low < 4 * n + 256) {
        digit = {word * 8 + first, bytes, word, shift, mask, low, high - low + 1};
        return true;
      }
    }
  }
  return false;
}

// Sorts a run whose entries agree in the key words before fromWord.
template <typename Order, typename E>
void InsertionSort(E* begin, E* end, int fromWord) {
  for (E* i = begin + 1; i < end; ++i) {
    E moving = *i;
    E* j = i;
    for (; j != begin && Order::Less(moving, *(j - 1), fromWord); --j) *j = *(j - 1);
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
      InsertionSort<Order>(begin, end, byte / 8);
      return;
    }
    Digit<Order> digit;
    if (!FindDigit(begin, end, byte, digit)) {
      Order::SortTies(begin, end);
      return;
    }
    std::vector<uint32_t>& bounds = bounds_[depth];
    bounds.assign(digit.buckets + 1, 0);
    for (const E* e = begin; e != end; ++e) ++bounds[digit.Of(*e) + 1];
    for (uint32_t b = 1; b <= digit.buckets; ++b) bounds[b] += bounds[b - 1];
    Distribute(begin, end, digit, bounds);
    for (uint32_t b = 0; b < digit.buckets; ++b) {
      if (bounds[b + 1] - bounds[b] > 1) {
        Sort(begin + bounds[b], begin + bounds[b + 1], digit.byte + digit.bytes, depth + 1);
      }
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

// Kept between tables: an import sorts a table per layer of every cell.
template <typename E, typename Order>
RadixSorter<E, Order>& Sorter() {
  static RadixSorter<E, Order> sorter;
  return sorter;
}
// Sorting the runs rather than the entries pays when a run holds this many entries on average;
// the first kRunSample entries of a table stand for it.
constexpr size_t kEntriesPerRun = 2;
constexpr size_t kRunSample = 256;
// A buffer kept for the next tables up to kKeptScratchEntries: the runs of a table, the entries
// gathered from them (which then take the place of the table's own), the positions of a record.
template <typename E>
std::vector<E>& Gathered() {
  static std::vector<E> entries;
  return entries;
}
// Positions as single numbers, x then y, biased.
struct PositionOrder {
  static constexpr int kKeyBytes = 8;
  static uint64_t Word(uint64_t p, int) { return p; }
  static bool Less(uint64_t a, uint64_t b, int) { return a < b; }
  static void SortTies(uint64_t*, uint64_t*) {}
};
// How a and b compare in their key words from fromWord to words - 1: -1, 0 or 1.
template <typename Order, typename E>
int CompareWords(const E& a, const E& b, int fromWord, int words) {
  for (int word = fromWord; word < words; ++word) {
    uint64_t wa = Order::Word(a, word), wb = Order::Word(b, word);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  return 0;
}

// The key words of a record as runs and record keys carry them.
template <typename K>
uint64_t RecordWord(const K& k, int word) {
  return word == 0 ? k.kindAndCount : word == 1 ? k.firstWords : k.moreWords;
}

}  // namespace

// Entries are ordered by their key alone. The radix sort splits them by their records' bytes;
// the positions of each record are ordered apart, as one number each.
struct ShapeTable::EntryOrder {
  static constexpr int kKeyBytes = 24;
  static constexpr int kWords = 4;

  static uint64_t Word(const Entry& e, int word) {
    if (word == 0) return e.kindAndCount;
    if (word == 1) return e.firstWords;
    if (word == 2) return e.moreWords;
    return (uint64_t(uint32_t(e.x) ^ kSignBias) << 32) | (uint32_t(e.y) ^ kSignBias);
  }
  static bool Less(const Entry& a, const Entry& b, int fromWord) {
    return CompareWords<EntryOrder>(a, b, fromWord, kWords) < 0;
  }
  static void SortTies(Entry* begin, Entry* end) { SortByPosition(begin, end); }
};

// Runs are ordered by their records' bytes; runs of one record go together in any order.
struct ShapeTable::RunOrder {
  static constexpr int kKeyBytes = 24;

  static uint64_t Word(const Run& r, int word) { return RecordWord(r, word); }
  static bool Less(const Run& a, const Run& b, int fromWord) {
    return CompareWords<RunOrder>(a, b, fromWord, kKeyBytes / 8) < 0;
  }
  static void SortTies(Run*, Run*) {}
};

// Record keys that agree in their key bytes are ordered by their records, then by index.
struct ShapeTable::RecordOrder {
  static constexpr int kKeyBytes = 24;

  static uint64_t Word(const RecordKey& k, int word) { return RecordWord(k, word); }
  static bool Less(const RecordKey& a, const RecordKey& b, int fromWord) {
    int order = CompareWords<RecordOrder>(a, b, fromWord, kKeyBytes / 8);
    if (order == 0) order = DBPolygon::Compare(*a.record, *b.record);
    return order != 0 ? order < 0 : a.index < b.index;
  }
  static void SortTies(RecordKey* begin, RecordKey* end) {
    std::sort(begin, end, [](const RecordKey& a, const RecordKey& b) { return Less(a, b, kKeyBytes / 8); });
  }
};

void ShapeTable::LimitSortScratch(size_t entries) { gScratchLimit = entries ? entries : kMaxScratchEntries; }

void ShapeTable::SortByPosition(Entry* begin, Entry* end) {
  if (size_t(end - begin) <= kInsertionSortRun) {
    InsertionSort<EntryOrder>(begin, end, 3);
    return;
  }
  std::vector<uint64_t>& positions = Gathered<uint64_t>();
  positions.clear();
  for (const Entry* e = begin; e != end; ++e) positions.push_back(EntryOrder::Word(*e, 3));
  Sorter<uint64_t, PositionOrder>().Sort(positions.data(), positions.data() + positions.size());
  for (Entry* e = begin; e != end; ++e) {
    const uint64_t p = positions[size_t(e - begin)];
    e->x = int32_t(uint32_t(p >> 32) ^ kSignBias);
    e->y = int32_t(uint32_t(p) ^ kSignBias);
  }
}

void ShapeTable::SortEntries() {
  if (entries_.empty()) return;
  // The shapes of a repetition come as one run of their record: a file that repeats its shapes
  // has few runs to sort, most of them as long as their groups. Whether a table is made so its
  // first entries tell.
  std::vector<Run>& runs = Gathered<Run>();
  runs.clear();
  const size_t n = entries_.size();
  const size_t sample = std::min(n, kRunSample);
  size_t i = 0;
  for (; i < n; ++i) {
    if (i == sample && runs.size() * kEntriesPerRun > sample) break;
    const Entry& e = entries_[i];
    if (!runs.empty() && SameKey(runs.back(), e)) {
      ++runs.back().count;
    } else {
      runs.push_back({e.kindAndCount, e.firstWords, e.moreWords, uint32_t(i), 1});
    }
  }
  if (i == n && n <= gScratchLimit && runs.size() * kEntriesPerRun <= n) {
    SortRuns(runs);
  } else {
    Sorter<Entry, EntryOrder>().Sort(entries_.data(), entries_.data() + n);
  }
}

// The runs in order, their entries gathered behind one another, each record's by position.
void ShapeTable::SortRuns(std::vector<Run>& runs) {
  Sorter<Run, RunOrder>().Sort(runs.data(), runs.data() + runs.size());
  std::vector<Entry>& gathered = Gathered<Entry>();
  gathered.clear();
  gathered.reserve(entries_.size());
  for (size_t r = 0; r < runs.size();) {
    const size_t groupBegin = gathered.size();
    const Run& first = runs[r];
    do {
      gathered.insert(gathered.end(), entries_.begin() + runs[r].begin,
                      entries_.begin() + runs[r].begin + runs[r].count);
      ++r;
    } while (r < runs.size() && SameKey(runs[r], first));
    SortByPosition(gathered.data() + groupBegin, gathered.data() + gathered.size());
  }
  entries_.swap(gathered);
  if (gathered.capacity() > kKeptScratchEntries) std::vector<Entry>().swap(gathered);
  if (runs.capacity() > kKeptScratchEntries) std::vector<Run>().swap(runs);
}

void ShapeTable::SortRecordKeys(std::vector<RecordKey>& keys) {
  if (!keys.empty()) Sorter<RecordKey, RecordOrder>().Sort(keys.data(), keys.data() + keys.size());
}

void ShapeTable::ReleaseSortScratch() {
  std::vector<Entry>().swap(Gathered<Entry>());
  std::vector<Run>().swap(Gathered<Run>());
  Sorter<Run, RunOrder>().Release();
  Sorter<Entry, EntryOrder>().Release();
  Sorter<RecordKey, RecordOrder>().Release();
}
