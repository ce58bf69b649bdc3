/*
 * Checks the dialog parsers for path, circle and text values. It also checks the commands that
 * turn a drawn polyline into a path outline or a circle, and those that insert or replace texts.
 * DrawPolyline leaves an open ring in the edit state. CreatePath and CreateCircle read that ring,
 * ask the scripted prompts for values and replace the selection with a closed ring, while
 * InsertText and ReplaceText write into the library. Results are checked through the returned
 * redraw and status, the messages and captions asked, the library and cell bits, and a dump
 * compared after Save and reopening.
 */
#include "canvas/view/path_circle_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/canvas/view/edit_test_library.h"
#include "tests/db/change_bits.h"

namespace {

using edittest::EditLibrary;
using edittest::kVia;
using edittest::ScriptedEditPrompts;
using Messages = std::vector<std::string>;

// An open polyline as the drawing gesture leaves it: the first vertex without a predecessor,
// the last without a successor.
void DrawPolyline(EditState& edit, const std::vector<Point>& points) {
  // Drops any earlier selection so that the ring holds only these points; later checks count its
  // vertices.
  edit.Cancel();
  RingVertex* previous = nullptr;
  for (const Point& p : points) {
    RingVertex* v = edit.selectionRing.PushBack(p);
    // Linking with a null predecessor leaves the first vertex without one, and the last vertex is
    // never linked forward, so the ring stays open.
    Link(previous, v);
    previous = v;
  }
  edit.drawingPolygon = true;
}

TEST(DialogValues, EachFieldIsAWholeNumberCheckedInTheDialogsOrder) {
  struct PathCase {
    const char* field;
    double unitNm;
    int32_t halfWidth;  // -1: refused
  };
  // Field values are divided by unitNm: 25 at 0.25 gives 100, and −7 at 2.0 gives −3.5, which
  // becomes −3. An empty field, a fraction and a value beyond 32 bits are refused.
  for (const PathCase& c : {PathCase{"25", 0.25, 100}, PathCase{"-7", 2.0, -3}, PathCase{"", 1.0, -1},
                            PathCase{"2.5", 1.0, -1}, PathCase{"5000000000", 1.0, -1}}) {
    // halfWidth starts at 99 so that a refusal can be seen to leave it untouched.
    PathParameters values{99, 0, c.unitNm};
    std::string message;
    EXPECT_EQ(ParsePathValues(c.field, 1, values, message), c.halfWidth != -1) << c.field;
    EXPECT_EQ(values.halfWidth, c.halfWidth == -1 ? 99 : c.halfWidth) << c.field;
    EXPECT_EQ(message, c.halfWidth == -1 ? "Half width must be integer" : "") << c.field;
  }
  // The radius, the second field, is checked before the point count, the first, so four bad fields
  // report the radius. An empty count is refused while an empty radius is not, and 262144 points
  // is refused where 262143 passes.
  const std::pair<CircleFields, const char*> circleCases[] = {
      {{"x", "y", "z", "w"}, "Radius must be integer"},         {{"", "5", "z", "w"}, "No of points must be integer"},
      {{"262144", "", "", ""}, "No of points must be integer"}, {{"16", "", "1.5", "w"}, "Start index must be integer"},
      {{"16", "", "", "w"}, "End index must be integer"},
  };
  for (const auto& [fields, expected] : circleCases) {
    CircleParameters values;
    std::string message;
    EXPECT_FALSE(ParseCircleValues(fields, values, message));
    EXPECT_EQ(message, expected);
    // A refused parse leaves the default point count of 0.
    EXPECT_EQ(values.pointCount, 0);
  }
  // Empty inner radius, start and end keep their values; the radius is read in nanometres.
  CircleParameters circle{0, 2, 3, 7, 0.5};
  std::string message;
  // circle holds count 0, start 2, end 3 and inner radius 7 at unit 0.5. With the last three
  // fields empty they keep their values, 2 + 3 + 7 = 12.
  ASSERT_TRUE(ParseCircleValues({"262143", "", "", ""}, circle, message));
  EXPECT_EQ(circle.pointCount, 262143);
  EXPECT_EQ(circle.startIndex + circle.endIndex + circle.innerRadius, 12);
  // A negative count is accepted, and the radius 10 at unit 0.5 gives 20.
  ASSERT_TRUE(ParseCircleValues({"-4", "10", "0", "4"}, circle, message));
  EXPECT_EQ(circle.innerRadius, 20);

  TextParameters text;
  text.unitNm = 2.0;
  // An empty string is refused without a message, while a fractional coordinate is refused with
  // one.
  EXPECT_FALSE(ParseTextValues({"", "1", "2"}, text, message));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(ParseTextValues({"VDD", "12.5", "2"}, text, message));
  EXPECT_EQ(message, "Input must be integer");
  // −9 and 40 at unit 2.0 give −4.5, stored as −4, and 20.
  ASSERT_TRUE(ParseTextValues({"VDD", "-9", "40"}, text, message));
  EXPECT_EQ(std::make_pair(text.locX, text.locY), std::make_pair(-4, 20));
  // The opposite direction multiplies: −5 at 0.5 is −2.5 and prints as −2.
  EXPECT_EQ(NanometreField(-5, 0.5), "-2");
}

TEST(CreatePath, OutlinesAnOpenPolylineWithTheDialogsWidthAndKeepsIt) {
  EditLibrary t;
  ScriptedEditPrompts prompts;
  const PathMemory& memory = t.session.Paths();
  // The repeated and the collinear interior points go.
  DrawPolyline(t.edit, {{0, 0}, {50, 0}, {50, 0}, {100, 0}, {100, 100}});
  // The width is twice the half width 25. A second argument of 0 gives path type 2, and 1 gives
  // type 0.
  const PathShape path = PathFromPolyline(t.edit.selectionRing, 0, 25);
  EXPECT_EQ(path.points, (std::vector<Point>{{0, 0}, {100, 0}, {100, 100}}));
  EXPECT_EQ(std::make_pair(path.pathType, path.width), std::make_pair(int16_t(2), 50));
  EXPECT_EQ(PathFromPolyline(t.edit.selectionRing, 1, 25).pathType, 0);
  t.edit.editLayer = kVia;
  prompts.path = PathParameters{25, 0, 1.0};
  // The outline replaces the selection as a closed ring. Its box is the polyline's box widened by
  // the half width 25 on every side, so 0..100 becomes −25..125.
  EXPECT_TRUE(CreatePath(t.Target(prompts)).redraw);
  EXPECT_TRUE(t.edit.SelectionClosed());
  EXPECT_EQ(t.edit.editLayer, kVia);
  EXPECT_EQ(t.edit.selectionRing.GetBoundingBox(), Box(-25, -25, 125, 125));

  // The next command offers the kept half width; Cancel leaves the lines.
  DrawPolyline(t.edit, {{0, 0}, {10, 0}});
  // With no scripted answer the dialog is cancelled, and the half width offered is the 25 kept
  // from the last accepted path.
  prompts.path.reset();
  EXPECT_FALSE(CreatePath(t.Target(prompts)).redraw);
  EXPECT_EQ(prompts.pathOffered.halfWidth, 25);
  EXPECT_EQ(t.edit.selectionRing.VertexCount(), 2u);
  // Refused: a closed ring, a single point, a pick.
  t.Select({{0, 0}, {10, 0}, {10, 10}});
  // Each of the three refusals adds the same message and caption.
  CreatePath(t.Target(prompts));
  DrawPolyline(t.edit, {{0, 0}});
  CreatePath(t.Target(prompts));
  ASSERT_TRUE(t.Pick(Point(205, 205)));
  CreatePath(t.Target(prompts));
  EXPECT_EQ(prompts.asked, Messages(3, "Path lines must be drawn first"));
  EXPECT_EQ(prompts.captions, Messages(3, "Wrong Usage"));

  // Refused, keeping the lines and the kept width: a full width beyond 32 bits, and an outline
  // that would leave the range.
  const std::pair<std::vector<Point>, int32_t> beyond[] = {{{{0, 0}, {10, 0}}, 2147483647},
                                                           {{{2147483000, 0}, {2147483500, 0}}, 100}};
  // The first half width doubles past the 32-bit range, and the second polyline lies near the top
  // of that range. Both are refused with a message, and the kept half width stays at the last
  // accepted 25.
  for (const auto& [points, halfWidth] : beyond) {
    DrawPolyline(t.edit, points);
    prompts.path = PathParameters{halfWidth, 0, 1.0};
    EXPECT_FALSE(CreatePath(t.Target(prompts)).redraw);
    EXPECT_EQ(prompts.asked.back(), "Path outline would leave the 32-bit coordinate range");
    EXPECT_EQ(prompts.captions.back(), "Wrong Input");
    EXPECT_EQ(t.edit.selectionRing.VertexCount(), 2u);
    EXPECT_EQ(memory.halfWidth, 25);
  }
}

TEST(CreateCircle, BuildsCirclesArcsAndRingsAndRefusesIndexesOutsideTheTable) {
  EditLibrary t;
  ScriptedEditPrompts prompts;
  // The polyline runs from the centre 100,100 to a point on the circle, a radius of 100, so the 16
  // points fill the box 0,0 to 200,200.
  DrawPolyline(t.edit, {{100, 100}, {100, 200}});
  prompts.circle = CircleParameters{16, 0, 0, 0, 1.0};
  EXPECT_TRUE(CreateCircle(t.Target(prompts)).redraw);
  EXPECT_EQ(t.edit.selectionRing.VertexCount(), 16u);
  EXPECT_EQ(t.edit.selectionRing.GetBoundingBox(), Box(0, 0, 200, 200));
  EXPECT_TRUE(t.edit.SelectionClosed());
  DrawPolyline(t.edit, {{0, 0}, {30, 40}});
  // The radius line from 0,0 to 30,40 has length 50. With an inner radius of 20 the result carries
  // at least 12 vertices on each of the two circles.
  prompts.circle = CircleParameters{12, 0, 0, 20, 1.0};
  CreateCircle(t.Target(prompts));
  EXPECT_EQ(t.edit.selectionRing.GetBoundingBox(), Box(-50, -50, 50, 50));
  EXPECT_GE(t.edit.selectionRing.VertexCount(), 24u);
  EXPECT_TRUE(prompts.asked.empty());

  // Three points make no radius line; this refusal gives the first message below.
  DrawPolyline(t.edit, {{0, 0}, {10, 0}, {20, 0}});
  CreateCircle(t.Target(prompts));
  // 16 points: a start of 0 to 15 only, no negative end; a large end wraps.
  struct Case {
    int32_t start;
    int32_t end;
  };
  // Start 16, start −1 and end −1 are refused with the integer messages. End 40 is accepted, and
  // that last circle leaves a closed selection.
  for (const Case& c : {Case{16, 0}, Case{-1, 0}, Case{0, -1}, Case{15, 40}}) {
    DrawPolyline(t.edit, {{0, 0}, {0, 100}});
    prompts.circle = CircleParameters{16, c.start, c.end, 0, 1.0};
    CreateCircle(t.Target(prompts));
  }
  EXPECT_TRUE(t.edit.SelectionClosed());
  EXPECT_EQ(prompts.asked, (Messages{"Circle radius line must be drawn first", "Start index must be integer",
                                     "Start index must be integer", "End index must be integer"}));
}

TEST(TextCommands, InsertedTextsAreIndexedAndSavedAndReplacedTextsKeepTheirPlace) {
  EditLibrary t;
  ScriptedEditPrompts prompts;
  // With no layer row the insertion is refused by its status alone.
  EXPECT_EQ(InsertText(t.Target(prompts)).status, "Layer must be selected, cancel text insertion");
  prompts.text = TextParameters{500, 600, "pin", 1.0};
  // Row 1 is the via layer, where the text is then found in the index.
  EXPECT_TRUE(InsertText(t.Target(prompts, 1)).redraw);
  // "pin" is in the table already; the cell's box grew to take the text.
  EXPECT_EQ(t.lib.Flags(), kLibCellsChanged | kLibInfoDirty | kLibHierarchyDirty);
  EXPECT_EQ(t.Top().Flags() & kCellModified, kCellModified);
  EXPECT_EQ(t.Top().box, Box(0, 0, 500, 600));
  // A one-unit window around 500,600 finds the new text in the via index.
  EXPECT_NE(t.Top().layers.at(kVia).index.QueryFirst(Box(499, 599, 501, 601)), nullptr);
  // A new string is entered once.
  t.ClearFlags();
  prompts.text = TextParameters{1, 2, "new label", 1.0};
  InsertText(t.Target(prompts, 1));
  // A string not yet in the table sets the texts bit.
  EXPECT_EQ(t.lib.Flags(), kLibCellsChanged | kLibTextsDirty);
  t.ClearFlags();
  // The same string again adds no table entry: the table keeps two strings and only the cells bit
  // is set.
  InsertText(t.Target(prompts, 1));
  EXPECT_EQ(t.lib.Flags(), kLibCellsChanged);
  EXPECT_EQ(t.lib.strings.size(), 2u);

  t.Select({{0, 0}, {10, 0}, {10, 10}});
  // A selected ring is not a text, so ReplaceText refuses with the first message below.
  ReplaceText(t.Target(prompts));
  // The point 115,5 in the shown cell reaches the leaf's text at 15,5 through the placement at
  // 100,0.
  ASSERT_TRUE(t.Pick(Point(115, 5)));
  prompts.texts = {"", "VSS"};
  // The empty answer cancels without a redraw. The second answer, VSS, replaces the string while
  // the text keeps its position and the leaf is marked modified.
  EXPECT_FALSE(ReplaceText(t.Target(prompts)).redraw);
  EXPECT_TRUE(ReplaceText(t.Target(prompts)).redraw);
  EXPECT_EQ(prompts.asked, (Messages{"Text must be selected first", "Enter New Text", "Enter New Text"}));
  const TextItem* text = static_cast<const TextItem*>(t.Leaf().texts.Head()->item);
  EXPECT_EQ(t.lib.TextString(text->textId), "VSS");
  EXPECT_EQ(Point(text->x, text->y), Point(15, 5));
  EXPECT_EQ(t.Leaf().Flags() & kCellModified, kCellModified);
  EXPECT_FALSE(t.edit.HasSelection());
  ChangeBits(t.lib) |= kLibTextsDirty;
  t.lib.Save();
  // The replaced string and its position must survive Save and reopening.
  EXPECT_EQ(t.Reopened(), t.Dump());
}

}  // namespace
