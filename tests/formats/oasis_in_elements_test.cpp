/*
 * Tests how the OASIS reader turns element records into library shapes, texts and placements:
 * trapezoids and compact trapezoids, circles, placement orientations and magnification,
 * repetitions kept as arrays or expanded, the file-wide allowance for repeated positions, and
 * shapes outside the 32-bit range. Most tests pass a body to ReadCell, which writes it into cell A
 * next to a cell B that holds one rectangle. ReadCell then reads the bytes through ReadFile, and
 * the test checks the shapes, placements, captured log or reader statistics. PlacedPositions
 * flattens A's placements so that arrays and expanded placements compare alike. ReadErrorWith
 * returns the message of a failed read.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/formats/oasis_in_test_util.h"

using oasistest::Begin;
using oasistest::End;
using oasistest::ReadFile;

namespace {

using Points = std::vector<Point>;
using PositionSet = std::set<std::pair<int64_t, int64_t>>;

// Orders points by x, then y. The expected vertex lists below are put in this order before being
// compared with the shapes read back.
Points Sorted(Points p) {
  std::sort(p.begin(), p.end(), [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  return p;
}

// One cell "A" holding what body writes.
ReadFile ReadCell(const std::function<void(OasisBuilder&)>& body) {
  OasisBuilder b = Begin();
  // Both names come from implicit-number CELLNAME records, so A is reference number 0 and B is 1.
  // Placements below refer to B by the number 1.
  b.Unsigned(3).String("A").Unsigned(3).String("B");
  // B needs a shape: placements of an empty cell are dropped.
  b.Unsigned(13).Unsigned(1);
  // Info byte 0x7B gives W, H, X, Y, datatype and layer explicitly: a 1 by 1 rectangle at the
  // origin on layer 9, datatype 0.
  b.Unsigned(20).Raw({0x7B}).Unsigned(9).Unsigned(0).Unsigned(1).Unsigned(1).Signed(0).Signed(0);
  // Switches to cell A by reference number, so everything body writes lands in A.
  b.Unsigned(13).Unsigned(0);
  body(b);
  End(b);
  return ReadFile(b.bytes());
}

// Every position that the placements of A give B, arrays expanded.
PositionSet PlacedPositions(ReadFile& file, size_t* records = nullptr) {
  PositionSet out;
  auto refs = file.Placements("A");
  // Counts placement records before any expansion, which lets a test tell one array from several
  // single placements.
  if (records) *records = refs.size();
  for (const SRef* ref : refs) {
    if (!ref->IsArray()) {
      out.insert({ref->x, ref->y});
      continue;
    }
    // IsArray marks an ARef, which this cast relies on.
    const ARef& a = *static_cast<const ARef*>(ref);
    for (int32_t c = 0; c < a.columns; ++c) {
      for (int32_t r = 0; r < a.rows; ++r) {
        Trans t;
        // Each array element's translation is collected; the set merges duplicate positions.
        a.ElementTrans(c, r, t);
        out.insert({t.x, t.y});
      }
    }
  }
  return out;
}

}  // namespace

TEST(OasisInElements, TrapezoidsInBothOrientations) {
  struct Case {
    uint64_t id;
    bool vertical;
    int64_t w, h, a, b;
    Points expected;
  };
  // Record 24 carries only a (b is 0), 25 only b, and 23 both. For example, case two (23,
  // horizontal, a = -20, b = 30) gives a bottom edge from 20 to 70 under a full top edge from 0 to
  // 100.
  const Case cases[] = {
      {24, false, 100, 50, 20, 0, {{0, 0}, {100, 0}, {100, 50}, {20, 50}}},
      {23, false, 100, 50, -20, 30, {{20, 0}, {70, 0}, {100, 50}, {0, 50}}},
      {25, false, 100, 50, 0, -30, {{0, 0}, {100, 0}, {70, 50}, {0, 50}}},
      {24, true, 50, 100, 20, 0, {{0, 20}, {50, 0}, {50, 100}, {0, 100}}},
      {23, true, 50, 100, -20, 30, {{0, 0}, {50, 20}, {50, 70}, {0, 100}}},
      {25, true, 50, 100, 0, -30, {{0, 0}, {50, 0}, {50, 100}, {0, 70}}},
  };
  for (const Case& c : cases) {
    ReadFile file = ReadCell([&](OasisBuilder& b) {
      // 0x80 is the vertical-orientation bit; the rest of the byte gives W, H, X, Y, datatype and
      // layer.
      b.Unsigned(c.id).Raw({uint8_t(c.vertical ? 0xFB : 0x7B)}).Unsigned(1).Unsigned(0).Unsigned(c.w).Unsigned(c.h);
      if (c.id != 25) b.Signed(c.a);
      if (c.id != 24) b.Signed(c.b);
      b.Signed(1000).Signed(2000);
    });
    auto shapes = file.Shapes("A");
    ASSERT_EQ(shapes.size(), 1u);
    Points expected;
    // The record places the trapezoid at (1000, 2000), so the expected vertices are shifted by
    // that much.
    for (const Point& p : c.expected) expected.emplace_back(p.x + 1000, p.y + 2000);
    EXPECT_EQ(shapes[0], Sorted(expected)) << c.id << (c.vertical ? " vertical" : " horizontal");
  }
}

TEST(OasisInElements, CTrapezoidsFromTheirSizes) {
  struct Case {
    uint64_t type;
    uint8_t sizes;  // W 0x40, H 0x20
    int64_t w, h;
    Points expected;
  };
  // Each case gives only the sizes its type needs. For type 16 a width of 40 alone yields a
  // triangle with 40-long legs, and for type 20 a height of 10 alone yields a base of 20.
  const Case cases[] = {
      {0, 0x60, 100, 30, {{0, 0}, {100, 0}, {70, 30}, {0, 30}}},
      {7, 0x60, 100, 30, {{30, 0}, {100, 0}, {70, 30}, {0, 30}}},
      {13, 0x60, 30, 100, {{0, 30}, {30, 0}, {30, 100}, {0, 70}}},
      {16, 0x40, 40, 0, {{0, 0}, {40, 0}, {0, 40}}},
      {20, 0x20, 0, 10, {{0, 0}, {20, 0}, {10, 10}}},
      {22, 0x40, 10, 0, {{0, 0}, {10, 10}, {0, 20}}},
      {24, 0x60, 100, 30, {{0, 0}, {100, 0}, {100, 30}, {0, 30}}},
      {25, 0x40, 40, 0, {{0, 0}, {40, 0}, {40, 40}, {0, 40}}},
  };
  for (const Case& c : cases) {
    ReadFile file = ReadCell([&](OasisBuilder& b) {
      // The info byte sets T, the chosen size bits, datatype and layer. With no X or Y the
      // position is modal, and the expected vertices take it as the origin.
      b.Unsigned(26).Raw({uint8_t(0x80 | c.sizes | 0x03)}).Unsigned(1).Unsigned(0).Unsigned(c.type);
      if (c.sizes & 0x40) b.Unsigned(c.w);
      if (c.sizes & 0x20) b.Unsigned(c.h);
    });
    auto shapes = file.Shapes("A");
    ASSERT_EQ(shapes.size(), 1u) << c.type;
    EXPECT_EQ(shapes[0], Sorted(c.expected)) << c.type;
  }
}

// A CTRAPEZOID that derives one size from the other leaves that size modal: a RECTANGLE after
// it that takes both sizes from the modal variables gets the derived one, not the stale size
// of the rectangle before.
TEST(OasisInElements, CTrapezoidLeavesItsDerivedSizeModal) {
  struct Case {
    uint64_t type;
    uint8_t sizes;  // W 0x40, H 0x20
    int64_t given, w, h;
  };
  const Case cases[] = {
      {16, 0x40, 40, 40, 40},    {17, 0x40, 40, 40, 40}, {18, 0x40, 40, 40, 40}, {19, 0x40, 40, 40, 40},
      {20, 0x20, 100, 200, 100}, {21, 0x20, 30, 60, 30}, {22, 0x40, 10, 10, 20}, {23, 0x40, 10, 10, 20},
      {25, 0x40, 40, 40, 40},    {24, 0x40, 40, 40, 50},
  };
  for (const Case& c : cases) {
    ReadFile file = ReadCell([&](OasisBuilder& b) {
      // Sets the modal width to 300, the height to 50, and the layer and datatype to 1 and 0.
      b.Unsigned(20).Raw({0x7B}).Unsigned(1).Unsigned(0).Unsigned(300).Unsigned(50).Signed(0).Signed(-1000);
      // The CTRAPEZOID gives only its type, one size and its position; layer and datatype stay
      // modal from the rectangle.
      b.Unsigned(26).Raw({uint8_t(0x80 | c.sizes | 0x18)}).Unsigned(c.type).Unsigned(c.given).Signed(0).Signed(0);
      // Info byte 0x18 gives only X and Y, so width and height come from the modal variables. For
      // type 20 the given height of 100 derives a width of 200, so this rectangle is 200 by 100.
      // For type 24 only the width changes, and the height keeps the 50 of the first rectangle.
      b.Unsigned(20).Raw({0x18}).Signed(0).Signed(1000);
    });
    bool found = false;
    for (const Points& shape : file.Shapes("A")) {
      // Only the last rectangle sits at y 1000; the other two start at y -1000 and y 0.
      if (shape.front().y != 1000) continue;
      found = true;
      EXPECT_EQ(
          shape,
          Sorted({{0, 1000}, {int32_t(c.w), 1000}, {int32_t(c.w), int32_t(1000 + c.h)}, {0, int32_t(1000 + c.h)}}))
          << c.type;
    }
    EXPECT_TRUE(found) << c.type;
  }
}

// A circle of radius 0 is a point: skipped with a warning, like any shape that collapses.
TEST(OasisInElements, ZeroRadiusCircleIsSkippedWithAWarning) {
  testing::internal::CaptureStdout();
  ReadFile file = ReadCell([](OasisBuilder& b) {
    // Info byte 0x3B gives the radius, X, Y, datatype and layer: radius 0 at (500, 500) on layer
    // 3.
    b.Unsigned(27).Raw({0x3B}).Unsigned(3).Unsigned(0).Unsigned(0).Signed(500).Signed(500);
    // The modal radius 0 again, in a repetition of three.
    b.Unsigned(27).Raw({0x1C}).Signed(700).Signed(500).Repetition(2, {1, 10});
    // Only the radius is given, so position, layer and datatype are modal and no repetition is
    // reused.
    b.Unsigned(27).Raw({0x20}).Unsigned(40);
  });
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Warning: point/line circle at (500, 500)nm on layer (3 0) & cell A, skip\n"), std::string::npos);
  EXPECT_NE(log.find("Warning: point/line circle at (700, 500)nm on layer (3 0) & cell A, skip\n"), std::string::npos);
  auto shapes = file.Shapes("A");
  ASSERT_EQ(shapes.size(), 1u) << "only the circle of radius 40";
  // The one surviving circle is stored as a 32-vertex polygon.
  EXPECT_EQ(shapes[0].size(), 32u);
  EXPECT_EQ(file.reader.statistics().circles, 1);
}

TEST(OasisInElements, PlacementOrientationsAndMagnification) {
  // PLACEMENT 17: AA and F.
  const uint8_t codes17[2][4] = {{0, 1, 2, 3}, {6, 7, 4, 5}};
  for (int flip = 0; flip < 2; ++flip) {
    for (int aa = 0; aa < 4; ++aa) {
      ReadFile file = ReadCell([&](OasisBuilder& b) {
        // 0xF0 sets C, N, X and Y, so the cell is given by reference number (1, which is B) and
        // sits at (-5, 7).
        b.Unsigned(17).Raw({uint8_t(0xF0 | (aa << 1) | flip)}).Unsigned(1).Signed(-5).Signed(7);
      });
      auto refs = file.Placements("A");
      ASSERT_EQ(refs.size(), 1u);
      EXPECT_EQ(refs[0]->orientation, codes17[flip][aa]);
      EXPECT_EQ(Point(refs[0]->x, refs[0]->y), Point(-5, 7));
    }
  }
  // PLACEMENT 18: real angles snap; the magnification is kept unless it is 1.
  struct Case {
    double angle;
    bool flip;
    double magnification;
    uint8_t code;
    float kept;
  } cases[] = {{90, false, 2.5, 1, 2.5f}, {30, false, 1.0, 0, 1.0f},      {180, true, 0.5, 4, 0.5f},
               {-90, false, 1, 3, 1.0f},  {270, true, 1 + 1e-9, 5, 1.0f}, {134.4, false, 3, 1, 3.0f},
               {-45.6, true, 1, 5, 1.0f}};
  for (const Case& c : cases) {
    ReadFile file = ReadCell([&](OasisBuilder& b) {
      // 0xF6 adds the magnification and angle fields to C, N, X and Y; bit 0x01 is the flip.
      b.Unsigned(18).Raw({uint8_t(0xF6 | (c.flip ? 1 : 0))}).Unsigned(1);
      b.Float64(c.magnification).Float64(c.angle).Signed(0).Signed(0);
    });
    auto refs = file.Placements("A");
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->orientation, c.code) << c.angle;
    // The magnification is compared as a float, so 1 + 1e-9 reads back as 1.
    EXPECT_EQ(refs[0]->magnification, c.kept) << c.angle;
  }
}

TEST(OasisInElements, AxisParallelRepetitionsBecomeArraysInEveryOrientation) {
  struct Rep {
    int type;
    uint64_t n, m;
    std::pair<int64_t, int64_t> d1, d2;
  };
  const Rep reps[] = {
      {8, 3, 2, {-10, 0}, {0, -7}}, {8, 4, 3, {0, 5}, {-4, 0}}, {9, 4, 1, {0, -6}, {}},
      {9, 5, 1, {-6, 0}, {}},       {1, 3, 2, {10, 0}, {0, 7}},
  };
  for (const Rep& rep : reps) {
    for (int code = 0; code < 8; ++code) {
      int flip = code >= 4 ? 1 : 0;
      // Inverts the codes17 table, so code 4 is written as flip with AA 2.
      int aa = flip ? (code + 2) % 4 : code;
      ReadFile file = ReadCell([&](OasisBuilder& b) {
        b.Unsigned(17).Raw({uint8_t(0xF8 | (aa << 1) | flip)}).Unsigned(1).Signed(100).Signed(200);
        b.Unsigned(rep.type);
        if (rep.type == 1) {
          // Type 1 stores both counts minus 2 and unsigned pitches, which is why its deltas are
          // positive.
          b.Unsigned(rep.n - 2).Unsigned(rep.m - 2).Unsigned(uint64_t(rep.d1.first)).Unsigned(uint64_t(rep.d2.second));
        } else if (rep.type == 8) {
          b.Unsigned(rep.n - 2)
              .Unsigned(rep.m - 2)
              .GDelta(rep.d1.first, rep.d1.second)
              .GDelta(rep.d2.first, rep.d2.second);
        } else {
          b.Unsigned(rep.n - 2).GDelta(rep.d1.first, rep.d1.second);
        }
      });
      PositionSet expected;
      for (uint64_t i = 0; i < rep.n; ++i) {
        for (uint64_t j = 0; j < rep.m; ++j) {
          // For the first repetition (8, 3 by 2, deltas (-10, 0) and (0, -7)), x runs 100, 90, 80
          // and y runs 200, 193.
          expected.insert({100 + int64_t(i) * rep.d1.first + int64_t(j) * rep.d2.first,
                           200 + int64_t(i) * rep.d1.second + int64_t(j) * rep.d2.second});
        }
      }
      size_t records = 0;
      EXPECT_EQ(PlacedPositions(file, &records), expected) << rep.type << " code " << code;
      ASSERT_EQ(records, 1u);
      EXPECT_TRUE(file.Placements("A")[0]->IsArray());
      EXPECT_EQ(file.Placements("A")[0]->orientation, code);
    }
  }
}

TEST(OasisInElements, LargeArraysSplitAndOtherRepetitionsExpand) {
  ReadFile row = ReadCell([](OasisBuilder& b) {
    // 0xFA sets C, N, X, Y, the repetition and AA 1. The repetition is a row of 40,000 positions,
    // 3 apart.
    b.Unsigned(17).Raw({0xFA}).Unsigned(1).Signed(0).Signed(0).Repetition(2, {40000 - 2, 3});
  });
  size_t records = 0;
  PositionSet positions = PlacedPositions(row, &records);
  // The row is read back as two placement records.
  EXPECT_EQ(records, 2u);
  ASSERT_EQ(positions.size(), 40000u);
  EXPECT_EQ(*positions.rbegin(), std::make_pair(int64_t(39999 * 3), int64_t(0)));

  // A diagonal row is no array: one placement per position.
  ReadFile diagonal = ReadCell([](OasisBuilder& b) {
    // Type 9 with count 1 is three positions along the diagonal step (5, 5).
    b.Unsigned(17).Raw({0xF8}).Unsigned(1).Signed(0).Signed(0).Unsigned(9).Unsigned(1).GDelta(5, 5);
  });
  EXPECT_EQ(PlacedPositions(diagonal, &records), (PositionSet{{0, 0}, {5, 5}, {10, 10}}));
  EXPECT_EQ(records, 3u);
}

TEST(OasisInElements, ShapeRepetitionsStoreEveryPosition) {
  ReadFile file = ReadCell([](OasisBuilder& b) {
    // A 10 x 20 rectangle in a 3 x 2 matrix of pitch 100, 50.
    b.Unsigned(20).Raw({0x7F}).Unsigned(1).Unsigned(0).Unsigned(10).Unsigned(20).Signed(5).Signed(5);
    // Type 1 with counts 1 and 0 is 3 columns and 2 rows.
    b.Repetition(1, {1, 0, 100, 50});
    // The same repetition reused by a text.
    b.Unsigned(19).Raw({0x5F}).String("t").Unsigned(2).Unsigned(3).Signed(0).Signed(0).Unsigned(0);
  });
  auto shapes = file.Shapes("A");
  EXPECT_EQ(shapes.size(), 6u);
  Cell& a = file.CellNamed("A");
  // The rectangles reach 5 + 200 + 10 = 215 in x and 5 + 50 + 20 = 75 in y, and the texts at (0,
  // 0) pull the box's lower corner to the origin.
  EXPECT_EQ(a.box, Box(0, 0, 215, 75));
  EXPECT_EQ(a.texts.Count(), 6u);
  EXPECT_EQ(file.reader.statistics().shapes, 7) << "six here and one in B";
}

// A rectangle in cell name with a countX x countY matrix repetition.
void RepeatedRectangleCell(OasisBuilder& b, const std::string& name, uint64_t countX, uint64_t countY) {
  // Record 14 opens a cell by name, so several calls append several cells.
  b.Unsigned(14).String(name);
  b.Unsigned(20).Raw({0x7F}).Unsigned(1).Unsigned(0).Unsigned(1).Unsigned(1).Signed(0).Signed(0);
  // Type 1 stores both counts minus 2, so countX by countY positions come out, pitch 2 both ways.
  b.Repetition(1, {countX - 2, countY - 2, 2, 2});
}

std::string ReadErrorWith(const OasisBuilder& b, const OasisInSettings& settings) {
  try {
    // Building ReadFile reads the whole file, so any read error is thrown here.
    ReadFile file(b.bytes(), settings);
  } catch (const Error& e) {
    return e.Message();
  }
  return "";
}

TEST(OasisInElements, RepetitionsShareOneAllowanceAcrossTheFile) {
  OasisInSettings settings;
  settings.maxRepeatedPositions = 99999;
  OasisBuilder one = Begin();
  RepeatedRectangleCell(one, "A", 1000, 100);
  End(one);
  // 1000 by 100 is 100,000 positions, one more than allowed.
  EXPECT_EQ(ReadErrorWith(one, settings),
            "Repetition too large (100000 positions): the repetitions of a file expand to at most 99999");

  // Three cells of 40,000 each: the third passes the file's allowance, though each cell is
  // within it.
  OasisBuilder three = Begin();
  // The running total is 40,000 after A and 80,000 after B, and C would bring it to 120,000.
  for (const char* name : {"A", "B", "C"}) RepeatedRectangleCell(three, name, 200, 200);
  End(three);
  EXPECT_EQ(ReadErrorWith(three, settings),
            "Repetition too large (40000 positions): the repetitions of a file expand to at most 99999");

  // Expanded placements and placement arrays draw on it too; plain elements never do.
  OasisBuilder mixed = Begin();
  mixed.Unsigned(14).String("B");
  mixed.Unsigned(20).Raw({0x7B}).Unsigned(1).Unsigned(0).Unsigned(1).Unsigned(1).Signed(0).Signed(0);
  mixed.Unsigned(14).String("A");
  mixed.Unsigned(20).Raw({0x7B}).Unsigned(1).Unsigned(0).Unsigned(1).Unsigned(1).Signed(0).Signed(0);
  // Four more plain rectangles, giving only X and Y, which draw nothing on the allowance.
  for (int i = 1; i < 5; ++i) mixed.Unsigned(20).Raw({0x18}).Signed(10 * i).Signed(0);
  // 0xB8 names B as a string; the diagonal row is expanded into three placements.
  mixed.Unsigned(17).Raw({0xB8}).String("B").Signed(0).Signed(0).Unsigned(9).Unsigned(1).GDelta(5, 5);
  // 0x08 reuses the modal cell and position with a row of two, 100 apart, which stays one array.
  mixed.Unsigned(17).Raw({0x08}).Repetition(2, {0, 100});
  End(mixed);
  settings.maxRepeatedPositions = 4;
  EXPECT_EQ(ReadErrorWith(mixed, settings), "") << "three placements and one array";
  settings.maxRepeatedPositions = 3;
  EXPECT_EQ(ReadErrorWith(mixed, settings),
            "Repetition too large (2 positions): the repetitions of a file expand to at most 3");
}

// The default allowance refuses a repetition of 199 million positions, alone or in each of
// three cells, before its positions are allocated.
TEST(OasisInElements, DefaultAllowanceRefusesHugeRepetitionsAtOnce) {
  for (int cells : {1, 3}) {
    OasisBuilder b = Begin();
    // 14107 squared is the 199,007,449 positions in the message, refused already in the first
    // cell.
    for (int i = 0; i < cells; ++i) RepeatedRectangleCell(b, "C" + std::to_string(i), 14107, 14107);
    End(b);
    EXPECT_EQ(ReadErrorWith(b, OasisInSettings()),
              "Repetition too large (199007449 positions): the repetitions of a file expand to at most 20000000");
  }
}

TEST(OasisInElements, PolygonsPathsAndCircles) {
  ReadFile file = ReadCell([](OasisBuilder& b) {
    // Type 0 list: the closing vertex is implied.
    b.Unsigned(21).Raw({0x3B}).Unsigned(1).Unsigned(0).ManhattanList(0, {30, 10, -10, 10}).Signed(0).Signed(0);
    // Half-width ends on both sides.
    b.Unsigned(22).Raw({0xFB}).Unsigned(2).Unsigned(0).Unsigned(5).Unsigned(10).GDeltaList(4, {{100, 0}});
    b.Signed(0).Signed(100);
    b.Unsigned(27).Raw({0x3B}).Unsigned(3).Unsigned(0).Unsigned(50).Signed(500).Signed(500);
  });
  auto shapes = file.Shapes("A");
  ASSERT_EQ(shapes.size(), 3u);
  // Sorting by vertex count orders the path (4), the polygon (6) and the circle (32).
  std::sort(shapes.begin(), shapes.end(), [](const Points& a, const Points& b) { return a.size() < b.size(); });
  EXPECT_EQ(shapes[0], (Points{{-5, 95}, {-5, 105}, {105, 95}, {105, 105}}));
  EXPECT_EQ(shapes[1], (Points{{0, 0}, {0, 20}, {20, 10}, {20, 20}, {30, 0}, {30, 10}}));
  EXPECT_EQ(shapes[2].size(), 32u);
}

TEST(OasisInElements, ShapesTheLibraryCannotHoldAreSkippedWithAWarning) {
  testing::internal::CaptureStdout();
  ReadFile file = ReadCell([](OasisBuilder& b) {
    // A box wider than 2^31 - 1 (wide_box_gds.py), a path whose outline leaves the range, an L
    // as wide as the box, and a box that fits.
    b.Unsigned(20).Raw({0x7B}).Unsigned(1).Unsigned(0).Unsigned(2148717567).Unsigned(106).Signed(-1234567).Signed(-7);
    // The half-width 100 with half-width ends takes the outline past 2147483500 + 200, beyond 2^31
    // - 1.
    b.Unsigned(22).Raw({0xFB}).Unsigned(2).Unsigned(0).Unsigned(100).Unsigned(10).GDeltaList(4, {{100, 0}});
    b.Signed(2147483500).Signed(0);
    b.Unsigned(21).Raw({0x3B}).Unsigned(3).Unsigned(0).ManhattanList(0, {2148717567, 50, -100, 50});
    b.Signed(-1234567).Signed(0);
    b.Unsigned(20).Raw({0x7B}).Unsigned(1).Unsigned(0).Unsigned(10).Unsigned(10).Signed(0).Signed(0);
  });
  const std::string log = testing::internal::GetCapturedStdout();
  // Only the 10 by 10 box survives.
  EXPECT_EQ(file.Shapes("A"), (std::vector<Points>{{{0, 0}, {0, 10}, {10, 0}, {10, 10}}}));
  for (const char* warning :
       {"Warning: box beyond the 32-bit coordinate range at (-1234567, -7)nm on layer (1 0) & cell A, skip\n",
        "Warning: path beyond the 32-bit coordinate range at (2147483500, 0)nm on layer (2 0) & cell A, skip\n",
        "Warning: polygon beyond the 32-bit coordinate range at (-1234567, 0)nm on layer (3 0) & cell A, skip\n",
        "  3 shapes beyond the coordinate range skipped\n"}) {
    EXPECT_NE(log.find(warning), std::string::npos) << warning << log;
  }
}
