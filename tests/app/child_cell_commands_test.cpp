// The child window's cell commands through its menu events: the tree, further windows on the
// library, Create Cell, Insert Inst and Save DB.
#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include "app/app_context.h"
#include "app/my_tree_ctrl.h"
#include "db/library.h"
#include "tests/app/window_fixture.h"

namespace {

// Imports a small GDS hierarchy through the frame's GDS In command, then reads back what the child
// window shows: the tree's labels and the shown cell's placements.
class ChildCellCommandsTest : public app_test::AppWindowTest {
 protected:
  // TOP places A three times and B once; B places A; A holds a box.
  MyChild* ImportHierarchy() {
    const std::string path = dir_ + "/cells.gds";
    const std::vector<Point> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    // No other cell places TOP, so TOP is the library's only root and the cell the import shows,
    // while B also holds its own box on layer 5/2.
    GdsBuilder()
        .LibraryHeader()
        .BeginStructure("A")
        .Boundary(1, 0, square)
        .EndStructure()
        .BeginStructure("B")
        .Sref("A", {0, 0})
        .Boundary(5, 2, square)
        .EndStructure()
        .BeginStructure("TOP")
        .Sref("A", {0, 0})
        .Sref("A", {200, 0})
        .Sref("A", {400, 0})
        .Sref("B", {0, 300})
        .EndStructure()
        .EndLibrary()
        .WriteTo(path);
    // The scripted prompts answer GDS In's file dialog with this path, so it must be queued before
    // the command is sent.
    prompts_->files.push_back(path);
    SendCommand(app_test::Frame(), kCmdGdsIn);
    // The imported library opens in a new child window, which is then the frame's active child;
    // the tests assert that it is not null.
    return static_cast<MyChild*>(app_test::Frame()->GetActiveChild());
  }
  static std::vector<std::string> ChildTexts(wxTreeCtrl* tree, const wxTreeItemId& item) {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
      texts.push_back(std::string(tree->GetItemText(c).utf8_str()));
    }
    return texts;
  }
  static void Activate(wxTreeCtrl* tree, const wxTreeItemId& item) {
    // The event is built as the tree control sends it on a double click or Enter, and Pump runs
    // pending events so that any window the handler opens exists before the test counts windows.
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
    tree->GetEventHandler()->ProcessEvent(event);
    app_test::Pump();
  }
  // The placements of the shown cell, as "cell x,y".
  static std::vector<std::string> Placements(MyChild* child) {
    Library& library = *child->Session().GetLibrary();
    Cell& cell = *child->Session().TopCell();
    // LoadCell runs before the layers are read, because the save test reads a library just
    // reopened from its directory.
    library.LoadCell(cell, true);
    std::vector<std::string> out;
    // HasReferences gives null when the cell places nothing, and the list is then empty.
    if (const LayerRecord* layer = cell.HasReferences()) {
      for (SpatialNode* e = layer->index.FirstLeaf(); e; e = layer->index.NextLeaf(e)) {
        const SRef& ref = *static_cast<const SRef*>(e->payload);
        out.push_back(std::string(library.GetCell(ref.CellId())->Name()) + " " + std::to_string(ref.x) + "," +
                      std::to_string(ref.y));
      }
    }
    // The index yields leaves in its own order, so the texts are sorted to compare with a fixed
    // list, where "A 5000,-70" falls between "A 400,0" and "B 0,300".
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

TEST_F(ChildCellCommandsTest, TheTreeListsChildrenOnceAndActivatingOneOpensAWindowOnTheLibrary) {
  MyChild* child = ImportHierarchy();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->tree, nullptr);
  // The tree panel starts hidden; Show Tree Panel shows it at a width of 200.
  EXPECT_FALSE(child->tree->IsShown());
  SendCommand(child, kCmdShowTreePanel);
  EXPECT_TRUE(child->tree->IsShown());
  EXPECT_EQ(child->treeWidth, 200);
  const wxTreeItemId root = child->tree->GetRootItem();
  ASSERT_TRUE(root.IsOk());
  EXPECT_EQ(child->tree->GetItemText(root), "TOP");
  // Expanding, collapsing and expanding again must not list children twice: TOP places A three
  // times, yet shows A and B once each.
  child->tree->Expand(root);
  child->tree->Collapse(root);
  child->tree->Expand(root);
  ASSERT_EQ(ChildTexts(child->tree, root), (std::vector<std::string>{"A", "B"}));
  wxTreeItemIdValue cookie;
  const wxTreeItemId a = child->tree->GetFirstChild(root, cookie);
  const wxTreeItemId b = child->tree->GetNextChild(root, cookie);
  EXPECT_FALSE(child->tree->ItemHasChildren(a));
  EXPECT_TRUE(child->tree->ItemHasChildren(b));

  // Activating the root, already shown here, opens no further window, while activating B opens a
  // second one on the same Library object.
  Activate(child->tree, root);
  EXPECT_EQ(app_test::Children().size(), 1u);
  Activate(child->tree, b);
  ASSERT_EQ(app_test::Children().size(), 2u);
  MyChild* second = app_test::Children().back();
  EXPECT_EQ(second->Session().GetLibrary(), child->Session().GetLibrary());
  ASSERT_NE(second->Session().TopCell(), nullptr);
  EXPECT_STREQ(second->Session().TopCell()->Name(), "B");
  EXPECT_EQ(second->tree->GetItemText(second->tree->GetRootItem()), "B");
  EXPECT_TRUE(second->GetTitle().EndsWith("/B"));
}

TEST_F(ChildCellCommandsTest, CreateCellOpensTheNewCellInAWindowOfItsOwn) {
  MyChild* child = ImportHierarchy();
  ASSERT_NE(child, nullptr);
  prompts_->texts = {"NEW", ""};  // the name, then the default rough box
  SendCommand(child, kCmdCreateCell);
  ASSERT_EQ(app_test::Children().size(), 2u);
  MyChild* created = app_test::Children().back();
  ASSERT_NE(created->Session().TopCell(), nullptr);
  EXPECT_STREQ(created->Session().TopCell()->Name(), "NEW");
  EXPECT_FALSE(created->Session().TopCell()->box.IsEmpty());
}

TEST_F(ChildCellCommandsTest, AnInsertedInstanceIsSavedAndClosingAsksNothing) {
  MyChild* child = ImportHierarchy();
  ASSERT_NE(child, nullptr);
  const std::string directory = child->Session().GetLibrary()->directory;
  // The chooser gets the pattern "A" and picks item 0 of the matches, and the queued placement
  // gives the new instance its position 5000,-70.
  prompts_->texts = {"A"};
  prompts_->items = {0};
  ARef placement;
  placement.x = 5000;
  placement.y = -70;
  prompts_->instancePlacements.push_back(placement);
  SendCommand(child, kCmdInsertInst);
  EXPECT_TRUE(Asked("Insert Instance A"));
  const std::vector<std::string> expected = {"A 0,0", "A 200,0", "A 400,0", "A 5000,-70", "B 0,300"};
  ASSERT_EQ(Placements(child), expected);
  // Inserting marks the library's cells as changed; after Save, only the on-disk and names-written
  // flags may remain set.
  EXPECT_NE(child->Session().GetLibrary()->Flags() & kLibCellsChanged, 0u);
  SendCommand(child, kCmdSave);
  EXPECT_EQ(child->Session().GetLibrary()->Flags() & ~(kLibOnDisk | kLibNamesWritten), 0u);
  // The questions asked so far are dropped, so Asked below sees only those from Close, which must
  // not warn of unsaved changes.
  prompts_->asked.clear();
  SendCommand(child, kCmdClose);
  EXPECT_TRUE(app_test::Children().empty());
  EXPECT_FALSE(Asked("unsaved changes"));
  // Reopening the saved directory in a new window shows the same five placements, so the insertion
  // reached the stored library.
  MyChild* reopened = app_test::Frame()->CreateLibraryChild(wxString::FromUTF8(directory), false);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Placements(reopened), expected);
}

TEST_F(ChildCellCommandsTest, OpenCellOpensAFurtherWindowButNotOnTheFirstRoot) {
  MyChild* child = ImportHierarchy();
  ASSERT_NE(child, nullptr);
  // "T*" matches only TOP, the root, which this command does not open: the window count stays at
  // one and the status line points to Open Root.
  prompts_->texts = {"T*"};
  prompts_->items = {0};
  SendCommand(child, kCmdOpenCell);
  EXPECT_EQ(app_test::Children().size(), 1u);
  auto* status = static_cast<wxStatusBar*>(wxWindow::FindWindowByName("status_line", child));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetStatusText(1), "Open the frist root cell from Open Root");
  prompts_->texts = {"?"};
  prompts_->items = {0, 0};
  SendCommand(child, kCmdOpenCell);
  ASSERT_EQ(app_test::Children().size(), 2u);
  EXPECT_STREQ(app_test::Children().back()->Session().TopCell()->Name(), "A");
  // Open Root Cell lists the one root, which opens in a window of its own.
  SendCommand(app_test::Children().back(), kCmdOpenRootCell);
  EXPECT_TRUE(Asked("Select root cell to open (total 1 root cells)"));
  ASSERT_EQ(app_test::Children().size(), 3u);
  EXPECT_STREQ(app_test::Children().back()->Session().TopCell()->Name(), "TOP");
}
