/*
 * Tests the OASIS writer in three layers: single primitives and records written into a fresh file,
 * whole cells and windows of cells, and whole libraries read back through the OASIS reader or
 * through KLayout's converter. Most tests use Scratch, which opens a new OasisOut for every write.
 * Because of that, no modal state carries from one expected byte string to the next. The library
 * tests build a library on disk, export it, and import the result into another directory. They
 * then compare text dumps after normalising the vertex start of each shape and, for KLayout, after
 * expanding arrays into their elements.
 */
#include "formats/oasis_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "db/binary_file.h"
#include "db/cell.h"
#include "db/db_polygon.h"
#include "db/disk_events.h"
#include "db/error.h"
#include "db/library.h"
#include "db/log.h"
#include "db/trans.h"
#include "formats/gds_in.h"
#include "formats/oasis_ctrapezoid.h"
#include "formats/oasis_in.h"
#include "tests/db/change_bits.h"
#include "tests/db/library_test_util.h"
#include "tests/formats/gds_in_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the parts in the order given, so an expected stream can be built from a fixed prefix and
// the bytes that follow it.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A fresh library in a scratch directory, and the bytes that a writer puts into a file.
class Scratch {
 public:
  // The library lives in the lib subdirectory of the temporary directory, which must exist before
  // the Library is constructed on it.
  Scratch() {
    std::filesystem::create_directories(dir.File("lib"));
    lib = std::make_unique<Library>(dir.File("lib"), false);
  }

  // Each call makes its own OasisOut on the same out.oas path and returns whatever that file holds
  // after Close. The expected bytes are therefore exactly what the callback wrote, with no record
  // or modal value left over from an earlier call.
  Bytes Write(const std::function<void(OasisOut&)>& write) {
    std::string path = dir.File("out.oas");
    OasisOut out;
    out.OpenForWrite(path, *lib);
    // Gives cell indices 0 and 1 their reference numbers, so placements of those cells get
    // written. TrimsArraysToTheWindow replaces this with -1 for a cell whose placements must be
    // left out.
    out.referenceNumbers = {0, 1};
    write(out);
    out.Close();
    return libtest::ReadBytes(path);
  }

  // Declared before lib so that it is constructed first and destroyed last, since the library's
  // directory lies inside it.
  libtest::TempDir dir;
  std::unique_ptr<Library> lib;
};

// A shape group stored as the library stores an imported ring (counter-clockwise from its
// lowest-left vertex), with further positions at the given offsets from the first.
const ShapeGroup* Stored(Cell& cell, LayerKey key, const ringtest::Ring& ring, const std::vector<Point>& more = {}) {
  // AddPolygon fills in the new group, and the box and count it also returns are not used here.
  // The first stored position serves as the origin for the extra positions. For example, with more
  // = {{0, 1000}, {-7, 2000}}, a group first placed at (200, 0) gains positions (200, 1000) and
  // (193, 2000).
  RingSet set;
  ringtest::AddRing(set, ring);
  ShapeGroup* group;
  Box box;
  uint32_t count;
  cell.AddPolygon(set, key, group, box, count);
  Point origin(group->firstPosition->x, group->firstPosition->y);
  for (const Point& p : more) group->AppendPosition(origin.x + p.x, origin.y + p.y);
  return group;
}

TEST(OasisOut, EncodesPrimitivesAsTheStandardDoes) {
  Scratch s;
  // Each expectation uses a separate Write, so it holds only the bytes of that one primitive.
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteReal(-3); }), Bytes({0x01, 0x03}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteReal(-0.25); }), Bytes({0x03, 0x04}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteReal(0.5); }), Bytes({0x02, 0x02}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteReal(1.5); }), Bytes({0x07, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  // Beyond the unsigned writer's range: the IEEE form, never a truncated integer.
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteReal(1e30); }).front(), 0x07);
  // A tiny magnification is not rounded to 0: it comes back as itself.
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteReal(2.5e-29); }),
            Bytes({0x07, 0x19, 0x60, 0x50, 0xbe, 0xf6, 0xb0, 0xff, 0x39}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteReal(0); }), Bytes({0x00, 0x00}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteGDelta(3, 4); }), Bytes({0x0D, 0x08}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteGDelta(-5, 0); }), Bytes({0x54}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.Write3Delta(0, -7); }), Bytes({0x3B}));
  // 64-bit magnitudes: a step of 2^31 east, and a signed value beyond 32 bits.
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteGDelta(int64_t(1) << 31, 0); }),
            Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}));
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteSigned(-(int64_t(1) << 32)); }), Bytes({0x81, 0x80, 0x80, 0x80, 0x20}));
}

// The first two expectations differ only in the two bytes before the last, which is the part that
// changes when the library's dbUnit changes from its default to 1e-10.
TEST(OasisOut, WritesStartWithUnitAndEndOf256Bytes) {
  Scratch s;
  Bytes magic = {'%', 'S', 'E', 'M', 'I', '-', 'O', 'A', 'S', 'I', 'S', '\r', '\n'};
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteStart(); }),
            Concat({magic, {0x01, 0x03, 0x31, 0x2E, 0x30, 0x00, 0xE8, 0x07, 0x01}}));
  s.lib->dbUnit = 1e-10;
  EXPECT_EQ(s.Write([](OasisOut& o) { o.WriteStart(); }),
            Concat({magic, {0x01, 0x03, 0x31, 0x2E, 0x30, 0x00, 0x90, 0x4E, 0x01}}));
  Bytes end = s.Write([](OasisOut& o) { o.WriteEnd(); });
  // The expected end is 1 + 12 + 2 + 240 + 1 = 256 bytes, and the size check confirms that sum
  // before the contents are compared.
  Bytes expected = Concat({{0x02}, Bytes(12, 0x00), {0xF0, 0x01}, Bytes(240, ' '), {0x00}});
  EXPECT_EQ(expected.size(), 256u);
  EXPECT_EQ(end, expected);
}

// One row of the shape table: a label for failure messages, the ring as given (before the library
// stores it), and the exact bytes expected from WriteShapeGroup.
struct ShapeCase {
  const char* what;
  ringtest::Ring ring;
  Bytes bytes;
};

TEST(OasisOut, ChoosesTheRecordForEachShape) {
  const ShapeCase cases[] = {
      {"rectangle", {{0, 0}, {30, 0}, {30, 5}, {0, 5}}, {0x14, 0x63, 0x01, 0x00, 0x1E, 0x05}},
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0x14, 0xC3, 0x01, 0x00, 0x0A}},
      {"ctrapezoid triangle 16", {{0, 0}, {10, 0}, {0, 10}}, {0x1A, 0xC3, 0x01, 0x00, 0x10, 0x0A}},
      {"ctrapezoid triangle 21 placed at y - h", {{0, 10}, {10, 0}, {20, 10}}, {0x1A, 0xA3, 0x01, 0x00, 0x15, 0x0A}},
      {"ctrapezoid 0", {{0, 0}, {30, 0}, {20, 10}, {0, 10}}, {0x1A, 0xE3, 0x01, 0x00, 0x00, 0x1E, 0x0A}},
      {"trapezoid 24", {{0, 0}, {100, 0}, {100, 50}, {20, 50}}, {0x18, 0x63, 0x01, 0x00, 0x64, 0x32, 0x28}},
      {"vertical trapezoid 23", {{0, 0}, {10, 5}, {10, 25}, {0, 30}}, {0x17, 0xE3, 0x01, 0x00, 0x0A, 0x1E, 0x0B, 0x0A}},
      {"manhattan polygon",
       {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
       {0x15, 0x23, 0x01, 0x00, 0x00, 0x04, 0x28, 0x14, 0x15, 0x14}},
      {"octagon",
       {{10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}, {0, 10}},
       {0x15, 0x2B, 0x01, 0x00, 0x03, 0x07, 0x57, 0x50, 0x54, 0x51, 0x55, 0x52, 0x56, 0x14}},
      {"general polygon", {{0, 0}, {17, 3}, {5, 11}}, {0x15, 0x23, 0x01, 0x00, 0x04, 0x02, 0x45, 0x06, 0x33, 0x10}},
  };
  for (const ShapeCase& c : cases) {
    // A new Scratch and Cell for each case, so every case is written with no earlier record to
    // repeat and the full record is expected.
    Scratch s;
    Cell cell;
    const ShapeGroup* group = Stored(cell, MakeLayerKey(1, 0), c.ring);
    EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteShapeGroup(*group, 1, 0, false); }), c.bytes) << c.what;
  }
}

// Shows that a stored polygon read from disk with a negative rectangle side is still written with
// a positive width.
TEST(OasisOut, NormalisesRectanglesWithNegativeSides) {
  // A rectangle record of width -30 (as older data may hold) placed at (100, 0) covers 70..100.
  Scratch s;
  {
    // Writes the polygon record by hand in the stored binary form and then reads it back through
    // DBPolygon::Read. This puts the negative width into the group, which AddPolygon would not
    // produce.
    BinaryFile file;
    ASSERT_TRUE(file.Open(s.dir.File("record"), true, false));
    file.Write4(uint32_t(4));
    file.WriteSignedChained(-30);
    file.WriteSignedChained(5);
    file.Close();
  }
  BinaryFile file;
  ASSERT_TRUE(file.Open(s.dir.File("record"), false, false));
  Cell cell;
  ShapeGroup* group = cell.GetShapeGroups(MakeLayerKey(1, 0)).Append(DBPolygon::Read(file));
  group->AppendPosition(100, 0);
  EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteShapeGroup(*group, 1, 0, false); }),
            Bytes({0x14, 0x73, 0x01, 0x00, 0x1E, 0x05, 0x8C, 0x01}));
}

// Each ring is a four-vertex shape with two horizontal edges whose sides cross. Both are expected
// to start with the same record byte as the polygon cases in ChoosesTheRecordForEachShape.
TEST(OasisOut, WritesCrossedQuadrilateralsAsPolygons) {
  // Two horizontal edges, but crossed: a trapezoid or ctrapezoid would give another shape.
  for (const ringtest::Ring& ring :
       {ringtest::Ring{{0, 0}, {10, 0}, {2, 10}, {12, 10}}, ringtest::Ring{{0, 0}, {10, 0}, {0, 10}, {10, 10}}}) {
    Scratch s;
    Cell cell;
    RingSet set;
    ringtest::AddRing(set, ring);
    const RingVertex* origin = nullptr;
    // Compress is called directly rather than through Cell::AddPolygon, so the crossed ring is
    // stored as given. The origin pointer it sets is used as the group's only position.
    ShapeGroup* group = cell.GetShapeGroups(MakeLayerKey(1, 0)).Append(DBPolygon::Compress(set, origin));
    group->AppendPosition(origin->x, origin->y);
    EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteShapeGroup(*group, 1, 0, false); }).front(), 0x15);
  }
}

TEST(OasisOut, LeavesOutFieldsThatRepeatTheModalValues) {
  Scratch s;
  s.lib->AddString("pin");
  Cell cell;
  const ShapeGroup* square = Stored(cell, MakeLayerKey(1, 0), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const ShapeGroup* moved = Stored(cell, MakeLayerKey(1, 0), {{20, 0}, {30, 0}, {30, 10}, {20, 10}});
  const ShapeGroup* tall = Stored(cell, MakeLayerKey(1, 0), {{20, 0}, {30, 0}, {30, 20}, {20, 20}});
  // All six records go through one writer, so modal state builds up. moved matches square in size,
  // tall changes only the height, the fourth record changes only the layer, and the two texts
  // differ only in y. Each later record is expected to be shorter than a first record of its kind.
  Bytes bytes = s.Write([&](OasisOut& o) {
    o.WriteShapeGroup(*square, 1, 0, false);
    o.WriteShapeGroup(*moved, 1, 0, false);
    o.WriteShapeGroup(*tall, 1, 0, false);
    o.WriteShapeGroup(*tall, 2, 0, false);
    o.WriteText(4, 2, 5, 5, 0);
    o.WriteText(4, 2, 5, 9, 0);
  });
  EXPECT_EQ(bytes, Bytes({0x14, 0xC3, 0x01, 0x00, 0x0A, 0x14, 0x90, 0x28, 0x14, 0x20, 0x14, 0x14, 0x01,
                          0x02, 0x13, 0x7B, 0x00, 0x04, 0x02, 0x0A, 0x0A, 0x13, 0x68, 0x00, 0x12}));
}

// The square gets two further positions at offsets (10, 0) and (10, 5) from its first. With the
// last argument false, all three positions are written as one record. With true, the expected
// bytes are only the five-byte record without those positions.
TEST(OasisOut, WritesGroupPositionsAsOneRepetition) {
  Scratch s;
  Cell cell;
  const ShapeGroup* group = Stored(cell, MakeLayerKey(1, 0), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {10, 5}});
  EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteShapeGroup(*group, 1, 0, false); }),
            Bytes({0x14, 0xC7, 0x01, 0x00, 0x0A, 0x0A, 0x01, 0xA0, 0x01, 0x52}));
  EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteShapeGroup(*group, 1, 0, true); }),
            Bytes({0x14, 0xC3, 0x01, 0x00, 0x0A}));
}

// With one string in the library, string 0 writes normally, as in the modal test, but the last
// argument 1 here refers to none. The write must throw an Error tagged LIBIN instead of producing
// a text record.
TEST(OasisOut, TextWithUnknownStringIsAnError) {
  Scratch s;
  s.lib->AddString("pin");
  try {
    s.Write([](OasisOut& o) { o.WriteText(1, 0, 0, 0, 1); });
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.Tag(), "LIBIN");
  }
}

// One placement case. ref is allocated by the libtest helpers and is owned by the test loop, which
// frees it after use.
struct PlacementCase {
  const char* what;
  SRef* ref;
  Bytes bytes;
};

TEST(OasisOut, EncodesPlacementsAndArrayRepetitions) {
  using libtest::Array;
  using libtest::Single;
  const PlacementCase cases[] = {
      {"code 7", Single(0, 0, 0, 7), {0x11, 0xC3, 0x00}},
      {"magnified, code 6", Single(0, 0, 0, 6, 2.0f), {0x12, 0xC5, 0x00, 0x00, 0x02}},
      {"magnified, code 1, moved", Single(1, 5, -3, 1, 0.5f), {0x12, 0xF6, 0x01, 0x02, 0x02, 0x00, 0x5A, 0x0A, 0x07}},
      {"matrix, code 1",
       Array(0, 0, 0, 3, 2, 150, 170, 1),
       {0x11, 0xCA, 0x00, 0x01, 0x00, 0x01, 0x96, 0x01, 0xAA, 0x01}},
      {"column", Array(0, 0, 0, 1, 5, 0, 7), {0x11, 0xC8, 0x00, 0x03, 0x03, 0x07}},
      {"row, negative row pitch unused", Array(0, 0, 0, 4, 1, 10, -7), {0x11, 0xC8, 0x00, 0x02, 0x02, 0x0A}},
      {"negative column pitch",
       Array(0, 0, 0, 3, 2, -150, 170),
       {0x11, 0xC8, 0x00, 0x08, 0x01, 0x00, 0xE4, 0x12, 0xA2, 0x15}},
      {"negative row of one", Array(0, 0, 0, 4, 1, -10, 0), {0x11, 0xC8, 0x00, 0x09, 0x02, 0xA4, 0x01}},
      {"negative, code 3",
       Array(0, 0, 0, 2, 3, -20, 30, 3),
       {0x11, 0xCE, 0x00, 0x08, 0x01, 0x00, 0xC4, 0x02, 0xE2, 0x03}},
  };
  for (const PlacementCase& c : cases) {
    Scratch s;
    // Takes ownership of the helper's SRef so it is freed when each iteration ends, including when
    // an expectation fails.
    std::unique_ptr<SRef> owned(c.ref);
    Bytes bytes = s.Write([&](OasisOut& o) {
      // Arrays go through WriteArrayPlacement after a static_cast, which is valid only because
      // IsArray reports the object as an ARef. Single placements go through WritePlacement.
      if (c.ref->IsArray()) {
        o.WriteArrayPlacement(static_cast<const ARef&>(*c.ref));
      } else {
        o.WritePlacement(*c.ref);
      }
    });
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

// The leaf is a 10 by 10 box, and top holds a row of 10 leaf elements at pitch 100, at x = 0, 100,
// …, 900.
TEST(OasisOut, TrimsArraysToTheWindow) {
  Scratch s;
  Library& lib = *s.lib;
  uint32_t leaf = lib.CreateCell("leaf");
  uint32_t top = lib.CreateCell("top");
  lib.cells[leaf]->AddBox(Box(0, 0, 10, 10), MakeLayerKey(1, 0));
  ChangeBits(*lib.cells[leaf]) |= kCellModified;
  libtest::Place(lib, top, libtest::Array(leaf, 0, 0, 10, 1, 100, 0));
  Cell& cell = *lib.cells[top];
  // The window 300..520 in x reaches the elements covering 300..310, 400..410 and 500..510. The
  // element at 200..210 falls short and the one at 600 lies beyond, so only those three elements
  // are kept.
  EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteCellWindow(cell, Box(300, -5, 520, 15), {}, nullptr); }),
            Bytes({0x11, 0xE8, 0x00, 0xD8, 0x04, 0x02, 0x01, 0x64}));
  // The window 405..415 reaches only the element at 400..410, so a single element remains.
  EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteCellWindow(cell, Box(405, -5, 415, 15), {}, nullptr); }),
            Bytes({0x11, 0xE0, 0x00, 0xA0, 0x06}));
  // A placement of a cell that is not written is left out.
  EXPECT_EQ(s.Write([&](OasisOut& o) {
    o.referenceNumbers = {-1, 0};
    o.WriteCellWindow(cell, Box(405, -5, 415, 15), {}, nullptr);
  }),
            Bytes());
  // A shape that the window reaches is written whole; one beyond it not at all.
  Cell& shapes = *lib.cells[lib.CreateCell("shapes")];
  shapes.AddBox(Box(510, 0, 530, 10), MakeLayerKey(1, 0));
  shapes.AddBox(Box(2000, 0, 2010, 10), MakeLayerKey(1, 0));
  // The box at 510..530 overlaps the window's right edge at 520 and is written with its full
  // width. The box at 2000 lies outside and produces no bytes.
  EXPECT_EQ(s.Write([&](OasisOut& o) { o.WriteCellWindow(shapes, Box(300, -5, 520, 15), {}, nullptr); }),
            Bytes({0x14, 0x73, 0x01, 0x00, 0x14, 0x0A, 0xFC, 0x07}));
}

// The sample library and, in a further cell, every record kind, arrays with negative pitches
// in odd and even codes, and coordinates down to low and up to INT32_MAX; saved so that the
// writer streams from the cell data files.
void BuildRoundTripLibrary(const std::string& dir, int32_t low = INT32_MIN) {
  // The library is built in its own scope and saved at the end. ExportLibrary then opens a
  // separate Library on the same directory, which reads the saved cell data.
  std::filesystem::create_directories(dir);
  Library lib(dir, false);
  libtest::BuildSampleLibrary(lib);
  uint32_t shapes = lib.CreateCell("shapes");
  // The cell void is created and never filled. The tests check that it is absent after a round
  // trip and remove it from the source dump before comparing.
  lib.CreateCell("void");
  Cell& cell = *lib.cells[shapes];
  LayerKey key = MakeLayerKey(7, 1);
  const ringtest::Ring rings[] = {
      {{0, 0}, {10, 0}, {0, 10}},
      {{0, 0}, {10, 0}, {10, 10}},
      {{0, 0}, {20, 0}, {10, 10}},
      {{0, 0}, {10, 10}, {0, 10}},
      {{0, 0}, {10, 10}, {0, 20}},
      {{0, 10}, {10, 0}, {20, 10}},
      {{0, 10}, {10, 0}, {10, 10}},
      {{0, 10}, {10, 0}, {10, 20}},
      {{0, 0}, {30, 0}, {20, 10}, {0, 10}},
      {{0, 0}, {30, 0}, {30, 10}, {10, 10}},
      {{0, 0}, {30, 0}, {20, 10}, {10, 10}},
      {{0, 10}, {10, 0}, {20, 0}, {30, 10}},
      {{0, 0}, {10, 0}, {10, 30}, {0, 20}},
      {{0, 10}, {10, 0}, {10, 30}, {0, 30}},
      {{0, 0}, {100, 0}, {100, 50}, {20, 50}},
      {{0, 0}, {10, 5}, {10, 25}, {0, 30}},
      {{0, 0}, {17, 3}, {5, 11}},
  };
  // The 17 rings are spread 200 units apart in x, from x = 0 to x = 3200. Each gets two more
  // positions, 1000 and 2000 above, the second also 7 to the left, so every group is written with
  // repeated positions.
  int32_t x = 0;
  for (const ringtest::Ring& ring : rings) {
    ringtest::Ring moved;
    for (const Point& p : ring) moved.emplace_back(p.x + x, p.y);
    Stored(cell, key, moved, {{0, 1000}, {-7, 2000}});
    x += 200;
  }
  // These three shapes sit at the extremes of the coordinate range. One is at the low y and x =
  // INT32_MAX, one is a square whose top-right corner is (INT32_MAX, INT32_MAX), and one is an L
  // shape whose lower-left corner is (low, low).
  Stored(cell, key, {{INT32_MAX - 10, low}, {INT32_MAX, low}, {INT32_MAX, low + 5}});
  Stored(cell, key,
         {{INT32_MAX - 100, INT32_MAX - 100},
          {INT32_MAX, INT32_MAX - 100},
          {INT32_MAX, INT32_MAX},
          {INT32_MAX - 100, INT32_MAX}});
  Stored(
      cell, key,
      {{low, low}, {low + 50, low}, {low + 50, low + 20}, {low + 20, low + 20}, {low + 20, low + 70}, {low, low + 70}});
  libtest::IndexShapes(cell);
  ChangeBits(cell) |= kCellModified;
  uint32_t top = uint32_t(lib.FindIndex("top"));
  // Codes 0 to 7 give 16 placements in top. Each code gets a 3 by 2 array with both pitches
  // negative and a 4 by 1 array, all 1000 units apart in y.
  for (uint8_t code = 0; code < 8; ++code) {
    libtest::Place(lib, top, libtest::Array(shapes, 5000, 1000 * code, 3, 2, -400, -3000, code));
    // Only the pitch along the elements is set: OASIS keeps no pitch that no element uses.
    bool odd = code & 1;
    libtest::Place(lib, top, libtest::Array(shapes, -5000, 1000 * code, 4, 1, odd ? 0 : -400, odd ? -300 : 0, code));
  }
  lib.Save();
}

// dump with the vertices of every shape listed from the lowest-left one: the import stores
// each ring from there, the sample library not always.
std::string SameStarts(const std::string& dump) {
  // Only lines that start with "  shape" and contain a colon are changed. Their x,y pairs are
  // rotated so the smallest pair, compared by x and then y, comes first, while the order around
  // the ring is kept. For example, ": 10,0 0,0 5,5" becomes ": 0,0 5,5 10,0". Every other line is
  // copied as it is.
  std::istringstream in(dump);
  std::string line, out;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (line.rfind("  shape", 0) == 0 && colon != std::string::npos) {
      std::istringstream points(line.substr(colon + 1));
      std::vector<std::pair<long long, long long>> ring;
      long long x, y;
      char comma;
      while (points >> x >> comma >> y) ring.emplace_back(x, y);
      std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
      line = line.substr(0, colon + 1);
      for (const auto& p : ring) line += " " + std::to_string(p.first) + "," + std::to_string(p.second);
    }
    out += line + "\n";
  }
  return out;
}

// The source dump less the cell "void", which holds nothing and is not written.
std::string WithoutVoidCell(std::string dump) {
  // Removes only the first occurrence, and leaves the dump unchanged if the cell is not in it.
  size_t at = dump.find("cell void\n");
  if (at != std::string::npos) dump.erase(at, std::strlen("cell void\n"));
  return dump;
}

// Opens the library in dir/src and writes it (top "": whole) to dir/out.oas.
void ExportLibrary(const libtest::TempDir& dir, const std::string& top = "") {
  // Writes to out.oas in the same temporary directory, where ImportOasis and the KLayout test
  // expect to find the file.
  Library lib(dir.File("src"), false);
  lib.Open();
  OasisOut out;
  out.OpenForWrite(dir.File("out.oas"), lib);
  if (top.empty()) {
    out.WriteLibrary();
  } else {
    out.WriteCellTree(uint32_t(lib.FindIndex(top)));
  }
}

// Returns the dump of the library that was read from the file.
std::string ImportOasis(const std::string& file, const std::string& libDir) {
  std::filesystem::create_directories(libDir);
  {
    // Scoped so that the Library object is destroyed before DumpLibrary reads the same directory.
    Library lib(libDir, false);
    OasisIn().ReadLibrary(file, lib);
  }
  return gdstest::DumpLibrary(libDir);
}

TEST(OasisOut, LibraryRoundTripGivesTheSameLibrary) {
  libtest::TempDir dir;
  BuildRoundTripLibrary(dir.File("src"));
  // Standard output is captured around the export and import, and the captured text is discarded.
  testing::internal::CaptureStdout();
  ExportLibrary(dir);
  std::string copy = ImportOasis(dir.File("out.oas"), dir.File("copy"));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(copy.find("cell void"), std::string::npos);
  // Both dumps are normalised by SameStarts, so a shape whose vertices start at a different vertex
  // still compares equal. The source's void cell is removed because it is not written.
  EXPECT_EQ(SameStarts(copy), SameStarts(WithoutVoidCell(gdstest::DumpLibrary(dir.File("src")))));
}

// Exporting the tree under "mid" must keep mid and label. It must drop top and shapes, which lie
// outside that tree.
TEST(OasisOut, CellTreeHoldsOnlyTheCellsBelow) {
  libtest::TempDir dir;
  BuildRoundTripLibrary(dir.File("src"));
  testing::internal::CaptureStdout();
  ExportLibrary(dir, "mid");
  std::string copy = ImportOasis(dir.File("out.oas"), dir.File("copy"));
  testing::internal::GetCapturedStdout();
  EXPECT_NE(copy.find("cell mid\n"), std::string::npos);
  EXPECT_NE(copy.find("cell label\n"), std::string::npos);
  EXPECT_EQ(copy.find("cell top\n"), std::string::npos);
  EXPECT_EQ(copy.find("cell shapes\n"), std::string::npos);
}

TEST(OasisOut, FailedWriteIsAnError) {
  libtest::TempDir dir;
  BuildRoundTripLibrary(dir.File("src"));
  Library lib(dir.File("src"), false);
  lib.Open();
  OasisOut out;
  out.OpenForWrite(dir.File("out.oas"), lib);
  // Disk failure injection is set back to 0 on both paths before any assertion or FAIL, because
  // FAIL returns and the setting would otherwise carry into later tests.
  FailDiskOperationAt(1);
  try {
    out.WriteLibrary();
    FailDiskOperationAt(0);
    FAIL() << "no error";
  } catch (const Error& e) {
    FailDiskOperationAt(0);
    EXPECT_STREQ(e.Tag(), "OASISOUT");
  }
}

// The library's dump with every array placement expanded into its elements, so that two
// encodings of the same array compare equal.
std::string ExpandedDump(const std::string& libDir) {
  // First copies every dump line except those beginning with "  ref", then appends one line for
  // each placed element. This way, different encodings of the same array give the same text.
  std::string dump = gdstest::DumpLibrary(libDir);
  std::string out;
  for (size_t at = 0; at < dump.size();) {
    size_t end = dump.find('\n', at);
    std::string line = dump.substr(at, end - at);
    if (line.rfind("  ref", 0) != 0) out += line + "\n";
    at = end + 1;
  }
  Library lib(libDir, false);
  lib.Open();
  std::map<std::string, std::vector<std::string>> elements;
  // Empty cell slots are skipped. Each cell is loaded so its placements can be listed.
  for (auto& slot : lib.cells) {
    if (!slot) continue;
    lib.LoadCell(*slot, true);
    for (const SRef* ref : gdstest::Placements(*slot)) {
      const ARef* array = ref->IsArray() ? static_cast<const ARef*>(ref) : nullptr;
      // A single placement counts as one column and one row. An array gives columns × rows lines,
      // so a 3 by 2 array contributes 6, each using the transform from ElementTrans.
      for (int32_t c = 0; c < (array ? array->columns : 1); ++c) {
        for (int32_t r = 0; r < (array ? array->rows : 1); ++r) {
          Trans t = *ref;
          if (array) array->ElementTrans(c, r, t);
          elements[slot->Name()].push_back(std::string(lib.cells[ref->CellId()]->Name()) + " " + std::to_string(t.x) +
                                           "," + std::to_string(t.y) + " " + std::to_string(t.orientation) + " " +
                                           std::to_string(t.magnification));
        }
      }
    }
  }
  // std::map orders the cells by name, and sorting each cell's lines makes the result independent
  // of the order of placements in the file.
  for (auto& cell : elements) {
    std::sort(cell.second.begin(), cell.second.end());
    for (const std::string& e : cell.second) out += "element in " + cell.first + ": " + e + "\n";
  }
  return out;
}

TEST(OasisOut, KLayoutReadsTheSameLayout) {
  const char* folder = "/usr/lib/klayout";
  std::string converter = std::string(folder) + "/strm2gds";
  // The test is skipped rather than failed when the converter is not installed at that path.
  if (!std::filesystem::exists(converter)) GTEST_SKIP() << "KLayout's strm2gds is not installed";
  libtest::TempDir dir;
  // KLayout's reader refuses the signed-integer of -2^31 (its magnitude field overflows 32
  // bits), though OASIS integers are unbounded: stay one unit above.
  BuildRoundTripLibrary(dir.File("src"), INT32_MIN + 1);
  testing::internal::CaptureStdout();
  ExportLibrary(dir);
  testing::internal::GetCapturedStdout();
  // The converter's output and errors go into klayout.log, which is shown only when the command
  // returns a nonzero status.
  std::string command = "LD_LIBRARY_PATH=" + std::string(folder) + " " + converter + " " + dir.File("out.oas") + " " +
                        dir.File("out.gds") + " > " + dir.File("klayout.log") + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    Bytes log = libtest::ReadBytes(dir.File("klayout.log"));
    FAIL() << "strm2gds failed: " << std::string(log.begin(), log.end());
  }
  std::filesystem::create_directories(dir.File("copy"));
  testing::internal::CaptureStdout();
  {
    // GDS read back from the converter is imported in its own scope, so the Library is destroyed
    // before ExpandedDump opens the copy.
    GdsIn in(dir.File("out.gds").c_str(), false);
    Library lib(dir.File("copy"), false);
    in.ReadLibrary(lib);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(SameStarts(ExpandedDump(dir.File("copy"))), SameStarts(WithoutVoidCell(ExpandedDump(dir.File("src")))));
}

}  // namespace

namespace {

// Checks all 24 ctrapezoid types, 0 to 23, with 20 random sizes each. The seed 7 makes every run
// use the same sizes.
TEST(OasisOut, WritesEveryCTrapezoidTypeOfTheReaderAsCTrapezoid) {
  std::mt19937 random(7);
  for (int type = 0; type < 24; ++type) {
    for (int trial = 0; trial < 20; ++trial) {
      // Sizes that leave every corner distinct: the long side more than twice the short one.
      int64_t small = 1 + int64_t(random() % 1000), large = 2 * small + 1 + int64_t(random() % 1000);
      // Types 8 to 15 get the long side as the height rather than the width. For example, small =
      // 3 and large = 10 gives width 3 and height 10 for those types, and width 10 and height 3
      // for the others.
      bool vertical = type >= 8 && type < 16;
      OasisDelta corners[4];
      int n = CTrapezoidCorners(uint64_t(type), vertical ? small : large, vertical ? large : small, corners);
      ringtest::Ring ring;
      // Shifts every corner by (-500, +300), so the shape is also checked away from the origin.
      for (int i = 0; i < n; ++i) ring.emplace_back(int32_t(corners[i].x) - 500, int32_t(corners[i].y) + 300);
      Scratch s;
      Cell cell;
      const ShapeGroup* group = Stored(cell, MakeLayerKey(1, 0), ring);
      Bytes bytes = s.Write([&](OasisOut& o) { o.WriteShapeGroup(*group, 1, 0, false); });
      // At least five bytes are required before bytes[4] is read. That byte must equal the type
      // the corners were generated from, and the first byte must be the ctrapezoid record byte.
      ASSERT_GE(bytes.size(), 5u);
      EXPECT_EQ(bytes[0], 0x1A) << "type " << type;
      EXPECT_EQ(bytes[4], type) << "type " << type << " w,h " << small << "," << large;
    }
  }
}

}  // namespace
