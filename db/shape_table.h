#pragma once

#include <cstdint>
#include <vector>

#include "db/db_polygon.h"

class BinaryFile;
class ShapeGroupList;

// A flat table of shape positions, each with its record, as a cell data file stores one layer:
// one group per distinct record, in record order (DBPolygon::Compare), each with its positions
// sorted by x, then y, and without duplicates.
//
// Two uses. A cell being imported collects its shapes here as they are read: appending to a
// table walks memory in order, where a linked list of groups and positions per layer would
// scatter every later walk. And a layer's shape list is written through a table made from it,
// so that the list is never relinked: its groups stay in the order they were made.
//
// A record whose header, value count and first four words say everything (rectangles, squares,
// most L shapes and triangles) lives in the table's sort key alone; longer records are owned by the table (Add) or by
// the list or table they came from (AddList, AddTable). A record that Add is given again (the same shape at another
// place) is dropped for the one the table holds: most layers repeat a few shapes.
class ShapeTable {
 public:
  ShapeTable() = default;
  ~ShapeTable();
  ShapeTable(const ShapeTable&) = delete;
  ShapeTable& operator=(const ShapeTable&) = delete;
  ShapeTable(ShapeTable&& other) noexcept;
  ShapeTable& operator=(ShapeTable&& other) noexcept;

  // Adds record at (x, y); returns its entry, which AddAgain repeats at other positions.
  size_t Add(DBPolygonPtr record, int32_t x, int32_t y);
  // Adds at (x, y) the record that a rectangle with sides dx and dy (nonzero) compresses to: a
  // square when they are equal. Needs no record.
  size_t AddRectangle(int32_t dx, int32_t dy, int32_t x, int32_t y);
  // Records of up to this many values and no code words need no record of their own.
  static constexpr uint32_t kKeyValues = 4;
  // Adds at (x, y) the record of this header and values, without code words, of at most
  // kKeyValues values. Needs no record.
  size_t AddKeyRecord(uint32_t header, const int32_t* values, uint32_t valueCount, int32_t x, int32_t y);
  void AddAgain(size_t entry, int32_t x, int32_t y) {
    Entry copy = entries_[entry];
    copy.x = x;
    copy.y = y;
    entries_.push_back(copy);
  }
  // Adds every position of every group of list; list must outlive the table's use.
  void AddList(const ShapeGroupList& list);
  // Adds every entry of other, whose records must outlive the table's use.
  void AddTable(const ShapeTable& other);
  // Empties the table, keeping its memory.
  void Clear();
  bool IsEmpty() const { return entries_.empty(); }

  // Moves every entry into list, in the order they were added, as one group per distinct record
  // that Add was given and one per entry whose key holds its record; the records go to the
  // list. Only for a table that Add, AddRectangle and AddAgain filled. The table is left empty.
  void MoveTo(ShapeGroupList& list);

  // Sorts the entries, drops the positions that repeat one of the same record and finds the
  // groups; needed before GroupCount and Write.
  void Merge();
  uint32_t GroupCount() const { return groupCount_; }
  // Test hook: the sort splits runs of more than `entries` entries in place, as it does the
  // runs of the largest tables; 0 restores the default.
  static void LimitSortScratch(size_t entries);
  // Gives back the memory kept for the next tables (the buffers of tables that went away and
  // the sort's scratch buffers), as an import does once it has written its last table.
  static void ReleaseSpareMemory();
  // Positions equal to another of the same record, which are not written.
  uint64_t DuplicatesDropped() const { return duplicates_; }
  // The group count, then the groups, as ShapeGroupList::Write writes a sorted, merged list.
  void Write(BinaryFile& file) const;

 private:
  // Records of up to this many words (code words and values) live in the key alone.
  static constexpr uint32_t kKeyWords = kKeyValues;

  // One position with its record's place in the table's order, so that no comparison of
  // entries touches a record: the header and value count of the record, then its first four
  // words, two to a field (the bias of the words maps signed values onto the unsigned order,
  // missing words are 0). A record of more words keeps only its first two in the key and in
  // moreWords its index in records_, which Merge turns into its rank among the table's records.
  struct Entry {
    uint64_t kindAndCount;
    uint64_t firstWords;
    uint64_t moreWords;
    int32_t x;
    int32_t y;
  };
  // Consecutive entries of one record, as a repetition adds them: begin and count in entries_.
  struct Run {
    uint64_t kindAndCount;
    uint64_t firstWords;
    uint64_t moreWords;
    uint32_t begin;
    uint32_t count;
  };
  // A record of records_ with the words of its key, for ranking.
  struct RecordKey {
    uint64_t kindAndCount;
    uint64_t firstWords;
    uint64_t moreWords;
    const DBPolygon* record;
    uint32_t index;
  };
  // The orders of the radix sort (shape_table_sort.cpp): of entries by their key alone, of runs
  // by their key, of record keys by their key and then by their records.
  struct EntryOrder;
  struct RunOrder;
  struct RecordOrder;

  // Buffers of tables that went away, for the next tables: an import makes and drops a table
  // per layer of every cell, and a buffer that has grown once need not grow again.
  struct Buffers {
    std::vector<Entry> entries;
    std::vector<uint32_t> groupEnds;
    std::vector<const DBPolygon*> records;
    std::vector<bool> owned;
  };
  static std::vector<Buffers>& SpareBuffers();
  void TakeSpareBuffers();
  void ReturnBuffers();

  // Sorts the entries by their key (shape_table_sort.cpp): the runs of one record each when
  // they are few, else the entries themselves.
  void SortEntries();
  void SortRuns(std::vector<Run>& runs);
  // Sorts entries of one record by position.
  static void SortByPosition(Entry* begin, Entry* end);
  // Sorts keys by DBPolygon::Compare of their records, then by index (shape_table_sort.cpp).
  static void SortRecordKeys(std::vector<RecordKey>& keys);
  static void ReleaseSortScratch();

  // The entry of a record at (0, 0), from its header, value count and its words (code words,
  // then values); for a record the key does not hold, moreWords is the caller's to set.
  static Entry KeyOf(uint32_t header, uint32_t valueCount, const int32_t* words, uint32_t wordCount);
  static Entry KeyOf(const DBPolygon& record);
  static bool KeyHoldsRecord(uint64_t kindAndCount);
  // The index of record in records_, taken over when the table holds no equal record.
  uint32_t InternRecord(DBPolygonPtr record);
  // The index of a record the table does not own.
  uint32_t ReferRecord(const DBPolygon* record);
  void GrowRecordSlots();
  // Replaces each entry's record index by the rank of its record in DBPolygon::Compare order,
  // with one index for equal records, and keeps records_ in that order.
  void RankRecords();
  // Whether two of Entry, Run and RecordKey have the same key words: for entries, the same
  // record once RankRecords has run.
  template <typename A, typename B>
  static bool SameKey(const A& a, const B& b) {
    return a.kindAndCount == b.kindAndCount && a.firstWords == b.firstWords && a.moreWords == b.moreWords;
  }
  // The values of a record the key holds (and zeros beyond them).
  static void KeyValues(const Entry& e, int32_t values[kKeyWords]);
  // The record of an entry whose key holds it, made anew.
  static DBPolygonPtr RecordOf(const Entry& e);
  // The bytes of a record the key holds (header, then its values) stored at out; returns the end.
  static uint8_t* PutKeyRecord(uint8_t* out, const Entry& e);
  void DeleteOwned();

  std::vector<Entry> entries_;
  // After Merge: the end of each group in entries_, in order.
  std::vector<uint32_t> groupEnds_;
  // The records the keys do not hold, by index, and whether the table owns each.
  std::vector<const DBPolygon*> records_;
  std::vector<bool> owned_;
  // An open-addressed set of the records Add took over (index + 1; 0 is free), by content.
  std::vector<uint32_t> recordSlots_;
  uint32_t slottedRecords_ = 0;
  uint32_t groupCount_ = 0;
  uint64_t duplicates_ = 0;
};
