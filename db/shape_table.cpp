/*
 * Keeps shape positions as fixed-size entries whose sort key carries a record's header, value
 * count and first four words, so short records need no object and longer ones are reached by an
 * index into records_. Add takes over the records it is given and keeps one per content through an
 * open-addressed hash set, while AddList and AddTable only refer to records others own. Merge
 * ranks the records, sorts the entries and drops repeated positions, and Write then emits the
 * table group by group. Destroyed tables park their vectors in a static spare pool, bounded by
 * buffer count and total entry capacity, which a later table takes on its first add.
 */
#include "db/shape_table.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "db/binary_file.h"
#include "db/numeric.h"
#include "db/shape_group.h"

namespace {

// XOR with this bit maps signed order onto unsigned order: -1 becomes 0x7FFFFFFF and 0 becomes
// 0x80000000, so key words compared as unsigned sort their values as signed.
constexpr uint32_t kSignBias = 0x80000000u;
// A power of two, and GrowRecordSlots doubles it, so slot & mask is always a valid index.
constexpr size_t kFirstRecordSlots = 64;

// Enough for the layers of the largest cells; more would only hold memory.
constexpr size_t kMaxSpareBuffers = 64;
// Caps the summed entries capacity of all spare buffers, as counted in gSpareEntries.
constexpr size_t kMaxSpareEntries = size_t(1) << 21;
// The entries capacity now parked in SpareBuffers: TakeSpareBuffers subtracts it and ReturnBuffers
// adds it.
size_t gSpareEntries = 0;

// A hash of the record's content: header, value count, code words and values.
size_t HashOf(const DBPolygon& record) {
  constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
  uint64_t h = ((uint64_t(record.Header()) << 32) | record.ValueCount()) * kMultiplier;
  const int32_t* words = record.Values() - record.CodeWordCount();
  // Code words sit just before the values, so one pass from Values() - CodeWordCount() covers
  // both.
  for (uint32_t i = 0, count = record.CodeWordCount() + record.ValueCount(); i < count; ++i) {
    h = (h ^ uint32_t(words[i])) * kMultiplier;
  }
  // Folds the high half into the low so that a 32-bit size_t still sees the whole hash.
  return size_t(h ^ (h >> 32));
}

}  // namespace

ShapeTable::~ShapeTable() {
  // Records go first, while records_ and owned_ still say which to delete; ReturnBuffers then
  // parks the emptied vectors.
  DeleteOwned();
  ReturnBuffers();
}

std::vector<ShapeTable::Buffers>& ShapeTable::SpareBuffers() {
  static std::vector<Buffers> spare;
  return spare;
}

void ShapeTable::TakeSpareBuffers() {
  std::vector<Buffers>& spare = SpareBuffers();
  if (spare.empty()) return;
  Buffers& buffers = spare.back();
  // Keeps gSpareEntries equal to the capacities still parked.
  gSpareEntries -= buffers.entries.capacity();
  entries_ = std::move(buffers.entries);
  groupEnds_ = std::move(buffers.groupEnds);
  records_ = std::move(buffers.records);
  owned_ = std::move(buffers.owned);
  spare.pop_back();
}

void ShapeTable::ReturnBuffers() {
  std::vector<Buffers>& spare = SpareBuffers();
  size_t capacity = entries_.capacity();
  // A table that never allocated has nothing worth keeping, and a full pool or one over
  // kMaxSpareEntries lets the vectors be freed with the table.
  if (capacity == 0 || spare.size() >= kMaxSpareBuffers || gSpareEntries + capacity > kMaxSpareEntries) return;
  gSpareEntries += capacity;
  entries_.clear();
  groupEnds_.clear();
  records_.clear();
  owned_.clear();
  spare.push_back({std::move(entries_), std::move(groupEnds_), std::move(records_), std::move(owned_)});
}

void ShapeTable::ReleaseSpareMemory() {
  // Swapping with an empty vector frees the capacity, which clear would keep.
  std::vector<Buffers>().swap(SpareBuffers());
  gSpareEntries = 0;
  ReleaseSortScratch();
}

// The counters in other are zeroed and its vectors moved out, so other is left with no records to
// delete.
ShapeTable::ShapeTable(ShapeTable&& other) noexcept
    : entries_(std::move(other.entries_)),
      groupEnds_(std::move(other.groupEnds_)),
      records_(std::move(other.records_)),
      owned_(std::move(other.owned_)),
      recordSlots_(std::move(other.recordSlots_)),
      slottedRecords_(std::exchange(other.slottedRecords_, 0)),
      groupCount_(std::exchange(other.groupCount_, 0)),
      duplicates_(std::exchange(other.duplicates_, 0)) {}

ShapeTable& ShapeTable::operator=(ShapeTable&& other) noexcept {
  if (this != &other) {
    // This table's own records and buffers are settled before other's take their place, so none of
    // them leak.
    DeleteOwned();
    ReturnBuffers();
    entries_ = std::move(other.entries_);
    groupEnds_ = std::move(other.groupEnds_);
    records_ = std::move(other.records_);
    owned_ = std::move(other.owned_);
    recordSlots_ = std::move(other.recordSlots_);
    slottedRecords_ = std::exchange(other.slottedRecords_, 0);
    groupCount_ = std::exchange(other.groupCount_, 0);
    duplicates_ = std::exchange(other.duplicates_, 0);
  }
  return *this;
}

void ShapeTable::DeleteOwned() {
  for (size_t i = 0; i < records_.size(); ++i) {
    // Only records that Add took over are deleted; referred ones belong to a list or another
    // table.
    if (owned_[i]) delete records_[i];
  }
  records_.clear();
  owned_.clear();
  // Zeroed, not freed: the slots held indices into records_, which has just emptied, and the next
  // Add reuses their size.
  std::fill(recordSlots_.begin(), recordSlots_.end(), 0);
  slottedRecords_ = 0;
}

ShapeTable::Entry ShapeTable::KeyOf(uint32_t header, uint32_t valueCount, const int32_t* words, uint32_t wordCount) {
  uint64_t key[2] = {0, 0};
  for (uint32_t i = 0; i < kKeyWords; ++i) {
    // Words past wordCount stay 0. Example: words {5, -1} with count 2 give firstWords
    // 0x800000057FFFFFFF and moreWords 0.
    uint32_t word = i < wordCount ? uint32_t(words[i]) ^ kSignBias : 0;
    key[i / 2] = (key[i / 2] << 32) | word;
  }
  return {(uint64_t(header) << 32) | valueCount, key[0], key[1], 0, 0};
}

ShapeTable::Entry ShapeTable::KeyOf(const DBPolygon& record) {
  uint32_t words = record.CodeWordCount() + record.ValueCount();
  return KeyOf(record.Header(), record.ValueCount(), record.Values() - record.CodeWordCount(), words);
}

bool ShapeTable::KeyHoldsRecord(uint64_t kindAndCount) {
  // Example: a rectangle header, which has no code words, with two values gives 2 <= 4, so the key
  // holds it.
  return DBPolygon::CodeWordsFor(uint32_t(kindAndCount >> 32)) + uint32_t(kindAndCount) <= kKeyWords;
}

uint32_t ShapeTable::ReferRecord(const DBPolygon* record) {
  records_.push_back(record);
  // Not put into recordSlots_: equal referred records only meet in RankRecords.
  owned_.push_back(false);
  return uint32_t(records_.size() - 1);
}

void ShapeTable::GrowRecordSlots() {
  // Each held index is hashed again under the new mask.
  std::vector<uint32_t> slots(std::max(kFirstRecordSlots, 2 * recordSlots_.size()), 0);
  const size_t mask = slots.size() - 1;
  for (const uint32_t held : recordSlots_) {
    if (held == 0) continue;
    size_t slot = HashOf(*records_[held - 1]) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = held;
  }
  recordSlots_.swap(slots);
}

uint32_t ShapeTable::InternRecord(DBPolygonPtr record) {
  // Keeps the set at most half full, so a probe always reaches a free slot. With 64 slots, the
  // 33rd record grows them to 128.
  if (2 * (size_t(slottedRecords_) + 1) > recordSlots_.size()) GrowRecordSlots();
  const size_t mask = recordSlots_.size() - 1;
  for (size_t slot = HashOf(*record) & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = recordSlots_[slot];
    if (held == 0) {
      records_.push_back(record.release());
      owned_.push_back(true);
      // Stored as index + 1 so that 0 can mark a free slot.
      recordSlots_[slot] = uint32_t(records_.size());
      ++slottedRecords_;
      return uint32_t(records_.size() - 1);
    }
    // An equal record is already held, so its index is returned and record keeps the duplicate,
    // which goes when this returns.
    if (DBPolygon::Compare(*records_[held - 1], *record) == 0) return held - 1;
  }
}

size_t ShapeTable::Add(DBPolygonPtr record, int32_t x, int32_t y) {
  // A table with no capacity yet takes a parked buffer before its first push.
  if (entries_.capacity() == 0) TakeSpareBuffers();
  Entry entry = KeyOf(*record);
  // A record the key holds is not kept, since the entry alone can rebuild it.
  if (!KeyHoldsRecord(entry.kindAndCount)) entry.moreWords = InternRecord(std::move(record));
  entry.x = x;
  entry.y = y;
  entries_.push_back(entry);
  return entries_.size() - 1;
}

size_t ShapeTable::AddRectangle(int32_t dx, int32_t dy, int32_t x, int32_t y) {
  const int32_t values[2] = {dx, dy};
  bool square = dx == dy;
  // Example: dx = dy = 5 stores kSquareHeader with the one value 5, while dx 5 and dy 3 store
  // kRectangleHeader with 5, 3.
  return AddKeyRecord(square ? kSquareHeader : kRectangleHeader, values, square ? 1 : 2, x, y);
}

size_t ShapeTable::AddKeyRecord(uint32_t header, const int32_t* values, uint32_t valueCount, int32_t x, int32_t y) {
  assert(valueCount <= kKeyValues && DBPolygon::CodeWordsFor(header) == 0);
  if (entries_.capacity() == 0) TakeSpareBuffers();
  Entry entry = KeyOf(header, valueCount, values, valueCount);
  entry.x = x;
  entry.y = y;
  entries_.push_back(entry);
  return entries_.size() - 1;
}

void ShapeTable::AddList(const ShapeGroupList& list) {
  size_t positions = entries_.size();
  // Counts all positions first, so the entries grow with a single reserve.
  for (const ShapeGroup* group = list.Head(); group; group = group->next) positions += group->positionCount;
  entries_.reserve(positions);
  for (const ShapeGroup* group = list.Head(); group; group = group->next) {
    // A group with no positions adds no reference to its record.
    if (group->positionCount == 0) continue;
    Entry entry = KeyOf(*group->record);
    if (!KeyHoldsRecord(entry.kindAndCount)) entry.moreWords = ReferRecord(group->record);
    for (const ShapePosition* p = group->firstPosition; p; p = p->next) {
      entry.x = p->x;
      entry.y = p->y;
      entries_.push_back(entry);
    }
  }
}

void ShapeTable::AddTable(const ShapeTable& other) {
  const uint32_t offset = uint32_t(records_.size());
  // Whether or not other owns them, they come in unowned here, so this table never deletes them.
  for (const DBPolygon* record : other.records_) ReferRecord(record);
  entries_.reserve(entries_.size() + other.entries_.size());
  for (Entry entry : other.entries_) {
    // Indices into other's records_ move past this table's own: with 3 records here, other's index
    // 1 becomes 4.
    if (!KeyHoldsRecord(entry.kindAndCount)) entry.moreWords += offset;
    entries_.push_back(entry);
  }
}

void ShapeTable::Clear() {
  DeleteOwned();
  entries_.clear();
  groupEnds_.clear();
  groupCount_ = 0;
  duplicates_ = 0;
}

void ShapeTable::KeyValues(const Entry& e, int32_t values[kKeyWords]) {
  const uint32_t words[kKeyWords] = {uint32_t(e.firstWords >> 32), uint32_t(e.firstWords), uint32_t(e.moreWords >> 32),
                                     uint32_t(e.moreWords)};
  // Undoes the bias of KeyOf; only the first value-count values belong to the record.
  for (uint32_t i = 0; i < kKeyWords; ++i) values[i] = int32_t(words[i] ^ kSignBias);
}

DBPolygonPtr ShapeTable::RecordOf(const Entry& e) {
  // A record of kKeyWords words or fewer has no code words.
  int32_t values[kKeyWords];
  KeyValues(e, values);
  return DBPolygon::FromValues(uint32_t(e.kindAndCount >> 32), values, uint32_t(e.kindAndCount));
}

void ShapeTable::MoveTo(ShapeGroupList& list) {
  // The group made for each record index, so that later entries of a record join its first group.
  std::vector<ShapeGroup*> groupOf(records_.size(), nullptr);
  for (const Entry& e : entries_) {
    if (KeyHoldsRecord(e.kindAndCount)) {
      // A record the key holds gets a new record and a group of its own for each entry.
      list.Append(RecordOf(e))->AppendPosition(e.x, e.y);
      continue;
    }
    ShapeGroup*& group = groupOf[e.moreWords];
    if (!group) {
      assert(owned_[e.moreWords] && "only records Add took over can move");
      group = list.Append(DBPolygonPtr(const_cast<DBPolygon*>(records_[e.moreWords])));
      // The list owns it now, so the Clear below must not delete it.
      owned_[e.moreWords] = false;
    }
    group->AppendPosition(e.x, e.y);
  }
  Clear();
}

void ShapeTable::RankRecords() {
  if (records_.empty()) return;
  std::vector<RecordKey> keys;
  keys.reserve(records_.size());
  for (uint32_t i = 0; i < records_.size(); ++i) {
    const Entry key = KeyOf(*records_[i]);
    keys.push_back({key.kindAndCount, key.firstWords, key.moreWords, records_[i], i});
  }
  // Equal records end up next to each other, lowest index first.
  SortRecordKeys(keys);
  std::vector<uint32_t> rank(records_.size());
  std::vector<const DBPolygon*> ranked;
  std::vector<bool> rankedOwned;
  ranked.reserve(records_.size());
  rankedOwned.reserve(records_.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    const RecordKey& key = keys[k];
    // Equal keys can still be different records past their first two words, so Compare decides.
    bool same = k > 0 && SameKey(keys[k - 1], key) && DBPolygon::Compare(*keys[k - 1].record, *key.record) == 0;
    if (!same) {
      ranked.push_back(key.record);
      rankedOwned.push_back(owned_[key.index]);
    } else if (owned_[key.index]) {
      // Equal to a record kept: no entry refers to this one any more.
      delete key.record;
    }
    // Every index, kept or dropped, maps to the rank of the record that was kept. Example: A at 0,
    // B at 1 and an equal A at 2, with A before B, give ranks 0, 1, 0 and records_ [A, B].
    rank[key.index] = uint32_t(ranked.size() - 1);
  }
  for (Entry& e : entries_) {
    // From here on, equal records share moreWords, so SameKey alone tells records apart.
    if (!KeyHoldsRecord(e.kindAndCount)) e.moreWords = rank[e.moreWords];
  }
  records_.swap(ranked);
  owned_.swap(rankedOwned);
  // The slots hold indices that changed: Add starts a new set.
  std::fill(recordSlots_.begin(), recordSlots_.end(), 0);
  slottedRecords_ = 0;
}

void ShapeTable::Merge() {
  RankRecords();
  // Entries of one record now sort together by x, then y, so any repeated position sits next to
  // its equal.
  SortEntries();
  groupEnds_.clear();
  duplicates_ = 0;
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (kept > 0) {
      const Entry& last = entries_[kept - 1];
      if (!SameKey(last, e)) {
        // A new key closes the group before it.
        groupEnds_.push_back(uint32_t(kept));
      } else if (last.x == e.x && last.y == e.y) {
        // Example: sorted (K,1,1), (K,1,1), (K,2,0), (L,0,0) keep three entries, drop one and end
        // the groups at 2 and 3.
        ++duplicates_;
        continue;
      }
    }
    if (kept != i) entries_[kept] = e;
    ++kept;
  }
  if (kept > 0) groupEnds_.push_back(uint32_t(kept));
  entries_.resize(kept);
  groupCount_ = uint32_t(groupEnds_.size());
}

uint8_t* ShapeTable::PutKeyRecord(uint8_t* out, const Entry& e) {
  const uint32_t header = uint32_t(e.kindAndCount >> 32);
  // The header goes out as four bytes, low byte first.
  for (int i = 0; i < 4; ++i) *out++ = uint8_t(header >> (8 * i));
  int32_t values[kKeyWords];
  KeyValues(e, values);
  for (uint32_t i = 0, count = uint32_t(e.kindAndCount); i < count; ++i)
    out = BinaryFile::PutSignedChained(out, values[i]);
  return out;
}

// Records the key holds and the position deltas go straight into the file's write buffer, a
// span of bytes at a time.
void ShapeTable::Write(BinaryFile& file) const {
  constexpr size_t kChained = BinaryFile::kMaxChainedBytes;
  constexpr size_t kPositionsPerSpan = 1024;
  // Merge must run first, since groupEnds_ and groupCount_ come from it.
  file.WriteUnsignedChained(groupCount_);
  size_t i = 0;
  for (const uint32_t end : groupEnds_) {
    const Entry& head = entries_[i];
    const bool keyHeld = KeyHoldsRecord(head.kindAndCount);
    // A record the key does not hold writes itself, and the span below then holds only the
    // position count.
    if (!keyHeld) records_[head.moreWords]->Write(file);
    // Room for the four header bytes, up to four chained values and the chained count.
    uint8_t* out = file.BeginSpan(4 + (kKeyWords + 1) * kChained);
    if (keyHeld) out = PutKeyRecord(out, head);
    file.EndSpan(BinaryFile::PutUnsignedChained(out, uint32_t(end - i)));
    // Each group's deltas start from (0, 0). Example: x of 10 and then 25 writes 10 and then 15.
    int32_t x = 0, y = 0;
    while (i < end) {
      // At most 1024 positions go in each span, so a span's size stays bounded however long the
      // group is.
      const size_t stop = std::min(size_t(end), i + kPositionsPerSpan);
      out = file.BeginSpan((stop - i) * 2 * kChained);
      for (; i < stop; ++i) {
        const Entry& e = entries_[i];
        // The difference is taken in 64 bits, so it cannot overflow before WrapToInt32 sees it.
        out = BinaryFile::PutSignedChained(out, WrapToInt32(int64_t(e.x) - x));
        out = BinaryFile::PutSignedChained(out, WrapToInt32(int64_t(e.y) - y));
        x = e.x;
        y = e.y;
      }
      file.EndSpan(out);
    }
  }
}
