// Every command of the command table, sent to a child window as its menu sends it, shows the
// effect of its own handler: two rows that exchanged their handlers would fail here.
#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/app_context.h"
#include "app/core/command_table.h"
#include "app/my_tree_ctrl.h"
#include "canvas/view/cell_choosers.h"
#include "db/library.h"
#include "db/log.h"
#include "tests/app/scripted_print_service.h"
#include "tests/app/window_fixture.h"
#include "tests/canvas/view/view_test_library.h"

namespace {

// A check of what a command did, made ready before it runs: arming sets up the state the
// command needs and remembers what the check compares with.
using Check = std::function<bool()>;
using Arm = std::function<Check()>;

// Opens view.gds in a child window and sends every command to it, checking each one through an Arm
// built for that command.
class CommandRoutingTest : public app_test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    // Log output goes to log_, which Inspect Next's check searches and Routed empties before each
    // command.
    SetLogStream(&log_);
  }
  void TearDown() override {
    // After all commands have run, the context must still be able to open its log file before the
    // base fixture tears down.
    EXPECT_TRUE(app_test::Context().OpenLog("korvane.log"));
    AppWindowTest::TearDown();
  }

  // The test environment prints through a scripted service.
  static ScriptedPrintService& Printer() { return static_cast<ScriptedPrintService&>(ThePrintService()); }
  ViewSession& Session() const { return child_->Session(); }
  Library& Lib() const { return *Session().GetLibrary(); }
  Cell& Top() const { return *Session().TopCell(); }

  // Sends id with nothing said yet, and tells whether check saw its handler's effect.
  bool Routed(int id, const Arm& arm) {
    *prompts_ = ScriptedPrompts();
    // Prompts, log and both status fields are reset before arming, so an answer, log line or
    // status left by an earlier command cannot satisfy this one's check; state that the arm sets
    // up, such as ChooseCell's answers, survives because it comes after the reset.
    log_.str("");
    statusBar_->SetStatusText("", 1);
    app_test::Frame()->SetStatusText("", 0);
    // arm runs before the command so that Moves and Toggles can read the value they compare with
    // afterwards.
    const Check reached = arm();
    SendCommand(child_, id);
    return reached();
  }

  // arm, after prepare has set up the state the command needs.
  static Arm After(std::function<void()> prepare, Arm arm) {
    // prepare runs when the arm is called inside Routed, after the reset, not when the route table
    // is built.
    return [prepare, arm] {
      prepare();
      return arm();
    };
  }
  // A check that needs nothing from before the command.
  static Arm Then(Check check) {
    return [check] { return check; };
  }
  // count() moves by step.
  static Arm Moves(std::function<int64_t()> count, int64_t step) {
    // The count is read when armed and again in the check, so a step of -1 expects one fewer, as
    // after Remove Rulers with one ruler.
    return [count, step] {
      const int64_t before = count();
      return [count, step, before] { return count() == before + step; };
    };
  }
  Arm Asks(const std::string& question) {
    return Then([this, question] { return Asked(question); });
  }
  Arm Shows(const std::string& text) {
    return Then([this, text] { return statusBar_->GetStatusText(1) == text; });
  }
  Arm Toggles(uint8_t DisplaySettings::*flag) {
    // flag points at a DisplaySettings member, so one helper serves every display toggle, and any
    // change of its value passes.
    return [this, flag] {
      const uint8_t before = Session().Settings().*flag;
      return [this, flag, before] { return Session().Settings().*flag != before; };
    };
  }
  // The magnification after the command, from that given.
  Arm Magnifies(double from, double to) {
    // In the table below, Zoom Out takes 16 to 1, Zoom Out 4X takes 16 to 4, and Zoom In 4X takes
    // 4 to 16.
    return After([this, from] { Session().View().magnification = from; },
                 Then([this, to] { return Session().View().magnification == to; }));
  }
  // GTK shows child windows as the tabs of a notebook, which keep the notebook's place and size.
  Arm KeepsTheTab() {
    return [this] {
      const wxRect before = child_->GetRect();
      // Iconize, Move To Corner and Shrink Client pass when the window keeps its rectangle and
      // nothing was asked.
      return [this, before] { return child_->GetRect() == before && prompts_->asked.empty(); };
    };
  }
  // The selection after the command, as its sorted vertices, from the triangle selected before.
  Arm Reshapes(const std::string& vertices) {
    // From the triangle, Paste expects a copy offset by (100,-100); Flip X maps x to 2600 - x,
    // about 1300; Flip Y maps y to 2202 - y, about 1101; Rotate 90 turns it a quarter
    // counterclockwise, taking (1600,1000) to (1203,1803); and Snap moves only 1203, to 1205.
    return After([this] { SelectTriangle(); }, Then([this, vertices] { return SelectionVertices() == vertices; }));
  }

  // A new selection (1000, 1000) (1600, 1000) (1000, 1203) on layer 1/0: no symmetry, off the
  // snapping grid.
  void SelectTriangle() {
    // The old selection is cleared first so that the ring holds only these three points.
    Session().ClearSelection();
    const Point points[] = {{1000, 1000}, {1600, 1000}, {1000, 1203}};
    Session().Edit().selectionRing.AddRing(points, 3);
    Session().Edit().editLayer = MakeLayerKey(1, 0);
  }
  std::string SelectionVertices() const {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (RingVertex* v = Session().Edit().selectionRing.Head(); v; v = v->next) points.emplace_back(v->x, v->y);
    // Vertices are sorted so the text does not depend on where the ring starts or which way it
    // runs, and each pair ends with a space, as in the expected strings.
    std::sort(points.begin(), points.end());
    std::string text;
    for (const auto& p : points) text += std::to_string(p.first) + "," + std::to_string(p.second) + " ";
    return text;
  }
  // The first placement of the shown cell, selected as the hierarchy-path chooser selects it.
  void SelectPlacement() {
    // The shown cell must place at least one cell, since its placement layer and first leaf are
    // used directly; the instance is taken in the top cell with a default Trans.
    SpatialNode* entry = Top().HasReferences()->index.FirstLeaf();
    Session().Edit().selectedInstance =
        SelectedInstance{static_cast<const SRef*>(entry->payload), &Top(), uint32_t(Session().TopCellId()), Trans()};
    Session().Edit().SeeGeneration(Lib());
  }
  // The shown cell's placements of the named cell.
  int64_t Placements(const std::string& name) const {
    const SpatialIndex& index = Top().HasReferences()->index;
    int64_t count = 0;
    for (SpatialNode* e = index.FirstLeaf(); e; e = index.NextLeaf(e)) {
      // Each comparison adds 0 or 1, and FindIndex's result is cast to the unsigned type that
      // CellId returns.
      count += static_cast<const SRef*>(e->payload)->CellId() == uint32_t(Lib().FindIndex(name));
    }
    return count;
  }
  // The entries of the shown cell's layer key (kPlacementKey: its placements).
  int64_t Entries(LayerKey key) const {
    auto layer = Top().layers.find(key);
    int64_t count = 0;
    // A layer key the cell lacks counts as zero entries.
    if (layer == Top().layers.end()) return 0;
    for (SpatialNode* e = layer->second.index.FirstLeaf(); e; e = layer->second.index.NextLeaf(e)) ++count;
    return count;
  }
  // The cell chooser answered with the pattern "*" and the cell name from the sorted list.
  void ChooseCell(const std::string& name) {
    prompts_->texts = {"*"};
    const std::vector<std::string> names = MatchingCellNames(Lib(), "*");
    // The chosen item is the name's position in the sorted match list for "*"; a name not in the
    // list gives the list's size.
    prompts_->items = {int(std::find(names.begin(), names.end(), name) - names.begin())};
  }
  void DoubleClick(int32_t x, int32_t y) {
    MouseEvent click;
    click.kind = MouseKind::kLeftDClick;
    // Layout coordinates are turned into device pixels through the current view, so the click
    // lands on the same layout point at any zoom.
    click.x = Session().View().ToDeviceX(x);
    click.y = Session().View().ToDeviceY(y);
    Session().HandleMouse(click);
  }
  std::string WriteFile(const std::string& name, const std::string& text) const {
    // Binary mode writes the text byte for byte, and the full path is returned for the file
    // prompts.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }

  MyChild* child_ = nullptr;
  wxStatusBar* statusBar_ = nullptr;
  std::ostringstream log_;
};

TEST_F(CommandRoutingTest, EveryCommandOfTheTableReachesItsOwnHandler) {
  prompts_->files.push_back(dir_ + "/view.gds");
  viewtest::WriteViewGds(prompts_->files.back());
  SendCommand(app_test::Frame(), kCmdGdsIn);
  // GDS In opens the library in a new child window, which becomes the frame's active child.
  child_ = static_cast<MyChild*>(app_test::Frame()->GetActiveChild());
  ASSERT_NE(child_, nullptr);
  statusBar_ = static_cast<wxStatusBar*>(wxWindow::FindWindowByName("status_line", child_));
  const LayerKey box = MakeLayerKey(1, 0);
  // The top cell's name is copied now, while a cell is shown, for the Open Cell and Delete Cell
  // routes.
  const std::string topName = Top().Name();

  auto boxes = [this, box] { return Entries(box); };
  auto placements = [this] { return Entries(kPlacementKey); };
  // Each command id maps to an Arm. Redraw first shrinks lastWidth by 10 and expects it back at
  // the client width. Increment Cell reads the width when armed, so it expects three times that
  // width, 100 becoming 300.
  const std::map<int, Arm> routes = {
      {kCmdChangeDepth, Asks("Input hierarchcial display depth")},
      {kCmdChangeCellSize, Asks("Input maximum cell box display pixel size")},
      {kCmdShowTreePanel, Moves([this] { return int64_t(child_->tree->IsShown()); }, 1)},
      {kCmdOpenCell, After([&] { ChooseCell(topName); }, Shows("Open the frist root cell from Open Root"))},
      {kCmdOpenRootCell, Asks("Select root cell to open (total 2 root cells)")},
      {kCmdShowDbUnit, Asks("DB Unit = 1.00 nm")},
      {kCmdInstanceInfo, After([this] { SelectPlacement(); }, Asks("Instance of LEAF"))},
      {kCmdInspectLayer, Asks("Select layer to inspect")},
      {kCmdInspectNext, After(
                            [this] {
                              // Inspect Next needs a layer under inspection, so Inspect Layer is
                              // sent first with the first layer chosen; Inspect Next then logs
                              // that nothing more is found.
                              prompts_->items = {0};
                              SendCommand(child_, kCmdInspectLayer);
                            },
                            Then([this] { return log_.str().find("No more geometry found") != std::string::npos; }))},
      {kCmdGoTo, Asks("Enter 2 numbers (x y) by um")},
      {kCmdShowOutlines, Toggles(&DisplaySettings::showOutlines)},
      {kCmdShowGrids, Toggles(&DisplaySettings::showGrids)},
      {kCmdShowNames, Toggles(&DisplaySettings::showNames)},
      {kCmdShowTexts, Toggles(&DisplaySettings::showTexts)},
      {kCmdAngleGrid, Moves([this] { return int64_t(prompts_->offeredGrids.size()); }, 1)},
      {kCmdRemoveRulers, After(
                             [this] {
                               // One ruler from (0,0) to (100,0) gives Remove Rulers something to
                               // take away, and Recover Rulers below restores one from the removed
                               // list.
                               Session().Edit().rulers = {Ruler{0, 0, 100, 0}};
                             },
                             Moves([this] { return int64_t(Session().Edit().rulers.size()); }, -1))},
      {kCmdRecoverRulers, After(
                              [this] {
                                Session().Edit().removedRulers = {Ruler{0, 0, 100, 0}};
                              },
                              Moves([this] { return int64_t(Session().Edit().rulers.size()); }, 1))},
      {kCmdChangeColor, Asks("Select item to change color")},
      {kCmdZoomOut, Magnifies(16, 1)},
      {kCmdZoomOut4X, Magnifies(16, 4)},
      {kCmdZoomIn4X, Magnifies(4, 16)},
      {kCmdRedraw, After([this] { child_->lastWidth -= 10; },
                         Then([this] { return child_->lastWidth == child_->GetClientSize().x; }))},
      {kCmdOrderedDraw, Toggles(&DisplaySettings::orderedDraw)},
      {kCmdAccurateDraw, Toggles(&DisplaySettings::accurateDraw)},
      {kCmdOptimizeDb,
       Then([] { return app_test::Frame()->GetStatusBar()->GetStatusText(0) == "No optimization required"; })},
      {kCmdClearMemory, After([this] { Lib().LoadCell(*Lib().GetCell(Lib().FindIndex("LEAF")), false); },
                              Then([this] { return !Lib().GetCell(Lib().FindIndex("LEAF"))->loaded; }))},
      {kCmdChangeTitle, Asks("Enter the new title for current image")},
      {kCmdCancel, After([this] { SelectTriangle(); }, Then([this] { return !Session().Edit().HasSelection(); }))},
      {kCmdInsertPolygon, After([this] { SelectTriangle(); }, Moves(boxes, 1))},
      {kCmdDeletePolygon, After(
                              [this] {
                                // A double click at layout point (3500,2500) selects the shape
                                // there, which Delete Polygon then removes from layer 1/0.
                                Session().ClearSelection();
                                DoubleClick(3500, 2500);
                              },
                              Moves(boxes, -1))},
      {kCmdPastePolygon, Reshapes("1100,900 1100,1103 1700,900 ")},
      {kCmdSizingPolygon, After([this] { SelectTriangle(); }, Asks("Input sizing amount in nm"))},
      {kCmdFlipXPolygon, Reshapes("1000,1000 1600,1000 1600,1203 ")},
      {kCmdFlipYPolygon, Reshapes("1000,999 1000,1202 1600,1202 ")},
      {kCmdRotate90Polygon, Reshapes("1000,1203 1203,1203 1203,1803 ")},
      {kCmdSnapPolygon, Reshapes("1000,1000 1000,1205 1600,1000 ")},
      {kCmdMergePolygons, Shows("Layer must be selected, cancel polygon merge")},
      {kCmdSubtractPolygons,
       After([this] { Session().ClearSelection(); }, Shows("Subtracting rectangle must be drawn , cancel"))},
      {kCmdCreatePath, Asks("Path lines must be drawn first")},
      {kCmdCreateCircleArc, Asks("Circle radius line must be drawn first")},
      {kCmdInsertText, Shows("Layer must be selected, cancel text insertion")},
      {kCmdReplaceText, Asks("Text must be selected first")},
      {kCmdCreateCell, Asks("Enter new cell name")},
      {kCmdIncrementCell, [this] { return Moves([this] { return Top().box.Width(); }, 2 * Top().box.Width())(); }},
      {kCmdInsertInst, After([this] { ChooseCell("LEAF"); }, Asks("Insert Instance LEAF"))},
      {kCmdDeleteInst, After([this] { SelectPlacement(); }, Moves(placements, -1))},
      {kCmdReplaceInst, After(
                            [this] {
                              // Replace Instance swaps the selected placement for OTHER, so
                              // OTHER's placements rise by one.
                              SelectPlacement();
                              ChooseCell("OTHER");
                            },
                            Moves([this] { return Placements("OTHER"); }, 1))},
      {kCmdModifyInst, After([this] { SelectPlacement(); }, Asks("Modify Instance "))},
      {kCmdRecalculateCells,
       After([this] { Lib().NoteHierarchyChanged(); }, Then([this] { return !Lib().HierarchyDue(); }))},
      {kCmdChangeDbUnit, Asks("Enter new DB Unit by nm")},
      {kCmdExit, After([this] { Lib().NoteInfoChanged(); }, Asks("has unsaved changes, close anyhow?"))},
      {kCmdNewLibrary, Asks("New library dir name")},
      {kCmdWorkingDir, Asks("Provide working directory for libraries")},
      {kCmdLoadLibrary, Asks("Provide library directory name")},
      {kCmdGdsIn, Asks("Open a GDS file")},
      {kCmdOasisIn, Asks("Open a OASIS file")},
      {kCmdPolyIn, Asks("Open a text polygon file")},
      {kCmdRemovePolys, After(
                            [this] {
                              // A small polygon file is read through PolyIn so that Remove Polys
                              // has overlays to clear.
                              prompts_->files = {WriteFile("marks.poly", "0\n3000 200\n3900 800\n")};
                              Session().PolyIn();
                            },
                            Then([this] { return !Session().Overlays().HasPolygons(); }))},
      {kCmdCriticalityIn, Asks("Open Criticality file")},
      {kCmdRemoveCriticality,
       After([this] { Session().Overlays().criticality.criticalityBoxes.emplace_back(); },
             Then([this] { return Session().Overlays().criticality.criticalityBoxes.empty(); }))},
      {kCmdReadLayerMap, Asks("Read Layer Mapping file")},
      {kCmdLoadConfig, Asks("Read Config file")},
      {kCmdSaveConfig, Asks("Save configuration")},
      {kCmdSave, After([this] { Lib().NoteInfoChanged(); }, Then([this] { return !Lib().HasUnsavedChanges(); }))},
      {kCmdExtract, After(
                        [this] {
                          // The extraction request queued for the prompt names the output path
                          // that the check looks for.
                          prompts_->extractions = {ExtractRequest{1, dir_ + "/extracted.gds"}};
                        },
                        Then([this] { return wxFileExists(dir_ + "/extracted.gds"); }))},
      {kCmdSaveJpeg, Asks("Save an image to JPEG file")},
      {kCmdSaveBmp, Asks("Save an image to BMP file")},
      {kCmdPrint, Moves([] { return int64_t(Printer().prints); }, 1)},
      {kCmdPageSetup, Moves([] { return int64_t(Printer().pageSetups); }, 1)},
      {kCmdAbout, Asks("Korvane, a browser and editor of large mask layouts")},
      {kCmdRunAreaDrc, Asks("Open a script file")},
      {kCmdIconize, KeepsTheTab()},
      {kCmdMoveToCorner, KeepsTheTab()},
      {kCmdShrinkClient, KeepsTheTab()},
      {kCmdDeleteCell, After([&] { ChooseCell(topName); }, Asks("Cell " + topName + " is shown in a window"))},
      {kCmdClose, Then([] { return app_test::Children().empty(); })},
  };

  // Commands outside the menu table are added so that every dispatched id is checked; a stable
  // partition then moves Close to the end and keeps the others in table order.
  std::vector<Command> commands = CommandTable();
  commands.insert(commands.end(), UnlistedCommands().begin(), UnlistedCommands().end());
  // Close goes last: the window is gone after it.
  std::stable_partition(commands.begin(), commands.end(), [](const Command& c) { return c.id != kCmdClose; });
  for (const Command& command : commands) {
    // Submenu entries are skipped and need no route.
    if (command.kind == CommandKind::kSubMenu) continue;
    auto route = routes.find(command.id);
    // A command without a route stops the test, so a new table entry needs a check here.
    ASSERT_NE(route, routes.end()) << "no check for command " << command.id;
    // The label is printed with the id so that a failure names the menu item.
    EXPECT_TRUE(Routed(command.id, route->second)) << "command " << command.id << " " << command.label;
  }
}

}  // namespace
