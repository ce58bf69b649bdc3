/*
 * Tests the main frame's routes for opening and closing libraries. Menu commands, the input-type
 * choice and dropped files each import GDS or OASIS data into a library directory and open a
 * document window, or open none and report an error in the status bar. Answers to every dialog
 * come from prompts_ in the order the code asks for them. app_test::Children and AppContext's
 * open-child count show which windows exist. Further tests cover closing with unsaved changes or
 * many windows, a window's layer and style lists, and toolbar commands the frame passes on to the
 * active window.
 */
#include "app/my_frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/brush.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/command_ids.h"
#include "app/korvane.h"
#include "app/layer_lists.h"
#include "app/my_child.h"
#include "canvas/my_canvas.h"
#include "db/library.h"
#include "tests/app/app_environment.h"
#include "tests/app/scripted_prompts.h"
#include "tests/app/window_fixture.h"
#include "tests/canvas/canvas_paint.h"
#include "tests/db/change_bits.h"

namespace {

// Adds no members: every test uses the shared fixture's helpers, directory and scripted prompts.
class MyFrameTest : public app_test::AppWindowTest {};

TEST_F(MyFrameTest, GdsInOpensAChildWithMenusLayersAndDrawing) {
  prompts_->files.push_back(WriteGds("chip.gds"));
  wxCommandEvent command(wxEVT_MENU, kCmdGdsIn);
  app_test::Frame()->GetEventHandler()->ProcessEvent(command);
  // The main loop runs one idle pass after a command when no further input arrives: the
  // child's menus must be in the frame after it, not only once its tab is clicked.
  wxTheApp->ProcessIdle();
  ASSERT_EQ(app_test::Children().size(), 1u);
  MyChild* child = app_test::Children()[0];
  EXPECT_EQ(app_test::Frame()->GetActiveChild(), child);
  EXPECT_EQ(app_test::Context().OpenChildCount(), 1);
  EXPECT_TRUE(wxDirExists(dir_ + "/chip.db"));
  wxMenuBar* bar = ShownMenuBar();
  ASSERT_EQ(bar, child->GetMenuBar());
  // The child's bar has five menus with Edit third; the label check covers the accelerator text
  // shown with Change Depth.
  ASSERT_EQ(bar->GetMenuCount(), 5u);
  EXPECT_EQ(bar->GetMenuLabel(2), "&Edit");
  EXPECT_EQ(bar->FindItem(kCmdChangeDepth)->GetItemLabel(), "Change &Depth\tCtrl-D");
  // Of the view toggles checked here, only Show Texts starts checked.
  EXPECT_TRUE(bar->IsChecked(kCmdShowTexts));
  for (int id :
       {kCmdShowTreePanel, kCmdShowOutlines, kCmdShowGrids, kCmdShowNames, kCmdOrderedDraw, kCmdAccurateDraw}) {
    EXPECT_FALSE(bar->IsChecked(id)) << id;
  }
  EXPECT_TRUE(bar->IsEnabled(kCmdOasisIn));
  // The child tool is enabled once a window is open; the two-file test checks that it is disabled
  // again when the last window closes.
  EXPECT_TRUE(app_test::Frame()->GetToolBar()->GetToolEnabled(kCmdZoomIn4X));

  ExpectLayersAndDrawing(child);
}

TEST_F(MyFrameTest, OasisImportsThroughTheMenuTheInputTypeAndADrop) {
  // Each road imports its own file name, chip0 to chip2, so no round finds a directory left by
  // another.
  enum Road { kMenu, kInputType, kDrop };
  for (Road road : {kMenu, kInputType, kDrop}) {
    SCOPED_TRACE(road);
    const std::string name = "chip" + std::to_string(road);
    const std::string path = WriteOasis(name + ".oas");
    prompts_->asked.clear();
    if (road == kDrop) {
      wxArrayString paths;
      paths.Add(path);
      app_test::Frame()->OpenDroppedFiles(paths);
    } else {
      prompts_->files.push_back(path);
      // The input-type answer 1 must lead to the OASIS file prompt checked below.
      prompts_->inputTypes.push_back(1);
      wxCommandEvent command(wxEVT_MENU, road == kMenu ? kCmdOasisIn : kCmdSelectInputType);
      app_test::Frame()->GetEventHandler()->ProcessEvent(command);
      EXPECT_EQ(prompts_->asked, std::vector<std::string>{"Open a OASIS file"});
    }
    app_test::Pump();
    ASSERT_EQ(app_test::Children().size(), 1u);
    MyChild* child = app_test::Children()[0];
    EXPECT_EQ(child->GetTitle(), wxString(path));
    EXPECT_TRUE(wxDirExists(dir_ + "/" + name + ".db"));
    ASSERT_NE(child->Session().TopCell(), nullptr);
    EXPECT_STREQ(child->Session().TopCell()->Name(), "TOP");
    EXPECT_TRUE(child->GetMenuBar()->IsEnabled(kCmdOasisIn));
    ExpectLayersAndDrawing(child);
    // Closing and pumping before the next round leaves exactly one child for that round's check.
    child->Close(true);
    app_test::Pump();
    // Any input-type answer left unused in this round is dropped.
    prompts_->inputTypes.clear();
  }
}

TEST_F(MyFrameTest, InputTypeRoutesGdsAndCancel) {
  // -1 cancels the choice and asks nothing. 0 leads to the GDS file prompt, and with no file
  // scripted no window opens.
  prompts_->inputTypes = {-1, 0};
  wxCommandEvent command(wxEVT_MENU, kCmdSelectInputType);
  app_test::Frame()->GetEventHandler()->ProcessEvent(command);
  EXPECT_TRUE(prompts_->asked.empty());
  app_test::Frame()->GetEventHandler()->ProcessEvent(command);
  EXPECT_EQ(prompts_->asked, std::vector<std::string>{"Open a GDS file"});
  EXPECT_TRUE(app_test::Children().empty());
}

TEST_F(MyFrameTest, DroppedUpperCaseOasTakesTheGdsRoad) {
  wxArrayString paths;
  // The upper-case .OAS name sends the file to the GDS reader, which fails on OASIS data.
  paths.Add(WriteOasis("x.OAS"));
  app_test::Frame()->OpenDroppedFiles(paths);
  app_test::Pump();
  EXPECT_TRUE(app_test::Children().empty());
  EXPECT_EQ(app_test::Context().OpenChildCount(), 0);
  // The failed import takes the directory it made with it.
  EXPECT_FALSE(wxDirExists(dir_ + "/x.db"));
  EXPECT_TRUE(app_test::Frame()->GetStatusBar()->GetStatusText(0).StartsWith("ERROR: GDSIN: "))
      << app_test::Frame()->GetStatusBar()->GetStatusText(0);
}

TEST_F(MyFrameTest, BrokenOasisFileOpensNoChildAndReportsTheError) {
  const std::string path = WriteOasis("cut.oas");
  // Cutting the last four bytes leaves an incomplete OASIS file that the reader must reject.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4);
  prompts_->files.push_back(path);
  wxCommandEvent command(wxEVT_MENU, kCmdOasisIn);
  app_test::Frame()->GetEventHandler()->ProcessEvent(command);
  app_test::Pump();
  EXPECT_TRUE(app_test::Children().empty());
  EXPECT_EQ(app_test::Context().OpenChildCount(), 0);
  EXPECT_TRUE(app_test::Frame()->GetStatusBar()->GetStatusText(0).StartsWith("ERROR: OASISIN: "))
      << app_test::Frame()->GetStatusBar()->GetStatusText(0);
}

TEST_F(MyFrameTest, TwoDroppedFilesGiveTwoChildrenWithTheSecondActive) {
  wxArrayString paths;
  paths.Add(WriteGds("a.gds"));
  paths.Add(WriteGds("b.gds"));
  app_test::Frame()->OpenDroppedFiles(paths);
  app_test::Pump();
  EXPECT_EQ(app_test::Context().OpenChildCount(), 2);
  ASSERT_EQ(app_test::Children().size(), 2u);
  // Files open in the order given, so the second is the active window and its menu bar is the one
  // shown.
  EXPECT_EQ(app_test::Frame()->GetActiveChild(), app_test::Children()[1]);
  EXPECT_EQ(ShownMenuBar(), app_test::Children()[1]->GetMenuBar());
  EXPECT_TRUE(wxDirExists(dir_ + "/a.db"));
  EXPECT_TRUE(wxDirExists(dir_ + "/b.db"));

  app_test::Children()[1]->Close(true);
  app_test::Pump();
  EXPECT_EQ(app_test::Context().OpenChildCount(), 1);
  // With one window still open the child tools stay enabled. Only closing the last one disables
  // every tool in kChildToolIds and brings the frame's own menu bar back.
  EXPECT_TRUE(app_test::Frame()->GetToolBar()->GetToolEnabled(kCmdZoomIn4X));
  app_test::Children()[0]->Close(true);
  app_test::Pump();
  EXPECT_EQ(app_test::Context().OpenChildCount(), 0);
  for (int id : app_test::kChildToolIds) EXPECT_FALSE(app_test::Frame()->GetToolBar()->GetToolEnabled(id)) << id;
  EXPECT_EQ(ShownMenuBar(), app_test::Frame()->GetMenuBar());
}

TEST_F(MyFrameTest, DroppedLibraryDirectoryOpens) {
  // chip.db stays on disk after its window closes, so dropping the directory reopens the library;
  // its two layers give two rows.
  ASSERT_NE(Import("chip.gds"), nullptr);
  app_test::Children().back()->Close(true);
  app_test::Pump();
  wxArrayString paths;
  paths.Add(dir_ + "/chip.db");
  app_test::Frame()->OpenDroppedFiles(paths);
  app_test::Pump();
  EXPECT_EQ(app_test::Context().OpenChildCount(), 1);
  ASSERT_EQ(app_test::Children().size(), 1u);
  EXPECT_EQ(app_test::Children()[0]->layerList->GetItemCount(), 2);
}

TEST_F(MyFrameTest, CorruptLibraryOpensNoChildAndReportsTheError) {
  const std::string lib = dir_ + "/broken.db";
  ASSERT_EQ(mkdir(lib.c_str(), 0777), 0);
  // An info file holding plain text makes a directory that the loader tries and fails to read.
  std::ofstream(lib + "/info") << "not a library";
  wxArrayString paths;
  paths.Add(lib);
  app_test::Frame()->OpenDroppedFiles(paths);
  app_test::Pump();
  EXPECT_TRUE(app_test::Children().empty());
  EXPECT_EQ(app_test::Context().OpenChildCount(), 0);
  EXPECT_TRUE(app_test::Frame()->GetStatusBar()->GetStatusText(0).StartsWith("ERROR: LIBIN: "))
      << app_test::Frame()->GetStatusBar()->GetStatusText(0);
}

TEST_F(MyFrameTest, ImportingTwiceProposesTheExistingDirectory) {
  ASSERT_NE(Import("chip.gds"), nullptr);
  // An empty answer to the directory prompt opens no second window, so the count stays at one.
  prompts_->directories.push_back("");
  Import("chip.gds");
  EXPECT_TRUE(Asked("Automatic lib directory exists. Provide library directory name for " + dir_ + "/chip.gds [" +
                    dir_ + "/chip.db]"));
  EXPECT_EQ(app_test::Context().OpenChildCount(), 1);
}

TEST_F(MyFrameTest, NewLibraryRefusesADirectoryHoldingALibrary) {
  const std::string lib = dir_ + "/old";
  ASSERT_EQ(mkdir(lib.c_str(), 0777), 0);
  // A one-byte info.gz in the directory is enough for the command to refuse it.
  std::ofstream(lib + "/info.gz").put('x');
  prompts_->directories.push_back(lib);
  wxCommandEvent command(wxEVT_MENU, kCmdNewLibrary);
  app_test::Frame()->GetEventHandler()->ProcessEvent(command);
  EXPECT_TRUE(Asked("Directory " + lib + " already holds a library, use Load"));
  EXPECT_TRUE(app_test::Children().empty());
}

TEST_F(MyFrameTest, NewLibraryOpensItsTopCell) {
  const std::string lib = dir_ + "/libs/new1";
  ASSERT_EQ(mkdir((dir_ + "/libs").c_str(), 0777), 0);
  prompts_->directories.push_back(lib);
  // Scripted answers in order: the top cell's name, then the text asked for after it.
  prompts_->texts = {"TOP", "-10 -10 10 10"};
  wxCommandEvent command(wxEVT_MENU, kCmdNewLibrary);
  app_test::Frame()->GetEventHandler()->ProcessEvent(command);
  app_test::Pump();
  ASSERT_EQ(app_test::Children().size(), 1u);
  EXPECT_EQ(app_test::Context().OpenChildCount(), 1);
  EXPECT_TRUE(wxDirExists(lib));
  // Making the library switches the working directory to the folder that holds it.
  EXPECT_EQ(wxGetCwd(), wxString(dir_ + "/libs"));
  ViewSession& session = app_test::Children()[0]->Session();
  ASSERT_NE(session.TopCell(), nullptr);
  const Library& library = *session.GetLibrary();
  // The named cell is the library's top and its only root, and the info is marked dirty because
  // nothing is saved yet.
  EXPECT_EQ(library.FindIndex("TOP"), session.TopCellId());
  EXPECT_EQ(library.roots, std::vector<uint32_t>{uint32_t(session.TopCellId())});
  EXPECT_NE(library.Flags() & kLibInfoDirty, 0u);
  // The view depth is one more than the library's depth.
  EXPECT_EQ(session.Settings().depth, int32_t(library.depth) + 1);
  // The new library is unsaved: closing its window asks.
  prompts_->messageAnswers.push_back(wxYES);
  wxCommandEvent close(wxEVT_MENU, kCmdClose);
  app_test::Children()[0]->GetEventHandler()->ProcessEvent(close);
  app_test::Pump();
  EXPECT_TRUE(app_test::Children().empty());
}

TEST_F(MyFrameTest, NewLibraryWithoutANameLeavesNoWindow) {
  prompts_->directories.push_back(dir_ + "/fresh");
  // An empty cell name stops the command after the directory is made. The directory stays, no
  // window opens and the working directory is unchanged.
  prompts_->texts.push_back("");
  wxCommandEvent command(wxEVT_MENU, kCmdNewLibrary);
  app_test::Frame()->GetEventHandler()->ProcessEvent(command);
  app_test::Pump();
  EXPECT_TRUE(app_test::Children().empty());
  EXPECT_EQ(app_test::Context().OpenChildCount(), 0);
  EXPECT_TRUE(wxDirExists(dir_ + "/fresh"));
  EXPECT_EQ(wxGetCwd(), wxString(dir_));
}

TEST_F(MyFrameTest, ClosingTheLastWindowOfAModifiedLibraryAsks) {
  MyChild* child = Import("chip.gds");
  ASSERT_NE(child, nullptr);
  // Setting the change bit by hand makes the library count as modified without editing it.
  ChangeBits(*child->Session().GetLibrary()) |= kLibCellsChanged;
  // Answering No to the close question keeps the window.
  prompts_->messageAnswers.push_back(wxNO);
  wxCommandEvent close(wxEVT_MENU, kCmdClose);
  child->GetEventHandler()->ProcessEvent(close);
  app_test::Pump();
  EXPECT_TRUE(Asked("has unsaved changes, close anyhow?"));
  ASSERT_EQ(app_test::Children().size(), 1u);

  prompts_->messageAnswers.push_back(wxNO);
  const size_t exits = app_test::ExitCodes().size();
  // The frame asks again and No cancels the exit, so no exit code is recorded.
  app_test::Frame()->Close(false);
  EXPECT_EQ(app_test::ExitCodes().size(), exits);

  ChangeBits(*child->Session().GetLibrary()) &= ~kLibCellsChanged;
  // With the bit cleared nothing asks, and the frame exits with code 0.
  app_test::Frame()->Close(false);
  ASSERT_EQ(app_test::ExitCodes().size(), exits + 1);
  EXPECT_EQ(app_test::ExitCodes().back(), 0);
}

TEST_F(MyFrameTest, ClosingWithMoreThanThreeWindowsAsks) {
  AppContext& context = app_test::Context();
  ASSERT_EQ(context.OpenChildCount(), 0);
  // Only the counter is raised and no windows exist, so the question can come only from the count
  // of four.
  for (int i = 0; i < 4; ++i) context.CountChildOpened();
  prompts_->messageAnswers.push_back(wxNO);
  const size_t exits = app_test::ExitCodes().size();
  app_test::Frame()->Close(false);
  EXPECT_TRUE(Asked("4 windows still open, close anyhow?"));
  EXPECT_EQ(app_test::ExitCodes().size(), exits);
  // At three open windows the frame closes without asking, and the exit runs.
  context.CountChildClosed();
  prompts_->asked.clear();
  app_test::Frame()->Close(false);
  EXPECT_TRUE(prompts_->asked.empty());
  EXPECT_EQ(app_test::ExitCodes().size(), exits + 1);
  // Brings the counter back to zero: the close above plus these three balance the four opens.
  for (int i = 0; i < 3; ++i) context.CountChildClosed();
}

TEST_F(MyFrameTest, ActivatingALayerRowTogglesItsVisibility) {
  MyChild* child = Import("chip.gds");
  ASSERT_NE(child, nullptr);
  LayerInfo& layer = child->Session().GetLibrary()->layerMap.begin()->second;
  // The test reads the top bit of the layer's colour word as its hidden flag and expects
  // activation to flip it.
  const bool hidden = (layer.colour & 0x80000000u) != 0;
  canvastest::PaintCanvas(*child->canvas);
  wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, child->layerList->GetId());
  activate.SetEventObject(child->layerList);
  activate.m_itemIndex = 0;
  child->layerList->GetEventHandler()->ProcessEvent(activate);
  EXPECT_NE((layer.colour & 0x80000000u) != 0, hidden);
  EXPECT_TRUE(child->canvas->ViewChanged());
  // The low three bytes of the colour word are read as red, green and blue.
  const wxColour colour(layer.colour & 0xFF, (layer.colour >> 8) & 0xFF, (layer.colour >> 16) & 0xFF);
  // A layer that was hidden and is now shown expects the colour as its style row's background; one
  // now hidden expects it as the text colour.
  if (hidden) {
    EXPECT_EQ(child->styleList->GetItemBackgroundColour(0), colour);
  } else {
    EXPECT_EQ(child->styleList->GetItemTextColour(0), colour);
  }
}

TEST_F(MyFrameTest, LayerPanelCreatesLayersAndChangesStyles) {
  MyChild* child = Import("chip.gds");
  ASSERT_NE(child, nullptr);
  Library& library = *child->Session().GetLibrary();
  // Clearing the dirty bit first lets the check below see that creating a layer sets it again.
  ChangeBits(library) &= ~kLibInfoDirty;

  // Three right clicks on the column header each ask for a layer and datatype. 600 is rejected,
  // then 300, and "5 44" is accepted; each rejection shows a message answered OK.
  prompts_->texts = {"600 0", "5 300", "5 44"};
  prompts_->messageAnswers = {wxOK, wxOK};
  for (int i = 0; i < 3; ++i) {
    wxListEvent create(wxEVT_LIST_COL_RIGHT_CLICK, child->layerList->GetId());
    create.SetEventObject(child->layerList);
    child->layerList->GetEventHandler()->ProcessEvent(create);
  }
  EXPECT_TRUE(Asked("Layer must be a whole number from 0 to 511, not \"600\""));
  EXPECT_TRUE(Asked("Datatype must be a whole number from 0 to 255, not \"300\""));
  ASSERT_EQ(child->layerList->GetItemCount(), 3);
  // The map key combines the pair as layer times 256 plus datatype: 5 * 256 + 44 = 1324.
  EXPECT_EQ(library.layerMap.count(5 * 256 + 44), 1u);
  EXPECT_NE(library.Flags() & kLibInfoDirty, 0u);

  // A right click on the first style row takes the scripted style 5, which must set cross hatch on
  // the first layer and show it as "++".
  prompts_->styles = {5};
  wxListEvent style(wxEVT_LIST_ITEM_RIGHT_CLICK, child->styleList->GetId());
  style.SetEventObject(child->styleList);
  style.m_itemIndex = 0;
  child->styleList->GetEventHandler()->ProcessEvent(style);
  EXPECT_EQ(library.layerMap.begin()->second.brushStyle, uint32_t(wxBRUSHSTYLE_CROSS_HATCH));
  EXPECT_EQ(child->styleList->GetItemText(0), "++");
}

// Queues the command as the toolbar would, and pumps so it runs before the caller checks.
void PostToFrame(int id) {
  app_test::Frame()->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id));
  app_test::Pump();
}

TEST_F(MyFrameTest, ToolbarForwardersWithoutAChildDoNothing) {
  app_test::Frame()->SetStatusText("Ready", 0);
  // With no window open, every forwarded tool command must do nothing: no window, no prompt, and
  // the status text unchanged.
  for (int id : app_test::kChildToolIds) PostToFrame(id);
  EXPECT_TRUE(app_test::Children().empty());
  EXPECT_TRUE(prompts_->asked.empty());
  EXPECT_EQ(app_test::Frame()->GetStatusBar()->GetStatusText(0), "Ready");
}

TEST_F(MyFrameTest, ZoomForwardersActOnTheActiveChildsCanvas) {
  MyChild* first = Import("a.gds");
  MyChild* second = Import("b.gds");
  ASSERT_NE(first, second);
  ASSERT_EQ(app_test::Frame()->GetActiveChild(), second);
  second->canvas->Update();
  app_test::Pump();
  ASSERT_GT(second->Session().View().scale, 0.0);
  MyCanvas& canvas = *second->canvas;
  ViewSession& session = second->Session();
  // A zero cell-size limit lets the final check show that View All puts back the user's limit.
  DisplaySettings settings = session.Settings();
  settings.cellSizeLimit = 0;
  session.ApplySettings(settings);
  prompts_->asked.clear();

  // Each step posts a command to the frame and gives the active window's magnification after it.
  // Zoom goes to 4, 16 and back to 4, Save, Extract and Print leave it, and Zoom Out returns it to
  // 1; the first window stays at 1 throughout.
  const struct {
    int id;
    double magnification;
  } steps[] = {{kCmdZoomIn4X, 4.0}, {kCmdZoomIn4X, 16.0}, {kCmdZoomOut4X, 4.0}, {kCmdSave, 4.0},
               {kCmdExtract, 4.0},  {kCmdPrint, 4.0},     {kCmdZoomOut, 1.0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    PostToFrame(step.id);
    EXPECT_EQ(session.View().magnification, step.magnification);
    EXPECT_EQ(first->Session().View().magnification, 1.0);
  }
  // View All is the full view with the user's cell-size limit, not a zoom out by four.
  EXPECT_EQ(session.Settings().cellSizeLimit, session.Settings().userCellSizeLimit);
  int sx = -1, sy = -1;
  // View All scrolls the canvas back to its origin.
  canvas.GetViewStart(&sx, &sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);
  EXPECT_TRUE(prompts_->asked.empty());
}

}  // namespace
