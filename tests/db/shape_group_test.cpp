/*
 * Tests shape groups and the list that chains them. Each group is a compressed polygon record with
 * a linked chain of positions. The tests cover hand-written bytes, round trips through Write and
 * Read, Sort and SortAndMerge against a map of shapes to position sets, ToRings, and malformed
 * input that must throw and give its pool memory back. The import table must meet the same bytes:
 * filled from a list, or by Add and AddAgain, it must write after Merge what the sorted, merged
 * list writes, and drop as many duplicates. Walk checks every link and count after each step, and
 * the fixture's Written and OpenBytes carry bytes from writer to reader.
 */
#include "db/shape_group.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/binary_file.h"
#include "db/error.h"
#include "db/poly/ring_set.h"
#include "db/shape_table.h"
#include "tests/db/scratch_file_test.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Points = std::vector<Point>;
using Position = std::pair<int32_t, int32_t>;

// Builds a closed ring from the points in order, linking each vertex after the one before and the
// last back to the first, then compresses it; the origin variable handed to Compress is not used
// afterwards.
DBPolygonPtr Compressed(const Points& points) {
  RingSet ring;
  RingVertex* first = nullptr;
  RingVertex* last = nullptr;
  for (const Point& p : points) {
    RingVertex* v = ring.PushBack(p);
    if (!first) first = v;
    Link(last, v);
    last = v;
  }
  Link(last, first);
  const RingVertex* origin = nullptr;
  return DBPolygon::Compress(ring, origin);
}

// Distinct shapes of every kind.
std::vector<Points> Templates() {
  // The six templates must differ as records: the loop that maps a merged group back to its
  // template stops at the first equal one.
  return {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
          {{0, 0}, {10, 0}, {10, 5}, {0, 5}},
          {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
          {{10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}, {0, 10}},
          {{0, 0}, {1000, 577}, {0, 577}},
          {{0, 0}, {7, 1}, {9, 4}, {5, 9}, {-2, 6}, {-3, 2}}};
}

// Checks the links and counts of the list and of every group; returns the positions per group.
std::vector<std::vector<Position>> Walk(const ShapeGroupList& list) {
  std::vector<std::vector<Position>> groups;
  const ShapeGroup* prev = nullptr;
  // prev trails g, so each group's back link, and at the end the list's tail, are checked against
  // the group reached just before it.
  for (const ShapeGroup* g = list.Head(); g; prev = g, g = g->next) {
    EXPECT_EQ(g->prev, prev);
    groups.emplace_back();
    const ShapePosition* before = nullptr;
    for (const ShapePosition* p = g->firstPosition; p; before = p, p = p->next) {
      EXPECT_EQ(p->prev, before);
      EXPECT_EQ(p->group, g);
      groups.back().emplace_back(p->x, p->y);
    }
    // After the inner loop, before holds the last position reached, or null for a group without
    // positions, so an empty group must have a null last position and a zero count.
    EXPECT_EQ(g->lastPosition, before);
    EXPECT_EQ(g->positionCount, groups.back().size());
  }
  EXPECT_EQ(list.Tail(), prev);
  EXPECT_EQ(list.Count(), groups.size());
  return groups;
}

class ShapeGroupTest : public ScratchFileTest {};

TEST_F(ShapeGroupTest, GroupAndLayerWriteHandWrittenBytesAndReadBack) {
  ShapeGroupList list;
  // One group of the square template at two positions; the list writes a group count of one ahead
  // of the group's own bytes.
  ShapeGroup* group = list.Append(Compressed(Templates()[0]));
  group->AppendPosition(5, 5);
  group->AppendPosition(15, 5);
  const Bytes groupBytes{0x03, 0, 0, 0, 0x14, 0x02, 0x0a, 0x0a, 0x14, 0x00};
  EXPECT_EQ(Written([&](BinaryFile& f) { group->Write(f); }), groupBytes);
  Bytes layerBytes{0x01};
  layerBytes.insert(layerBytes.end(), groupBytes.begin(), groupBytes.end());
  EXPECT_EQ(Written([&](BinaryFile& f) { list.Write(f); }), layerBytes);

  ShapeGroupList back;
  BinaryFile f;
  OpenBytes(f, layerBytes);
  back.Read(f);
  EXPECT_EQ(Walk(back), (std::vector<std::vector<Position>>{{{5, 5}, {15, 5}}}));
  // Beside the positions, the record read back must compare equal to the one written.
  EXPECT_EQ(DBPolygon::Compare(*back.Head()->record, *group->record), 0);
}

TEST_F(ShapeGroupTest, SortAndMergeAndFindMatchAMapOfShapesToPositionSets) {
  std::vector<Points> templates = Templates();
  // The extremes of int32_t put ordering and writing at the limits of the type, and seven values
  // per axis make the same position recur often within one shape.
  const int32_t coordinates[] = {INT32_MIN, -100, -1, 0, 3, 100, INT32_MAX};
  std::mt19937 rng(99);
  for (int round = 0; round < 20; ++round) {
    ShapeGroupList list;
    // Maps template index to its positions; std::set drops the duplicates SortAndMerge must remove
    // and orders the rest by x, then y, which is the order the merged groups must show.
    std::map<size_t, std::set<Position>> expected;
    size_t total = 0;
    for (int g = 0, groups = 1 + int(rng() % 60); g < groups; ++g) {
      size_t shape = rng() % templates.size();
      ShapeGroup* group = list.Append(Compressed(templates[shape]));
      for (int p = 0, count = 1 + int(rng() % 4); p < count; ++p) {
        Position at(coordinates[rng() % 7], coordinates[rng() % 7]);
        group->AppendPosition(at.first, at.second);
        expected[shape].insert(at);
        ++total;
      }
    }
    // Sort comes first, then SortAndMerge, whose result counts removed positions; for example, two
    // groups of one template at (0,0),(3,3) and at (0,0) become one group {(0,0),(3,3)}, and
    // removed is 1.
    list.Sort();
    uint64_t removed = list.SortAndMerge();
    std::vector<std::vector<Position>> groups = Walk(list);
    ASSERT_EQ(groups.size(), expected.size());
    size_t kept = 0;
    for (const ShapeGroup* g = list.Head(); g; g = g->next) {
      if (g->next) {
        // Neighbouring records must strictly increase, so no two groups of one shape survive the
        // merge.
        EXPECT_LT(DBPolygon::Compare(*g->record, *g->next->record), 0);
      }
      size_t shape = 0;
      while (DBPolygon::Compare(*Compressed(templates[shape]), *g->record) != 0) ++shape;
      const std::set<Position>& positions = expected[shape];
      EXPECT_EQ(groups[kept], std::vector<Position>(positions.begin(), positions.end()));
      // Find must reach each surviving group from an equal record, and below it must give null for
      // any shape never added.
      EXPECT_EQ(list.Find(*g->record), g);
      ++kept;
    }
    for (size_t shape = 0; shape < templates.size(); ++shape) {
      if (!expected.count(shape)) {
        EXPECT_EQ(list.Find(*Compressed(templates[shape])), nullptr) << "shape " << shape;
      }
    }
    size_t unique = 0;
    for (const auto& entry : expected) unique += entry.second.size();
    EXPECT_EQ(removed, total - unique) << "round " << round;

    // The merged list must survive a round trip through Write and Read with the same groups,
    // positions and records.
    ShapeGroupList back;
    BinaryFile f;
    OpenBytes(f, Written([&](BinaryFile& out) { list.Write(out); }));
    back.Read(f);
    EXPECT_EQ(Walk(back), groups);
    for (const ShapeGroup *a = list.Head(), *b = back.Head(); a && b; a = a->next, b = b->next) {
      EXPECT_EQ(DBPolygon::Compare(*a->record, *b->record), 0);
    }
  }
}

TEST_F(ShapeGroupTest, SortOrdersLikeAStableSortByRecordCompare) {
  // Small coordinate ranges give many equal records and many records that differ only in a
  // late value; negative values check the signed order of the words.
  std::mt19937 rng(7);
  // Gives a value in [-range, range]: for range 3 it is rng() % 7 - 3, from -3 to 3.
  auto coordinate = [&](int range) { return int32_t(rng() % (2 * range + 1)) - range; };
  for (int round = 0; round < 30; ++round) {
    ShapeGroupList list;
    std::vector<const DBPolygon*> records;
    for (int i = 0, count = 1 + int(rng() % 200); i < count; ++i) {
      Points shape;
      switch (rng() % 3) {
        case 0: {
          int32_t w = 1 + int32_t(rng() % 3), h = 1 + int32_t(rng() % 3);
          shape = {{0, 0}, {w, 0}, {w, h}, {0, h}};
          break;
        }
        case 1: shape = {{0, 0}, {coordinate(3), coordinate(3)}, {coordinate(3), coordinate(3)}}; break;
        default: shape = {{0, 0}, {coordinate(2), 1}, {2, coordinate(2)}, {3, 3}, {coordinate(2), 4}};
      }
      ShapeGroup* group = list.Append(Compressed(shape));
      // Each group's x is its insertion index, so the order after Sort can be read back as
      // indices.
      group->AppendPosition(i, 0);
      records.push_back(group->record);
    }
    std::vector<int32_t> expected(records.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = int32_t(i);
    // std::stable_sort of the indices by Compare is the reference, so equal records must keep
    // their insertion order under Sort.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int32_t a, int32_t b) { return DBPolygon::Compare(*records[a], *records[b]) < 0; });
    list.Sort();
    std::vector<int32_t> order;
    for (const std::vector<Position>& group : Walk(list)) order.push_back(group.at(0).first);
    EXPECT_EQ(order, expected) << "round " << round;
  }
}

TEST_F(ShapeGroupTest, ToRingsGivesOneRingPerPositionInListOrder) {
  std::vector<Points> templates = Templates();
  ShapeGroupList list;
  std::vector<Points> expected;
  for (size_t i = 0; i < templates.size(); ++i) {
    ShapeGroup* group = list.Append(Compressed(templates[i]));
    for (int32_t k = 0; k < 2; ++k) {
      // Positions differ per template and per copy, with the second copy at a negative y, so no
      // two expected rings coincide.
      Point at(int32_t(i) * 1000 + k, -k * 7);
      group->AppendPosition(at.x, at.y);
      Points ring;
      const Point& origin = templates[i][0];
      // The expected ring is the template moved so that its first vertex lands on the position:
      // each point is p - origin + at.
      for (const Point& p : templates[i]) ring.emplace_back(p.x - origin.x + at.x, p.y - origin.y + at.y);
      expected.push_back(ring);
    }
  }
  RingSet out;
  list.ToRings(out);
  EXPECT_EQ(out.RingCount(), int32_t(expected.size()));
  // Rings follow one another in chain order, each from its origin: no template starts with a
  // vertical edge, so every origin is the template's first vertex.
  const RingVertex* v = out.Head();
  for (const Points& ring : expected) {
    Points got;
    const RingVertex* start = v;
    do {
      got.emplace_back(v->x, v->y);
      v = v->ringNext;
    } while (v != start);
    EXPECT_EQ(got, ring);
    // One ring's vertices lie in a row along next, so stepping next once per vertex from the
    // ring's start lands on the next ring's start.
    for (size_t i = 0; i < ring.size(); ++i) v = v->next;
  }
  // After the last ring, the next chain must end.
  EXPECT_EQ(v, nullptr);
}

TEST_F(ShapeGroupTest, MalformedGroupsAndLayersGiveErrorsAndReleaseEverything) {
  ShapeGroupList source;
  for (const Points& shape : Templates()) {
    ShapeGroup* group = source.Append(Compressed(shape));
    group->AppendPosition(-3, 4);
    group->AppendPosition(70000, -2);
  }
  // The whole list written out; every prefix cut from it below is a truncated layer.
  Bytes valid = Written([&](BinaryFile& f) { source.Write(f); });
  struct Case {
    Bytes bytes;
    const char* message;  // null: any Error
  };
  // Hand-made layers whose message and tag are known; a null message accepts any Error.
  std::vector<Case> cases{{{0x01, 0x03, 0, 0, 0, 0x14, 0x00}, "Wrong format"},
                          {{0x01, 0x03, 0, 0, 0, 0x14, 0x80, 0x80, 0x80, 0x80, 0x08, 0, 0}, "Wrong format"},
                          {{0x80, 0x80, 0x80, 0x80, 0x08, 0x03, 0, 0, 0, 0x14}, "Wrong layer format"},
                          {{0x05, 0x03, 0, 0, 0, 0x14, 0xff, 0xff, 0x03, 0x0a, 0x0a}, nullptr}};
  for (size_t size = 0; size < valid.size(); ++size) {
    // Each size is less than the valid length, so the empty prefix and every proper prefix must be
    // refused too.
    cases.push_back({Bytes(valid.begin(), valid.begin() + size), nullptr});  // every prefix
  }
  int64_t groupPlateau = -1, positionPlateau = -1;
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      ShapeGroupList list;
      BinaryFile f;
      OpenBytes(f, c.bytes);
      try {
        list.Read(f);
        ADD_FAILURE() << c.bytes.size() << " bytes accepted";
      } catch (const Error& e) {
        if (c.message) {
          EXPECT_EQ(e.Message(), c.message);
          EXPECT_STREQ(e.Tag(), "LIBIN");
        }
      }
      // Even after a failed Read, the list must stay consistent in its links and counts, whatever
      // it kept.
      Walk(list);
    }
    // These are the highest indices each pool has handed out after a round of all cases; when
    // failed reads give their groups and positions back, later rounds reuse them and these values
    // stop growing.
    int64_t groups = ShapeGroupPool::Pool().Allocator().LastIndex();
    int64_t positions = PositionPool::Pool().Allocator().LastIndex();
    // Round 0 may grow the pools; from round 1 on, each round must end at the level the round
    // before reached.
    if (round > 0) {
      EXPECT_EQ(groups, groupPlateau);
      EXPECT_EQ(positions, positionPlateau);
    }
    groupPlateau = groups;
    positionPlateau = positions;
  }
}

}  // namespace

TEST_F(ShapeGroupTest, TableOfAListWritesWhatSortingMergingAndWritingTheListWrites) {
  std::vector<Points> templates = Templates();
  const int32_t coordinates[] = {INT32_MIN, -100, -1, 0, 3, 100, INT32_MAX};
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    // Every other round the sort splits its runs in place, as it does those of huge tables;
    // now and then the memory kept between tables is given back, as at the end of an import.
    ShapeTable::LimitSortScratch(round % 2 ? 8 : 0);
    if (round % 5 == 0) ShapeTable::ReleaseSpareMemory();
    ShapeGroupList made;
    ShapeGroupList sorted;
    // The group count may be zero, so an empty list and an empty table are tried as well.
    for (int g = 0, groups = int(rng() % 80); g < groups; ++g) {
      size_t shape = rng() % templates.size();
      ShapeGroup* a = made.Append(Compressed(templates[shape]));
      ShapeGroup* b = sorted.Append(Compressed(templates[shape]));
      // Now and then a group without positions, which is never written.
      for (int p = 0, count = int(rng() % 4); p < count; ++p) {
        Position at(coordinates[rng() % 7], coordinates[rng() % 7]);
        a->AppendPosition(at.first, at.second);
        b->AppendPosition(at.first, at.second);
      }
    }
    // A snapshot of the list before the table takes it, compared once the table has written.
    std::vector<std::vector<Position>> before = Walk(made);
    ShapeTable merged;
    merged.AddList(made);
    merged.Merge();
    Bytes mergedBytes = Written([&](BinaryFile& f) { merged.Write(f); });
    EXPECT_EQ(Walk(made), before) << "the list itself is left as it was made";

    sorted.Sort();
    uint64_t removed = sorted.SortAndMerge();
    Bytes sortedBytes = Written([&](BinaryFile& f) {
      // The reference counts only groups that have positions, writes that count chained, then
      // those groups alone, which is what the table must write.
      uint32_t groups = 0;
      for (const ShapeGroup* g = sorted.Head(); g; g = g->next) groups += g->positionCount > 0;
      f.WriteUnsignedChained(groups);
      for (const ShapeGroup* g = sorted.Head(); g; g = g->next) {
        if (g->positionCount > 0) g->Write(f);
      }
    });
    EXPECT_EQ(mergedBytes, sortedBytes) << "round " << round;
    // The table's count of dropped duplicates must equal the positions SortAndMerge removed from
    // the list.
    EXPECT_EQ(merged.DuplicatesDropped(), removed) << "round " << round;
  }
  // Sets the scratch limit back to 0, as round 0 had it, so later tests do not run with a limit of
  // 8.
  ShapeTable::LimitSortScratch(0);
}

TEST_F(ShapeGroupTest, ImportTableWritesAndMovesToListsLikeTheGroupsItStandsFor) {
  std::vector<Points> templates = Templates();
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    ShapeTable table;
    ShapeGroupList groups;
    for (int s = 0, shapes = int(rng() % 50); s < shapes; ++s) {
      size_t shape = rng() % templates.size();
      // Positions run from -2 to 2 per axis, so the same template at the same place recurs and
      // must be dropped as a duplicate.
      int32_t x = int32_t(rng() % 5) - 2, y = int32_t(rng() % 5) - 2;
      // Add returns the entry that AddAgain extends; the list gets the same shape as a group of
      // its own at the same positions.
      size_t entry = table.Add(Compressed(templates[shape]), x, y);
      ShapeGroup* group = groups.Append(Compressed(templates[shape]));
      group->AppendPosition(x, y);
      // Repetitions of the same record, as an array or repetition gives them.
      for (int r = 0, repeats = int(rng() % 3); r < repeats; ++r) {
        // Repeats stand 100, 200 and so on to the right of the entry's first position.
        table.AddAgain(entry, x + 100 * (r + 1), y);
        group->AppendPosition(x + 100 * (r + 1), y);
      }
    }
    groups.Sort();
    uint64_t removed = groups.SortAndMerge();
    // The expected bytes come from the sorted, merged list before the table is merged.
    Bytes expected = Written([&](BinaryFile& f) { groups.Write(f); });
    table.Merge();
    EXPECT_EQ(Written([&](BinaryFile& f) { table.Write(f); }), expected) << "round " << round;
    EXPECT_EQ(table.DuplicatesDropped(), removed);

    // Moved into a list, the same shapes write the same bytes once sorted and merged.
    ShapeGroupList moved;
    // MoveTo must empty the table; the moved list matches only after it is sorted and merged
    // again.
    table.MoveTo(moved);
    EXPECT_TRUE(table.IsEmpty());
    moved.Sort();
    moved.SortAndMerge();
    EXPECT_EQ(Written([&](BinaryFile& f) { moved.Write(f); }), expected) << "round " << round;
  }
}

TEST_F(ShapeGroupTest, ImportTableOfRepetitionsWritesLikeTheGroupsItStandsFor) {
  // Shapes each added at many further positions in a row, as repetitions add them, some shape
  // twice over, positions repeating within and across repetitions: the table sorts its runs of
  // one record and the many positions of each. Every other round the runs are too many for
  // the scratch buffer and the entries are sorted instead.
  std::vector<Points> templates = Templates();
  std::mt19937 rng(17);
  for (int round = 0; round < 20; ++round) {
    ShapeTable::LimitSortScratch(round % 2 ? 8 : 0);
    ShapeTable table;
    ShapeGroupList groups;
    for (int s = 0, shapes = 1 + int(rng() % 12); s < shapes; ++s) {
      size_t shape = rng() % templates.size();
      // Each entry starts at (0,0), then gets 2 to 61 further positions in -4..4 per axis, so many
      // positions repeat within one entry.
      size_t entry = table.Add(Compressed(templates[shape]), 0, 0);
      ShapeGroup* group = groups.Append(Compressed(templates[shape]));
      group->AppendPosition(0, 0);
      for (int r = 0, repeats = 2 + int(rng() % 60); r < repeats; ++r) {
        int32_t x = int32_t(rng() % 9) - 4, y = int32_t(rng() % 9) - 4;
        table.AddAgain(entry, x, y);
        group->AppendPosition(x, y);
      }
    }
    groups.Sort();
    uint64_t removed = groups.SortAndMerge();
    table.Merge();
    EXPECT_EQ(Written([&](BinaryFile& f) { table.Write(f); }), Written([&](BinaryFile& f) { groups.Write(f); }))
        << "round " << round;
    EXPECT_EQ(table.DuplicatesDropped(), removed) << "round " << round;
  }
  ShapeTable::LimitSortScratch(0);
}

TEST_F(ShapeGroupTest, ImportTableOrdersLongRecordsAlikeInTheirLeadingValuesLikeTheList) {
  // Staircases whose first values agree and whose later ones differ, at one position: with six
  // vertices the table's key holds them whole, with eight it holds their first four values and
  // only their records tell them apart.
  std::mt19937 rng(5);
  ShapeTable table;
  ShapeGroupList groups;
  for (int s = 0; s < 300; ++s) {
    // step runs from 10 to 200 and top from 30 to 220, both by 10, so among 300 shapes many
    // records come out equal.
    int32_t step = 10 * int32_t(1 + rng() % 20), top = 30 + 10 * int32_t(rng() % 20);
    Points stairs = {{0, 0}, {10, 0}, {10, 20}, {step, 20}, {step, top}, {0, top}};
    // About half the shapes take the eight-vertex staircase instead.
    if (rng() % 2)
      stairs = {{0, 0}, {10, 0}, {10, 20}, {30, 20}, {30, 40}, {30 + step, 40}, {30 + step, 40 + top}, {0, 40 + top}};
    // All shapes sit at (7,7), so equal records merge into one group and their repeated position
    // is dropped.
    table.Add(Compressed(stairs), 7, 7);
    groups.Append(Compressed(stairs))->AppendPosition(7, 7);
  }
  groups.Sort();
  groups.SortAndMerge();
  table.Merge();
  EXPECT_EQ(Written([&](BinaryFile& f) { table.Write(f); }), Written([&](BinaryFile& f) { groups.Write(f); }));
}
