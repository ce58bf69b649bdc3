/*
 * Checks that a Document shared by several ViewSessions carries library-wide effects into each of
 * them. An edit or a recalculation in one view drops the pick paths and cached cell images of
 * every view and redraws the others. Overlay layers show in every view's layer list and leave with
 * their view, and a new database unit reaches all settings. OptimizeTest imports a widely spread
 * GDS layout, reopens it and checks what Optimize DB leaves unsaved. The last test checks that
 * images are dropped when the edit generation moves and that the library lives as long as any
 * session holding the document.
 */
#include "canvas/view/document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "canvas/view/view_session.h"
#include "db/library.h"
#include "db/log.h"
#include "tests/canvas/view/recording_session_host.h"
#include "tests/canvas/view/scripted_canvas_prompts.h"
#include "tests/canvas/view/view_test_library.h"
#include "tests/formats/gds_builder.h"

namespace {

// Two views on the layout of the view tests: the first shows TOP, the second OTHER.
class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() {
    // Library messages go into log_, and the destructor detaches it before the members are
    // destroyed, so nothing writes into a dead stream.
    SetLogStream(&log_);
    library_ = viewtest::OpenViewLibrary(dir_);
    document_ = std::make_shared<Document>(library_);
    // Both sessions share one document; every test here rests on that sharing.
    for (ViewSession* session : {&first_, &second_}) session->ShareDocument(document_);
    first_.SetHost(&firstHost_);
    second_.SetHost(&secondHost_);
    first_.SetTopCell(library_->FindIndex("TOP"));
    second_.SetTopCell(library_->FindIndex("OTHER"));
  }
  ~DocumentTest() override { SetLogStream(nullptr); }

  // A pick path in the second view: the walk standing on OTHER's box.
  void PickInSecond() {
    EditState& edit = second_.Edit();
    // The pick searches a 2 x 2 window around OTHER's origin with no layer filter.
    edit.pickWalk.Init(Box(-1, -1, 1, 1), *library_, {}, uint32_t(library_->FindIndex("OTHER")));
    // The pick is tied to the library's current generation, so a later edit in any view can mark
    // it stale.
    edit.SeeGeneration(*library_);
    Trans found;
    LayerKey key = 0;
    // Without an element under the window there is no pick path for the tests to see dropped.
    ASSERT_NE(edit.pickWalk.EnterCell(found, key), nullptr);
    ASSERT_TRUE(edit.HasPickPath());
  }

  std::ostringstream log_;
  libtest::TempDir dir_;
  std::shared_ptr<Library> library_;
  std::shared_ptr<Document> document_;
  ScriptedCanvasPrompts firstPrompts_, secondPrompts_;
  RecordingSessionHost firstHost_{firstPrompts_}, secondHost_{secondPrompts_};
  ViewSession first_, second_;
};

TEST_F(DocumentTest, AnEditInOneViewRedrawsEveryViewAndDropsTheirPicksAndTheImages) {
  PickInSecond();
  CellImages& images = document_->Images();
  images.Follow(*library_);
  // A 4 x 4 raster for cell 0 gives the test an image it can watch being discarded.
  images[0].raster.emplace(0, 0, 4, 4, RasterColour());
  // The redraw count before the edit; the second view must redraw afterwards.
  const int redraws = secondHost_.redraws;
  EXPECT_FALSE(document_->HasUnsavedChanges());
  // TOP's contents are loaded before the polygon is inserted into it.
  library_->LoadCell(*first_.TopCell(), true);
  first_.Edit().selectionRing.AddRectangle(Box(10, 10, 20, 20));
  first_.InsertPolygon();
  // The second view follows at once, not only at its next use of the pick.
  EXPECT_FALSE(second_.Edit().HasPickPath());
  EXPECT_GT(secondHost_.redraws, redraws);
  EXPECT_FALSE(images[0].raster);
  EXPECT_EQ(firstHost_.status[1], "Ready");
  EXPECT_TRUE(document_->HasUnsavedChanges());
  // The close question names the library's directory.
  EXPECT_EQ(document_->UnsavedChangesQuestion(),
            "Library " + library_->directory + " has unsaved changes, close anyhow?");
}

TEST_F(DocumentTest, RecalculationDropsThePicksOfEveryView) {
  PickInSecond();
  // Marking the hierarchy as changed makes a recalculation due, which the first view then
  // performs.
  library_->NoteHierarchyChanged();
  first_.RecalculateCells();
  EXPECT_FALSE(library_->HierarchyDue());
  EXPECT_FALSE(second_.Edit().HasPickPath());
  EXPECT_EQ(firstHost_.status[0], "Ready");
}

TEST_F(DocumentTest, AnOverlayLayerIsListedByEveryViewAndLeavesWithItsView) {
  const std::string path = dir_.File("shapes.poly");
  // A text polygon file holding one polygon of five points.
  std::ofstream(path) << "5\n0\t0\n50\t0\n100\t0\n100\t100\n0\t100\n0\n";
  const size_t layers = library_->layerMap.size();
  const int lists = secondHost_.layerListRefreshes;
  // Cancel on "Save into": the polygons become the first view's overlay under a new layer.
  ASSERT_TRUE(first_.ReadTextPolygons(path));
  ASSERT_EQ(library_->layerMap.size(), layers + 1);
  // The new layer refreshes the second view's layer list once.
  EXPECT_EQ(secondHost_.layerListRefreshes, lists + 1);
  // A third session without a host, to show that its overlay layer goes away with it.
  auto gone = std::make_unique<ViewSession>();
  gone->ShareDocument(document_);
  ASSERT_TRUE(gone->ReadTextPolygons(path));
  EXPECT_EQ(library_->layerMap.size(), layers + 2);
  gone.reset();
  EXPECT_EQ(library_->layerMap.size(), layers + 1);
  // Three refreshes: the first view's overlay, the third session's overlay, and its leaving.
  EXPECT_EQ(secondHost_.layerListRefreshes, lists + 3);
  // Only live sessions stay registered, in the order they joined.
  EXPECT_EQ(document_->Sessions(), (std::vector<ViewSession*>{&first_, &second_}));
}

TEST_F(DocumentTest, ANewDatabaseUnitReachesEveryView) {
  // The scripted answer to the unit dialog.
  firstPrompts_.texts = {"0.25"};
  first_.ChangeDbUnit();
  EXPECT_DOUBLE_EQ(second_.Settings().nmPerUnit, 0.25);
  EXPECT_EQ(second_.Settings().snapGrid, 20);
  // The unit belongs to the library's info, so that info is marked dirty.
  EXPECT_TRUE(library_->Flags() & kLibInfoDirty);
}

// A view on WIDE, 401 um wide in 1 nm units (five boxes 100 um apart), imported and opened afresh:
// Optimize DB tiles it.
class OptimizeTest : public ::testing::Test {
 protected:
  OptimizeTest() {
    SetLogStream(&log_);
    GdsBuilder gds;
    gds.LibraryHeader().BeginStructure("WIDE");
    // Five 1000-unit boxes at x = 0, 100000, ... 400000 give an extent of 401000 units, which is
    // 401 um at 1 nm.
    for (int x = 0; x <= 400000; x += 100000)
      gds.Boundary(1, 0, {{x, 0}, {x + 1000, 0}, {x + 1000, 1000}, {x, 1000}, {x, 0}});
    gds.EndStructure().EndLibrary().WriteTo(dir_.File("wide.gds"));
    {
      // The importing library is destroyed at the end of this block, before the directory is
      // opened again.
      Library imported(dir_.File("wide.db"), false);
      ImportLayout(LayoutFormat::kGds, dir_.File("wide.gds"), imported);
    }
    library_ = std::make_shared<Library>(dir_.File("wide.db"), false);
    library_->Open();
    document_ = std::make_shared<Document>(library_);
    view_.ShareDocument(document_);
    view_.SetHost(&host_);
    view_.SetTopCell(library_->FindIndex("WIDE"));
  }
  ~OptimizeTest() override { SetLogStream(nullptr); }

  std::ostringstream log_;
  libtest::TempDir dir_;
  std::shared_ptr<Library> library_;
  std::shared_ptr<Document> document_;
  ScriptedCanvasPrompts prompts_;
  RecordingSessionHost host_{prompts_};
  ViewSession view_;
};

// The tiles' place in the hierarchy is written with them: closing has nothing to ask about, and
// the library reopens one level deeper.
TEST_F(OptimizeTest, LeavesNothingUnsavedWhenNothingElseChanged) {
  ASSERT_FALSE(document_->HasUnsavedChanges());
  view_.OptimizeDb();
  // "Ready" as the last main status shows that the optimization ran to its end.
  ASSERT_EQ(host_.main.back(), "Ready");
  EXPECT_FALSE(document_->HasUnsavedChanges());
  Library reopened(dir_.File("wide.db"), false);
  reopened.Open();
  EXPECT_EQ(reopened.depth, 1u);
}

TEST_F(OptimizeTest, SavesNoEditOfTheUsers) {
  // An info change made before optimizing has to survive it unsaved.
  library_->NoteInfoChanged();
  view_.OptimizeDb();
  ASSERT_EQ(host_.main.back(), "Ready");
  EXPECT_TRUE(document_->HasUnsavedChanges());
}

TEST(Document, CellImagesFollowTheEditsAndTheLastViewToGoFreesTheLibrary) {
  libtest::TempDir dir;
  auto library = std::make_shared<Library>(dir.Path(), false);
  std::weak_ptr<Library> watch = library;
  const uint32_t cell = library->CreateCell("cell");
  auto document = std::make_shared<Document>(library);
  CellImages& images = document->Images();
  images.Follow(*library);
  // Follow sizes the image table to the library's cell count.
  ASSERT_EQ(images.Count(), 1u);
  images[cell].raster.emplace(0, 0, 4, 4, RasterColour());
  // A second Follow with no generation change keeps the raster.
  images.Follow(*library);
  EXPECT_TRUE(images[cell].raster);
  // Moving the generation and adding a cell clears the old raster and grows the table.
  library->MoveEditGeneration();
  library->CreateCell("other");
  images.Follow(*library);
  EXPECT_FALSE(images[cell].raster);
  EXPECT_EQ(images.Count(), 2u);

  auto first = std::make_unique<ViewSession>();
  auto second = std::make_unique<ViewSession>();
  first->ShareDocument(document);
  second->ShareDocument(document);
  // After the local references are gone, only the two sessions hold the document, and through it
  // the library.
  library.reset();
  document.reset();
  second.reset();
  EXPECT_FALSE(watch.expired());
  first.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
