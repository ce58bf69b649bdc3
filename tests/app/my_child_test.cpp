/*
 * Drives a document window through the running application. Each test imports a layout and sends
 * the window size, menu, key and mouse events, either as the toolkit would or through the display
 * server. It then checks the session settings, menu checks, canvas size and drawn pixels that
 * result. Both fixtures build on the shared window fixture, whose Import and prompts_ supply the
 * window and the scripted answers to its dialogs. Most checks follow an event with app_test::Pump
 * so that queued events and redraws have run before state is read. Tests that change frame-wide
 * state (key bindings, view colours, the frame size) put it back at the end, so later tests start
 * from the same frame.
 */
#include "app/my_child.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/core/command_ids.h"
#include "app/core/keybind.h"
#include "app/korvane.h"
#include "app/my_frame.h"
#include "canvas/grid_points.h"
#include "canvas/my_canvas.h"
#include "canvas/rgb_colour.h"
#include "db/library.h"
#include "tests/app/app_environment.h"
#include "tests/app/scripted_prompts.h"
#include "tests/app/window_fixture.h"
#include "tests/canvas/canvas_paint.h"

namespace {

class MyChildTest : public app_test::AppWindowTest {
 protected:
  // Runs events until done holds, for up to a second: input from the X server arrives late.
  static bool WaitUntil(const std::function<bool()>& done) {
    // Fifty rounds of 20 ms give the one-second limit; done is checked once more after the loop,
    // so a result that arrives during the last sleep still counts.
    for (int i = 0; i < 50 && !done(); ++i) {
      app_test::Pump();
      wxMilliSleep(20);
    }
    return done();
  }

  // Imports chip.gds and lets its window draw once.
  MyChild* DrawnChip() {
    MyChild* child = Import("chip.gds");
    if (child) {
      // Update forces the pending paint now, so the canvas has a drawn view and its coordinates
      // before keys or clicks are sent.
      child->canvas->Update();
      app_test::Pump();
    }
    return child;
  }
};

// Sends a key as the toolkit does, to the focused canvas; true when a command took it.
bool PressKey(MyCanvas* canvas, int keyCode, int modifiers) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = keyCode;
  key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
  key.m_altDown = (modifiers & wxMOD_ALT) != 0;
  key.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
  key.SetEventObject(canvas);
  // ProcessEvent reports whether some handler consumed the key, and that is the result returned;
  // Pump first lets any command the key queued run to its end.
  const bool taken = canvas->GetEventHandler()->ProcessEvent(key);
  app_test::Pump();
  return taken;
}

TEST_F(MyChildTest, ResizeLaysOutOnlyBeyondTwentyPixels) {
  MyChild* child = Import("chip.gds");
  ASSERT_NE(child, nullptr);
  const wxSize client = child->GetClientSize();
  // lastWidth is 15 pixels short of the real width. A difference of 15 is within the twenty-pixel
  // slack, so the size event must neither lay out again nor touch the view.
  child->lastWidth = client.x - 15;
  // Painting first clears ViewChanged, so a later true can only come from the size event.
  canvastest::PaintCanvas(*child->canvas);
  wxSizeEvent small(child->GetSize());
  child->GetEventHandler()->ProcessEvent(small);
  EXPECT_EQ(child->lastWidth, client.x - 15);
  EXPECT_FALSE(child->canvas->ViewChanged());

  // At 21 pixels short the limit is crossed. Layout runs, records the full client width and gives
  // the canvas what is left after the layer panel and the tree.
  child->lastWidth = client.x - 21;
  wxSizeEvent large(child->GetSize());
  child->GetEventHandler()->ProcessEvent(large);
  EXPECT_EQ(child->lastWidth, client.x);
  EXPECT_TRUE(child->canvas->ViewChanged());
  EXPECT_EQ(child->canvas->GetSize().x, client.x - child->layerPanelWidth - child->treeWidth);
}

TEST_F(MyChildTest, ToggleCommandsFlipTheirOwnFlagAndCheckMark) {
  MyChild* child = Import("chip.gds");
  ASSERT_NE(child, nullptr);
  MyCanvas& canvas = *child->canvas;
  ViewSession& session = child->Session();
  const struct {
    int id;
    uint8_t DisplaySettings::*flag;
  } toggles[] = {{kCmdShowOutlines, &DisplaySettings::showOutlines},
                 {kCmdShowGrids, &DisplaySettings::showGrids},
                 {kCmdShowNames, &DisplaySettings::showNames},
                 {kCmdShowTexts, &DisplaySettings::showTexts}};
  // Two rounds take every flag through both states, so each command is checked turning its flag on
  // and then off again.
  for (int round = 0; round < 2; ++round) {
    for (const auto& toggle : toggles) {
      SCOPED_TRACE(toggle.id);
      std::vector<uint8_t> flags;
      // Snapshot of all four flags before the command, to check that only the toggled one changes.
      for (const auto& t : toggles) flags.push_back(session.Settings().*t.flag);
      canvastest::PaintCanvas(canvas);
      wxCommandEvent command(wxEVT_MENU, toggle.id);
      child->GetEventHandler()->ProcessEvent(command);
      // The grid points are an overlay: showing them redraws no scene.
      EXPECT_EQ(canvas.ViewChanged(), toggle.id != kCmdShowGrids);
      for (size_t i = 0; i < flags.size(); ++i) {
        // The toggled flag must be inverted and every other flag kept; the menu check of each must
        // match its new value.
        const uint8_t expected = toggles[i].id == toggle.id ? !flags[i] : flags[i];
        EXPECT_EQ(session.Settings().*toggles[i].flag, expected) << toggles[i].id;
        EXPECT_EQ(child->GetMenuBar()->IsChecked(toggles[i].id), expected != 0) << toggles[i].id;
      }
    }
  }
}

TEST_F(MyChildTest, ShowGridsTogglesItsCheckAndDrawsTheGridPoints) {
  MyChild* child = Import("chip.gds");
  ASSERT_NE(child, nullptr);
  MyCanvas& canvas = *child->canvas;
  ViewSession& session = child->Session();
  // What the window shows: the back buffer with the overlays over it.
  auto draw = [&canvas] {
    canvas.Update();
    app_test::Pump();
    const wxSize size = canvas.GetClientSize();
    wxBitmap shown(size.x, size.y, 24);
    {
      wxMemoryDC dc(shown);
      // OnDraw onto a memory bitmap yields the same composite the window paints, overlays
      // included.
      canvas.DoPrepareDC(dc);
      canvas.OnDraw(dc);
    }
    return shown.ConvertToImage();
  };
  auto toggle = [child] {
    child->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, kCmdShowGrids));
    app_test::Pump();
  };
  const wxImage before = draw();
  // Scene pass count before the toggle; the grid overlay must leave it unchanged.
  const int64_t passes = canvas.SceneDrawCount();
  toggle();
  EXPECT_EQ(session.Settings().showGrids, 1);
  EXPECT_TRUE(child->GetMenuBar()->IsChecked(kCmdShowGrids));
  const wxImage shown = draw();

  // Every grid point of the view (the grid of 5 units grown to a readable step) is marked.
  const Box window = session.View().VisibleWindow();
  // The plan gives the first grid coordinate and the step. The loops walk from there to the
  // window's far edge in database units and convert each point to device pixels.
  const GridPointPlan plan = PlanGridPoints(window, session.Settings().snapGrid,
                                            int32_t(session.GetLibrary()->unitsPerNm), session.View().PixelsPerUnit());
  ASSERT_GT(plan.step, 0);
  const wxColour outline = ToWxColour(session.Settings().outlineColour);
  auto isOutline = [&outline](const wxImage& image, int x, int y) {
    return image.GetRed(x, y) == outline.Red() && image.GetGreen(x, y) == outline.Green() &&
           image.GetBlue(x, y) == outline.Blue();
  };
  int points = 0, newlyDrawn = 0;
  for (int64_t y = plan.firstY; y <= window.y2; y += plan.step) {
    for (int64_t x = plan.firstX; x <= window.x2; x += plan.step) {
      const int px = session.View().ToDeviceX(int32_t(x)), py = session.View().ToDeviceY(int32_t(y));
      // Points within one pixel of the back buffer's edge are not counted.
      if (px < 1 || py < 1 || px >= canvas.BackBufferLogicalWidth() - 1 || py >= canvas.BackBufferLogicalHeight() - 1) {
        continue;
      }
      ++points;
      EXPECT_TRUE(isOutline(shown, px, py)) << x << "," << y;
      // Counts points that were not outline-coloured before the toggle. newlyDrawn equal to points
      // below means none of the marks came from the scene itself.
      newlyDrawn += !isOutline(before, px, py);
    }
  }
  // Requiring more than 20 points keeps the check from passing on an almost empty grid.
  EXPECT_GT(points, 20);
  EXPECT_EQ(newlyDrawn, points);
  EXPECT_EQ(canvas.SceneDrawCount(), passes);

  toggle();
  EXPECT_EQ(session.Settings().showGrids, 0);
  EXPECT_FALSE(child->GetMenuBar()->IsChecked(kCmdShowGrids));
  const wxImage hidden = draw();
  // With the grid off again, the composite must match the first image byte for byte. The length is
  // width times height times three because wxImage keeps three RGB bytes per pixel.
  EXPECT_TRUE(
      std::equal(hidden.GetData(), hidden.GetData() + hidden.GetWidth() * hidden.GetHeight() * 3, before.GetData()));
}

TEST_F(MyChildTest, KeysRunTheirBoundCommands) {
  MyChild* child = DrawnChip();
  ASSERT_NE(child, nullptr);
  MyCanvas* canvas = child->canvas;
  ViewSession& session = child->Session();
  MyFrame* frame = app_test::Frame();
  const std::vector<uint16_t> saved = frame->KeyBindings();
  // Bindings are changed for this test only; saved restores the four changed ids at the end.
  frame->SetKeyBinding(kCmdZoomIn4X, MakeKeyBinding(0, kKeyTab));
  frame->SetKeyBinding(kCmdZoomOut4X, MakeKeyBinding(0, kKeyLeft));
  frame->SetKeyBinding(kCmdShowGrids, MakeKeyBinding(3, kKeyDown));
  // Each row gives a key, its modifiers, whether a command took it, and the magnification and grid
  // flag expected after it. Traced: Tab zooms 1 to 4 to 16, Left zooms out to 4, Home returns to 1
  // and Tab goes to 4 again. Shift+Down turns the grids on, plain Down and Ctrl+Shift+Home run
  // nothing, numpad Home returns to 1, and D runs nothing.
  const struct {
    int keyCode;
    int modifiers;
    bool taken;
    double magnification;
    uint8_t showGrids;
  } presses[] = {
      {WXK_TAB, wxMOD_NONE, true, 4.0, 0},         {WXK_TAB, wxMOD_NONE, true, 16.0, 0},
      {WXK_LEFT, wxMOD_NONE, true, 4.0, 0},        {WXK_HOME, wxMOD_NONE, true, 1.0, 0},
      {WXK_TAB, wxMOD_NONE, true, 4.0, 0},         {WXK_DOWN, wxMOD_SHIFT, true, 4.0, 1},
      {WXK_DOWN, wxMOD_NONE, false, 4.0, 1},       {WXK_HOME, wxMOD_CONTROL | wxMOD_SHIFT, false, 4.0, 1},
      {WXK_NUMPAD_HOME, wxMOD_NONE, true, 1.0, 1}, {'D', wxMOD_NONE, false, 1.0, 1},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(testing::Message() << p.keyCode << " " << p.modifiers);
    EXPECT_EQ(PressKey(canvas, p.keyCode, p.modifiers), p.taken);
    EXPECT_EQ(session.View().magnification, p.magnification);
    EXPECT_EQ(session.Settings().showGrids, p.showGrids);
  }
  // A letter bound in lower case, as a configuration file may bind it.
  frame->SetKeyBinding(kCmdShowNames, MakeKeyBinding(2, 'q'));
  // Alt+Q arriving in upper case must still match the lower-case binding.
  EXPECT_TRUE(PressKey(canvas, 'Q', wxMOD_ALT));
  EXPECT_EQ(session.Settings().showNames, 1);
  // saved is indexed by command id, so each changed binding gets its earlier value back.
  for (int id : {kCmdZoomIn4X, kCmdZoomOut4X, kCmdShowGrids, kCmdShowNames}) frame->SetKeyBinding(id, saved[id]);
}

// Home end to end, from the X server through GTK's key handling.
TEST_F(MyChildTest, HomeKeyShowsTheFullView) {
  MyChild* child = DrawnChip();
  ASSERT_NE(child, nullptr);
  MyCanvas* canvas = child->canvas;
  ViewSession& session = child->Session();
  // Zooming in first means a return to magnification 1 can only come from the Home key.
  child->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, kCmdZoomIn4X));
  app_test::Pump();
  ASSERT_EQ(session.View().magnification, 4.0);
  wxUIActionSimulator keys;
  // Without a window manager the keyboard focus follows the pointer.
  keys.MouseMove(canvas->GetScreenPosition() + wxPoint(50, 50));
  app_test::Pump();
  canvas->SetFocus();
  app_test::Pump();
  // The key goes through the X server, so its effect arrives later and WaitUntil polls for it.
  keys.Char(WXK_HOME);
  EXPECT_TRUE(WaitUntil([&session] { return session.View().magnification == 1.0; }));
}

// Single letters and Alt+D, end to end from the X server, once the user has clicked a row of
// the layer list: the list's type-ahead and the "&DRC" menu title must not take them.
TEST_F(MyChildTest, KeysRunTheirCommandsWithTheFocusInTheLayerList) {
  MyChild* child = DrawnChip();
  ASSERT_NE(child, nullptr);
  ViewSession& session = child->Session();
  // The selection is 4000 by 1000. After the key's command the box must be 4000 high, a change the
  // list's type-ahead could not make.
  session.Edit().selectionRing.AddRectangle(Box(0, 0, 4000, 1000));
  wxUIActionSimulator input;
  wxRect row;
  ASSERT_TRUE(child->layerList->GetItemRect(0, row));
  input.MouseMove(child->layerList->ClientToScreen(row.GetPosition()) + wxPoint(10, row.height / 2));
  app_test::Pump();
  input.MouseClick();
  app_test::Pump();
  // The click must have selected row 0 of the layer list before the keys are typed.
  ASSERT_EQ(child->FirstSelectedLayerRow(), 0);
  input.Char('r');
  EXPECT_TRUE(WaitUntil([&session] { return session.Edit().selectionRing.GetBoundingBox().Height() == 4000; }));
  // Alt+D must reach the key binding and set orderedDraw, not open the menu whose title carries
  // the D mnemonic.
  input.Char('d', wxMOD_ALT);
  EXPECT_TRUE(WaitUntil([&session] { return session.Settings().orderedDraw == 1; }));
}

TEST_F(MyChildTest, ChangeColorSetsTheFrameColourForEveryWindow) {
  MyChild* first = Import("a.gds");
  MyChild* second = Import("b.gds");
  // Distinct pointers show the second import opened its own window.
  ASSERT_NE(first, second);
  MyFrame* frame = app_test::Frame();
  const wxColour background = frame->ViewColour(ViewColourItem::kBackground);
  const wxColour highlight = frame->ViewColour(ViewColourItem::kInstanceHighlight);
  auto changeColor = [second] {
    second->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, kCmdChangeColor));
    app_test::Pump();
  };
  // Cancelled at the choice: nothing changes.
  changeColor();
  EXPECT_TRUE(Asked("Select item to change color"));
  EXPECT_EQ(frame->ViewColour(ViewColourItem::kBackground), background);

  // The scripted colour dialog answers (10, 20, 30).
  const wxColour chosen(10, 20, 30);
  // Items 1 and 0 answer the next two choices in order. The two commands therefore set the two
  // colours one after the other, each to the scripted colour.
  prompts_->items = {1, 0};
  changeColor();
  changeColor();
  EXPECT_EQ(frame->ViewColour(ViewColourItem::kInstanceHighlight), chosen);
  EXPECT_EQ(frame->ViewColour(ViewColourItem::kBackground), chosen);
  // The frame's new colours reach the settings of every open window, not just the window that ran
  // the command.
  for (MyChild* child : {first, second}) {
    EXPECT_EQ(child->Session().Settings().backgroundColour, ToRgb(chosen));
    EXPECT_EQ(child->Session().Settings().instanceHighlightColour, ToRgb(chosen));
  }
  second->canvas->Update();
  app_test::Pump();
  // After a redraw, the back buffer's corner pixel must be in the chosen colour.
  const wxImage image = second->canvas->BackBuffer()->ConvertToImage();
  EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)), chosen);
  // A window opened later takes the frame's colours too.
  MyChild* third = Import("c.gds");
  EXPECT_EQ(third->Session().Settings().backgroundColour, ToRgb(chosen));
  EXPECT_EQ(third->Session().Settings().instanceHighlightColour, ToRgb(chosen));
  // Restoring both colours keeps the frame's defaults for later tests.
  frame->SetViewColour(ViewColourItem::kBackground, background);
  frame->SetViewColour(ViewColourItem::kInstanceHighlight, highlight);
}

TEST_F(MyChildTest, ResizingTheMainWindowLaysTheChildOutOnlyBeyondTwentyPixels) {
  MyChild* child = DrawnChip();
  ASSERT_NE(child, nullptr);
  MyCanvas& canvas = *child->canvas;
  const wxSize frameSize = app_test::Frame()->GetSize();
  const int width = child->GetClientSize().x, canvasWidth = canvas.GetSize().x;
  // The X server reports the new size back some time after the request.
  auto resizeFrame = [&frameSize, child, width](int narrower) {
    app_test::Frame()->SetSize(frameSize.x - narrower, frameSize.y);
    for (int i = 0; i < 100 && child->GetClientSize().x != width - narrower; ++i) {
      app_test::Pump();
      wxMilliSleep(10);
    }
    app_test::Pump();
  };

  // At 15 pixels narrower the change is within the slack, so lastWidth and the canvas keep their
  // old widths although the client area shrank.
  resizeFrame(15);
  EXPECT_EQ(child->GetClientSize().x, width - 15);
  EXPECT_EQ(child->lastWidth, width);
  EXPECT_EQ(canvas.GetSize().x, canvasWidth);

  // Compared with the width laid out last, which is still the original since the 15-pixel change
  // was skipped, 21 pixels crosses the limit. Layout runs and the canvas loses the same 21 pixels.
  resizeFrame(21);
  EXPECT_EQ(child->GetClientSize().x, width - 21);
  EXPECT_EQ(child->lastWidth, width - 21);
  EXPECT_EQ(canvas.GetSize().x, canvasWidth - 21);
  // The scene was drawn again, at the new size.
  canvas.Update();
  app_test::Pump();
  EXPECT_EQ(canvas.BackBufferLogicalWidth(), canvas.GetClientSize().x);
  // Narrowing by 0 puts the frame back at its original size for later tests.
  resizeFrame(0);
}

}  // namespace

namespace {

// Runs the optimize command synchronously and reads the frame's first status field, where the
// outcome is reported.
class OptimizeDbTest : public app_test::AppWindowTest {
 protected:
  void RunOptimize(MyChild* child) {
    wxCommandEvent command(wxEVT_MENU, kCmdOptimizeDb);
    child->GetEventHandler()->ProcessEvent(command);
    app_test::Pump();
  }
  std::string MainStatus() const { return std::string(app_test::Frame()->GetStatusBar()->GetStatusText(0).utf8_str()); }
};

TEST_F(OptimizeDbTest, SmallLibraryNeedsNoOptimization) {
  MyChild* child = Import("chip.gds");
  ASSERT_NE(child, nullptr);
  const int32_t cells = child->Session().GetLibrary()->CellCount();
  RunOptimize(child);
  // The status text and an unchanged cell count show the command left a small library alone.
  EXPECT_EQ(MainStatus(), "No optimization required");
  EXPECT_EQ(child->Session().GetLibrary()->CellCount(), cells);
}

TEST_F(OptimizeDbTest, LargeCellIsTiledAndRedrawn) {
  // Boxes 400 um apart (1 nm units): the cell is larger than the 100 um tiles.
  const std::string path = dir_ + "/wide.gds";
  GdsBuilder b;
  b.LibraryHeader().BeginStructure("WIDE");
  for (int i = 0; i < 5; ++i) {
    // x steps by 100000 units, so the five 1000-unit boxes span 0 to 401000 units.
    const int x = i * 100000;
    b.Boundary(1, 0, {{x, 0}, {x + 1000, 0}, {x + 1000, 1000}, {x, 1000}, {x, 0}});
  }
  b.EndStructure().EndLibrary().WriteTo(path);
  // The scripted file answer makes kCmdGdsIn import this path.
  prompts_->files.push_back(path);
  wxCommandEvent import(wxEVT_MENU, kCmdGdsIn);
  app_test::Frame()->GetEventHandler()->ProcessEvent(import);
  app_test::Pump();
  auto* child = static_cast<MyChild*>(app_test::Frame()->GetActiveChild());
  ASSERT_NE(child, nullptr);
  const int32_t cells = child->Session().GetLibrary()->CellCount();
  const int64_t passes = child->canvas->SceneDrawCount();

  RunOptimize(child);
  child->canvas->Update();
  app_test::Pump();
  EXPECT_EQ(MainStatus(), "Ready");
  // Tiling adds cells and the scene is drawn again; a second run then finds nothing left to split.
  EXPECT_GT(child->Session().GetLibrary()->CellCount(), cells);
  EXPECT_GT(child->canvas->SceneDrawCount(), passes);
  RunOptimize(child);
  EXPECT_EQ(MainStatus(), "No optimization required");
  // The tiles are on disk: closing asks nothing.
  prompts_->asked.clear();
  // With nothing unsaved, closing asks no question and leaves no windows.
  SendCommand(child, kCmdClose);
  EXPECT_TRUE(prompts_->asked.empty());
  EXPECT_TRUE(app_test::Children().empty());
}

}  // namespace
