/*
 * Checks the command table against the menus built from it. Every id a layout places must resolve
 * through FindCommand in that layout's menu. Placed ids and table entries must match one to one,
 * with kCmdSave as the one repeat. Each entry must name exactly one kind of handler, and labels
 * must join with the key binding vector, indexed by command id, into menu text. The View and Edit
 * ids form the range that vector covers, and the frame keeps its own File entries, whose help text
 * can differ from the child's entry of the same id.
 */
#include "app/core/command_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/core/keybind.h"

namespace {

// Gathers the child window's menu layouts and the Save submenu into one list so each test walks
// every placed id; the frame's File menu is a list of Command values, not a layout, and is checked
// on its own.
std::vector<const MenuLayout*> AllLayouts() {
  std::vector<const MenuLayout*> layouts;
  for (const MenuLayout& m : ChildMenuBar()) layouts.push_back(&m);
  layouts.push_back(&SaveSubMenu());
  return layouts;
}

TEST(CommandTable, EveryMenuEntryExistsInItsMenu) {
  for (const MenuLayout* layout : AllLayouts()) {
    for (int id : layout->ids) {
      if (id == kSeparator) continue;
      // Streams the menu title and id so a failed lookup names the entry.
      EXPECT_NE(FindCommand(layout->menu, id), nullptr) << layout->title << " " << id;
    }
  }
  // Each frame File item must also exist in the child's File menu under the same id.
  for (const Command& c : FrameFileMenu()) EXPECT_NE(FindCommand(MenuId::kFile, c.id), nullptr) << c.id;
}

TEST(CommandTable, EveryCommandAppearsInExactlyOneMenuAndOnlySaveRepeats) {
  std::map<int, int> placed;
  for (const MenuLayout* layout : AllLayouts()) {
    for (int id : layout->ids) {
      // Separators are not commands and are left out of the count.
      if (id != kSeparator) ++placed[id];
    }
  }
  std::map<int, int> inTable;
  for (const Command& c : CommandTable()) ++inTable[c.id];
  // Placed ids and table entries must agree as multisets: a table entry with no menu slot, or a
  // slot with no entry, makes the two maps differ.
  EXPECT_EQ(placed, inTable);
  // kCmdSave is the one id counted twice, once as the File menu's entry and once inside the Save
  // submenu.
  for (const auto& [id, count] : inTable) EXPECT_EQ(count, id == kCmdSave ? 2 : 1) << id;
  // The File copy of Save opens the submenu rather than running a command itself.
  EXPECT_EQ(FindCommand(MenuId::kFile, kCmdSave)->kind, CommandKind::kSubMenu);
}

TEST(CommandTable, EveryEntryNamesOneHandlerAndTheFrameHasTheFileCommands) {
  const std::set<int> frameCommands = {kCmdExit,  kCmdNewLibrary, kCmdWorkingDir, kCmdLoadLibrary,
                                       kCmdGdsIn, kCmdOasisIn,    kCmdAbout};
  std::vector<Command> all = CommandTable();
  // Commands reached without a menu slot are held to the same handler rules.
  all.insert(all.end(), UnlistedCommands().begin(), UnlistedCommands().end());
  for (const Command& c : all) {
    const CommandHandler& h = c.handler;
    // Counts the handlers set: a session callback, a child callback or the frame flag; a submenu
    // entry must have none, every other entry exactly one.
    const int kinds = (h.session != nullptr) + (h.child != nullptr) + int(h.frame);
    EXPECT_EQ(kinds, c.kind == CommandKind::kSubMenu ? 0 : 1) << c.id;
    // The frame flag is set for exactly the seven listed commands and no other.
    EXPECT_EQ(h.frame, frameCommands.count(c.id) != 0) << c.id;
  }
  std::set<int> unlisted;
  for (const Command& c : UnlistedCommands()) unlisted.insert(c.id);
  // Exactly these four ids are reached without any menu entry.
  EXPECT_EQ(unlisted, (std::set<int>{kCmdIconize, kCmdMoveToCorner, kCmdShrinkClient, kCmdDeleteCell}));
}

TEST(CommandTable, ViewAndEditIdsAreTheBoundCommandsWithoutTheUnassignedOne) {
  std::set<int> ids;
  for (const MenuLayout& m : ChildMenuBar()) {
    if (m.menu != MenuId::kView && m.menu != MenuId::kEdit) continue;
    for (int id : m.ids) {
      if (id != kSeparator) ids.insert(id);
    }
  }
  std::set<int> expected;
  // Builds the contiguous id range the key bindings cover; kCmdUnassigned is the one id in it with
  // no menu item, so View and Edit together must hold every other id of the range and nothing
  // more.
  for (int id = kFirstBoundCommand; id <= kLastBoundCommand; ++id) {
    if (id != kCmdUnassigned) expected.insert(id);
  }
  EXPECT_EQ(ids, expected);
}

TEST(CommandTable, ChildMenuBarTitlesAndCheckItems) {
  std::vector<std::string> titles;
  for (const MenuLayout& m : ChildMenuBar()) titles.push_back(m.title);
  // Titles keep the & that marks the mnemonic letter, in menu bar order.
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&View", "&Edit", "&DRC", "&Help"}));
  std::set<int> checks;
  for (const Command& c : CommandTable()) {
    if (c.kind == CommandKind::kCheck) checks.insert(c.id);
  }
  // Exactly these seven entries are check items.
  EXPECT_EQ(checks, (std::set<int>{kCmdShowTreePanel, kCmdShowOutlines, kCmdShowGrids, kCmdShowNames, kCmdShowTexts,
                                   kCmdOrderedDraw, kCmdAccurateDraw}));
}

TEST(CommandTable, LabelsWithDefaultBindings) {
  const std::vector<uint16_t> bindings = DefaultKeyBindings();
  auto label = [&bindings](MenuId menu, int id) {
    // The bindings vector is indexed by command id; MakeAcceleratorLabel appends a tab and the
    // shortcut name, or nothing when no key is bound, as for Subtract Polygons.
    return MakeAcceleratorLabel(FindCommand(menu, id)->label, bindings[id]);
  };
  EXPECT_EQ(label(MenuId::kView, kCmdChangeDepth), "Change &Depth\tCtrl-D");
  EXPECT_EQ(label(MenuId::kEdit, kCmdSubtractPolygons), "Subtract Polygons");
  EXPECT_EQ(label(MenuId::kView, kCmdClearMemory), "Clear Memory\tCtrl-SPACE");
}

// An id past the end of the bindings has no shortcut; File labels keep their own.
TEST(CommandTable, MenuItemLabelsLookBindingsUpWithinTheTable) {
  const std::vector<uint16_t> bindings = DefaultKeyBindings();
  // Id kKeyBindingCount + 31 lies past the end of the bindings vector, and MenuItemLabel gives the
  // bare label for it; an empty vector gives the same.
  const Command late{kKeyBindingCount + 31, MenuId::kView, "Clear Rulers", "", CommandKind::kNormal, {}};
  EXPECT_EQ(MenuItemLabel(late, bindings), "Clear Rulers");
  EXPECT_EQ(MenuItemLabel(late, {}), "Clear Rulers");
  EXPECT_EQ(MenuItemLabel(*FindCommand(MenuId::kEdit, kCmdFlipYPolygon), bindings), "Flip&Y Polygon\tY");
  // A File label already ends in its own tab and key, and MenuItemLabel returns it as it stands.
  EXPECT_EQ(MenuItemLabel(*FindCommand(MenuId::kFile, kCmdExit), bindings), "Exit\tF10");
}

// The names of the ids against the labels the user sees, across every menu.
TEST(CommandTable, NamedIdsCarryTheirCommandsLabels) {
  // Each row pairs a menu and id with the exact label text, including the & mnemonic and, for
  // File, Save and Help items, the built-in shortcut.
  const struct {
    MenuId menu;
    int id;
    const char* label;
  } named[] = {
      {MenuId::kView, kCmdChangeDepth, "Change &Depth"},
      {MenuId::kView, kCmdShowGrids, "Show &Grids"},
      {MenuId::kView, kCmdZoomOut, "Zoom out"},
      {MenuId::kView, kCmdZoomOut4X, "&Zoom out 4X"},
      {MenuId::kView, kCmdZoomIn4X, "&Zoom in 4X"},
      {MenuId::kView, kCmdChangeTitle, "Change &Title"},
      {MenuId::kEdit, kCmdCancel, "Cancel"},
      {MenuId::kEdit, kCmdModifyInst, "Modify Inst"},
      {MenuId::kEdit, kCmdRecalculateCells, "Recalculate Cells"},
      {MenuId::kEdit, kCmdChangeDbUnit, "Change DB &Unit"},
      {MenuId::kFile, kCmdExit, "Exit\tF10"},
      {MenuId::kFile, kCmdPolyIn, "PolyIn\tCtrl-F4"},
      {MenuId::kFile, kCmdSaveConfig, "Save Config\tShift-F6"},
      {MenuId::kFile, kCmdPageSetup, "Page Setup\tF11"},
      {MenuId::kFile, kCmdClose, "Close\tF9"},
      {MenuId::kSave, kCmdSave, "Save DB\tShift-F7"},
      {MenuId::kSave, kCmdSaveBmp, "BMP\tShift-F8"},
      {MenuId::kDrc, kCmdRunAreaDrc, "Run Area DRC"},
      {MenuId::kHelp, kCmdAbout, "About\tF1"},
  };
  for (const auto& n : named) {
    const Command* command = FindCommand(n.menu, n.id);
    // ASSERT ends the test before a null command would be dereferenced on the next line.
    ASSERT_NE(command, nullptr) << n.label;
    EXPECT_STREQ(command->label, n.label);
  }
}

TEST(CommandTable, FrameMenuHasSixFileItemsInOrder) {
  std::vector<int> ids;
  for (const Command& c : FrameFileMenu()) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<int>{kCmdWorkingDir, kCmdNewLibrary, kCmdLoadLibrary, kCmdGdsIn, kCmdOasisIn, kCmdExit}));
  // The frame's New Library carries help text different from the child File entry with the same
  // id, so the two are separate Command values.
  EXPECT_STREQ(FrameFileMenu()[1].help, "New Library");
  EXPECT_STREQ(FindCommand(MenuId::kFile, kCmdNewLibrary)->help, "Open new library");
}

}  // namespace
