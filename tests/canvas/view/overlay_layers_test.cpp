/*
 * Checks how a free layer key is chosen for a polygon overlay and how the layer choice list is
 * labelled. It also checks that a text polygon file loads either into a chosen real layer or, on
 * Cancel, into an overlay that RemoveTextPolygons takes away again. The fixture builds a library
 * with one loaded, modified cell TOP holding a 1000 by 1000 square on 1/0, and a layer map of 1/0
 * and 10/0. Each test feeds LoadTextPolygons a file and scripted prompt answers, then checks the
 * layer map, the bits, the overlay cell, addedKeys and the prompts asked. Loads into the same
 * OverlayData add up their keys until a removal takes them away.
 */
#include "canvas/view/overlay_layers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/library.h"
#include "db/log.h"
#include "tests/canvas/view/scripted_canvas_prompts.h"
#include "tests/db/change_bits.h"
#include "tests/db/library_test_util.h"

namespace {

using libtest::TempDir;

// Builds a layer map with one entry per given key and only its key field set; a repeated key
// collapses into one entry because the container is a map.
std::map<LayerKey, LayerInfo> Layers(const std::vector<LayerKey>& keys) {
  std::map<LayerKey, LayerInfo> layers;
  for (LayerKey key : keys) layers[key].key = key;
  return layers;
}

TEST(OverlayLayerKey, FollowsTheLargestKeyAndNeverTakesAnExistingOne) {
  // An empty map gives the start key 512/1.
  EXPECT_EQ(OverlayLayerKey({}), MakeLayerKey(512, 1));
  // Keys below 512/1 leave the start key as it is, so 1/0 and 10/0 still give 512/1.
  EXPECT_EQ(OverlayLayerKey(Layers({MakeLayerKey(1, 0), MakeLayerKey(10, 0)})), MakeLayerKey(512, 1));
  // Above the start key the result is the largest key with its datatype raised by one, so 600/3
  // gives 600/4.
  EXPECT_EQ(OverlayLayerKey(Layers({MakeLayerKey(600, 3)})), MakeLayerKey(600, 4));
  // The datatype wraps to 600/0, which exists: the next key above the largest.
  EXPECT_EQ(OverlayLayerKey(Layers({MakeLayerKey(600, 0), MakeLayerKey(600, 255)})), MakeLayerKey(601, 0));
  // A layer of 0x8000 or more reads as negative and gives 512/1, here a real layer.
  EXPECT_EQ(OverlayLayerKey(Layers({MakeLayerKey(512, 1), MakeLayerKey(0x8000, 7)})), MakeLayerKey(0x8000, 8));
  // Here 0x8000/255 wraps to 0x8000/0, which is present, so the layer steps to 0x8001 with
  // datatype 0.
  EXPECT_EQ(OverlayLayerKey(Layers({MakeLayerKey(512, 1), MakeLayerKey(0x8000, 255), MakeLayerKey(0x8000, 0)})),
            MakeLayerKey(0x8001, 0));
  // Nothing above the largest possible key: the first free key from 512/1 on.
  EXPECT_EQ(OverlayLayerKey(Layers({MakeLayerKey(512, 1), MakeLayerKey(0xFFFF, 255), MakeLayerKey(0xFFFF, 0)})),
            MakeLayerKey(512, 2));
  // The placement layer is skipped.
  EXPECT_EQ(OverlayLayerKey(Layers({MakeLayerKey(0x3FFF, 255), MakeLayerKey(0x3FFF, 0)})), MakeLayerKey(0x4001, 0));
}

// Items come in key order, not insertion order, so 16/2 lies between 1/0 and 300/7. A named layer
// shows its names. An unnamed one shows its layer and datatype as three digits each, the layer cut
// to its low bits: 300 shows as 044 because 300 − 256 = 44.
TEST(OverlayLayers, ChoiceItemsShowNamesOrLowLayerBits) {
  auto layers = Layers({MakeLayerKey(1, 0), MakeLayerKey(300, 7), MakeLayerKey(16, 2)});
  layers[MakeLayerKey(16, 2)].layerName = "M1";
  layers[MakeLayerKey(16, 2)].datatypeName = "pin";
  EXPECT_EQ(LayerChoiceItems(layers), (std::vector<std::string>{"001 000", "M1  pin", "044 007"}));
}

// Each test gets a fresh temporary directory, library and prompts, while overlay_ is shared by
// every load within one test.
class TextPolygonOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log output goes into log_ for the length of the test, and TearDown resets the stream before
    // log_ is destroyed.
    SetLogStream(&log_);
    // The library is built on this directory and a second Library later reopens what Save wrote
    // there, so the directory must exist first.
    std::filesystem::create_directories(dir_.File("lib"));
    top_ = library_.CreateCell("TOP");
    Cell& cell = *library_.GetCell(top_);
    cell.loaded = true;
    // These bits give Flags() a known starting value, which the overlay load is expected to leave
    // unchanged.
    ChangeBits(cell) |= kCellModified;
    libtest::AddShape(cell, MakeLayerKey(1, 0), {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, {{0, 0}}, true);
    library_.roots.push_back(top_);
    ChangeBits(library_) |= kLibInfoDirty | kLibNamesDirty | kLibCellsChanged;
    // Only 1/0 and 10/0 are in the map, so 10/0 is choice item 1 and the first overlay key is
    // 512/1.
    for (LayerKey key : {MakeLayerKey(1, 0), MakeLayerKey(10, 0)}) library_.layerMap[key].key = key;
    // A non-zero colour on a real layer shows that the new overlay layer does not take it: the
    // overlay layer's colour is expected to be 0.
    library_.layerMap[MakeLayerKey(1, 0)].colour = 0x123456;
  }
  void TearDown() override { SetLogStream(nullptr); }

  // Two rectangles, one with a collinear vertex, the second reaching beyond the cell.
  std::string WritePolygons() const {
    const std::string path = dir_.File("shapes.poly");
    // The first record counts five points. The second gives 0 and then two corners, which the
    // tests expect to be read as a rectangle from 500,500 to 2000,1500. Tabs and spaces both
    // separate coordinates.
    std::ofstream(path) << "5\n0\t0\n50\t0\n100\t0\n100\t100\n0\t100\n0\n500 500\n2000 1500\n";
    return path;
  }
  Cell& Top() { return *library_.GetCell(top_); }

  TempDir dir_;
  std::ostringstream log_;
  // Members are initialised in declaration order, so dir_ exists before library_ takes a path
  // inside it.
  Library library_{dir_.File("lib"), false};
  uint32_t top_ = 0;
  // With no items scripted, the layer question is answered as Cancel, which the tests rely on to
  // get an overlay.
  ScriptedCanvasPrompts prompts_;
  OverlayData overlay_;
};

TEST_F(TextPolygonOverlay, CancelMakesTheOverlayUnderANewKeyAndRemovingItTwiceChangesNothing) {
  const std::map<LayerKey, LayerInfo> before = library_.layerMap;
  const uint32_t flagsBefore = library_.Flags();
  ASSERT_TRUE(LoadTextPolygons(WritePolygons(), library_, &Top(), overlay_, prompts_));
  EXPECT_EQ(prompts_.asked, (std::vector<std::string>{"Select layer to save into or 'Cancel' to read as pure poly"}));
  ASSERT_TRUE(overlay_.HasPolygons());
  // The key is 512/1 because both keys in the map lie below the start key.
  const LayerKey key = MakeLayerKey(512, 1);
  ASSERT_EQ(overlay_.cell.shapes.count(key), 1u);
  EXPECT_EQ(overlay_.cell.shapes.at(key).Count(), 2);
  // The overlay box is the union of the two rings, 0,0 to 100,100 and 500,500 to 2000,1500.
  EXPECT_EQ(overlay_.cell.box, Box(0, 0, 2000, 1500));
  ASSERT_EQ(library_.layerMap.count(key), 1u);
  EXPECT_EQ(library_.layerMap.at(key).colour, 0u);
  // Loading as an overlay sets no library bits and leaves TOP with its single layer.
  EXPECT_EQ(library_.Flags(), flagsBefore);
  EXPECT_EQ(Top().shapes.size(), 1u);

  // A second overlay takes the key after the first.
  ASSERT_TRUE(LoadTextPolygons(WritePolygons(), library_, &Top(), overlay_, prompts_));
  // 512/1 is now in the layer map, so the second load takes 512/2, and addedKeys keeps both in
  // load order.
  EXPECT_EQ(overlay_.addedKeys, (std::vector<LayerKey>{key, MakeLayerKey(512, 2)}));

  // A real layer added after the overlay stays when the overlay goes.
  library_.layerMap[MakeLayerKey(600, 0)].key = MakeLayerKey(600, 0);
  // Removal takes out only the keys listed in addedKeys and empties the overlay cell and its box.
  EXPECT_TRUE(RemoveTextPolygons(library_, overlay_));
  EXPECT_FALSE(overlay_.HasPolygons());
  EXPECT_TRUE(overlay_.cell.box.IsEmpty());
  std::map<LayerKey, LayerInfo> expected = before;
  expected[MakeLayerKey(600, 0)].key = MakeLayerKey(600, 0);
  EXPECT_EQ(library_.layerMap.size(), expected.size());
  for (const auto& entry : expected) EXPECT_EQ(library_.layerMap.count(entry.first), 1u) << entry.first;
  // A second removal finds no keys left, returns false and leaves the map as it is.
  EXPECT_FALSE(RemoveTextPolygons(library_, overlay_));
  EXPECT_EQ(library_.layerMap.size(), expected.size());
}

TEST_F(TextPolygonOverlay, SavedIntoALayerTheRingsSurviveSaveAndReopen) {
  // In key order 10/0 is item 1, after 1/0.
  prompts_.items.push_back(1);  // 10/0
  const uint64_t generation = library_.editGeneration;
  ASSERT_TRUE(LoadTextPolygons(WritePolygons(), library_, &Top(), overlay_, prompts_));
  // With a layer chosen, the rings go into TOP rather than the overlay, and no layer is added.
  EXPECT_FALSE(overlay_.HasPolygons());
  EXPECT_EQ(library_.layerMap.size(), 2u);
  // TOP's box grows from 0,0,1000,1000 to its union with the rings.
  EXPECT_EQ(Top().box, Box(0, 0, 2000, 1500));
  // Unlike the overlay load, storing into TOP sets the hierarchy and cells bits, marks TOP
  // modified and advances editGeneration.
  EXPECT_TRUE(library_.Flags() & kLibHierarchyDirty);
  EXPECT_TRUE(library_.Flags() & kLibCellsChanged);
  EXPECT_TRUE(Top().Flags() & kCellModified);
  EXPECT_NE(library_.editGeneration, generation);
  ASSERT_EQ(Top().layers.count(MakeLayerKey(10, 0)), 1u);
  EXPECT_EQ(Top().layers.at(MakeLayerKey(10, 0)).Count(), 2);
  const std::string dumped = libtest::DumpCell(library_, Top());
  // The collinear vertex 50,0 is gone from the stored ring.
  EXPECT_NE(dumped.find("shape 2560: 0,0 100,0 100,100 0,100"), std::string::npos) << dumped;

  library_.Save();
  // A second Library on the same directory reads back what Save wrote; the dump of TOP must match,
  // and 10/0 must be in its layer map.
  Library reopened(dir_.File("lib"), false);
  reopened.Open();
  Cell* cell = reopened.GetCell(reopened.FindIndex("TOP"));
  ASSERT_NE(cell, nullptr);
  reopened.LoadCell(*cell, true);
  EXPECT_EQ(libtest::DumpCell(reopened, *cell), dumped);
  EXPECT_EQ(reopened.layerMap.count(MakeLayerKey(10, 0)), 1u);
}

TEST_F(TextPolygonOverlay, UnreadableFileIsShownAndChangesNothing) {
  // A missing file is reported in a prompt with the caption Help; the call returns false and the
  // layer map keeps its two entries.
  EXPECT_FALSE(LoadTextPolygons(dir_.File("missing.poly"), library_, &Top(), overlay_, prompts_));
  EXPECT_EQ(prompts_.asked, (std::vector<std::string>{"The file reading failed"}));
  EXPECT_EQ(prompts_.captions, (std::vector<std::string>{"Help"}));
  EXPECT_EQ(library_.layerMap.size(), 2u);
  // A file without rings asks nothing and adds nothing.
  const std::string empty = dir_.File("empty.poly");
  std::ofstream(empty) << "";
  // An empty file counts as success: no new prompt is asked, since asked still holds one message,
  // and no key is added.
  EXPECT_TRUE(LoadTextPolygons(empty, library_, &Top(), overlay_, prompts_));
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(overlay_.addedKeys.empty());
  EXPECT_FALSE(RemoveTextPolygons(library_, overlay_));
}

// Cuts the file at every length from 0 to full. Each cut must load, add at most one overlay key
// and bring the layer map back to its starting size once removed. RemoveTextPolygons must return
// true exactly when the load added a key.
TEST_F(TextPolygonOverlay, EveryPrefixOfAFileReadsAsAnOverlayThatRemovesCleanly) {
  const std::string file = "5\n0\t0\n50\t0\n100\t0\n100\t100\n0\t100\n0\n500 500\n2000 1500\n";
  const std::map<LayerKey, LayerInfo> before = library_.layerMap;
  for (size_t n = 0; n <= file.size(); ++n) {
    const std::string path = dir_.File("prefix.poly");
    // trunc rewrites the same path each round, so no longer content from an earlier round remains.
    std::ofstream(path, std::ios::trunc) << file.substr(0, n);
    ASSERT_TRUE(LoadTextPolygons(path, library_, &Top(), overlay_, prompts_)) << n;
    EXPECT_LE(overlay_.addedKeys.size(), 1u) << n;
    const bool read = !overlay_.addedKeys.empty();
    EXPECT_EQ(RemoveTextPolygons(library_, overlay_), read) << n;
    EXPECT_EQ(library_.layerMap.size(), before.size()) << n;
  }
}

}  // namespace
