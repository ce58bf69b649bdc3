// The roads of the main frame that open child windows, and the child's menu bar.
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include "app/app_context.h"
#include "app/core/child_logic.h"
#include "app/core/command_table.h"
#include "app/my_child.h"
#include "app/my_frame.h"
#include "app/prompts.h"
#include "canvas/my_canvas.h"
#include "canvas/view/document.h"
#include "canvas/view/instance_commands.h"
#include "canvas/view/view_session.h"
#include "db/cell.h"
#include "db/error.h"
#include "db/layout_limits.h"
#include "db/library.h"
#include "resources/mdi_icn.xpm"

namespace {

// Converts to UTF-8 bytes for the session and library calls, which take std::string.
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// Gives the new library its top cell; false when the user gave no name, or one with control
// characters.
bool StartNewLibrary(MyChild* child, const wxString& directory) {
  // The prompt offers "TOP" as the default name; an empty answer means no library is started.
  const std::string name = ToUtf8(ThePrompts().GetText("Enter new cell name", "New Top Cell", "TOP"));
  if (name.empty()) return false;
  if (HasControlCharacter(name)) {
    ThePrompts().MessageBox(child->canvas, kControlCharacterName, "Wrong Input", wxOK | wxCENTRE);
    return false;
  }
  // Reached only after the name passed both checks, so the session never receives an empty or
  // control-character name.
  child->Session().StartNewLibrary(ToUtf8(directory), name);
  return true;
}

}  // namespace

// Opens the BeginChild/EndChild pair: the caller fills the new window's session between them, and
// on failure destroys the window instead of calling EndChild.
MyChild* MyFrame::BeginChild(const wxString& title) {
  // Only the new window stays open in front.
  if (wxMDIChildFrame* active = GetActiveChild()) active->Iconize(true);
  auto* child = new MyChild(this, title);
  ApplyViewColours(child->Session());
  return child;
}

void MyFrame::EndChild(MyChild* child) {
  // Scrolling uses 20-pixel units, with ScrollUnits turning the client size into a unit count.
  const wxSize size = child->canvas->GetClientSize();
  child->canvas->SetScrollbars(20, 20, ScrollUnits(size.x), ScrollUnits(size.y), 0, 0);
  // A document is listed once, by the road that opened its library.
  documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                  [](const std::weak_ptr<Document>& entry) { return entry.expired(); }),
                   documents_.end());
  documents_.push_back(child->Session().SharedDocument());
  CreateChildMenuBar(child);
  child->RefreshLayerList();
  child->UpdateTree();
}

// When conversion reports failure, the half-built window is destroyed and null returned, so no
// document is listed for it.
MyChild* MyFrame::ConvertedChild(const wxString& file, const wxString& directory, bool oasis) {
  MyChild* child = BeginChild(file);
  const std::string path = ToUtf8(file), libraryDir = ToUtf8(directory);
  const bool converted =
      oasis ? child->Session().ConvertOASIS(path, libraryDir) : child->Session().ConvertGDS(path, libraryDir);
  if (!converted) {
    child->Destroy();
    return nullptr;
  }
  EndChild(child);
  return child;
}

MyChild* MyFrame::CreateLibraryChild(const wxString& directory, bool isNew) {
  // A new library needs its directory accepted by RefusesLibraryDirectory; a missing directory is
  // then created.
  if (isNew && RefusesLibraryDirectory(directory)) return nullptr;
  if (isNew && !wxDirExists(directory)) wxMkdir(directory, wxS_DIR_DEFAULT);
  // A library already open elsewhere is not loaded twice. Its Document is shared with a cell
  // window on its first root, or -1 when it has no roots.
  if (std::shared_ptr<Document> shown = isNew ? nullptr : OpenLibraryIn(ToUtf8(directory))) {
    const Library& library = shown->GetLibrary();
    return CreateCellChild(directory, shown, library.roots.empty() ? -1 : int32_t(library.roots.front()));
  }
  MyChild* child = BeginChild(directory);
  bool opened = false;
  // A thrown Error is reported and leaves opened false, so the window is destroyed below.
  try {
    opened = isNew ? StartNewLibrary(child, directory) : child->Session().LoadLibrary(ToUtf8(directory));
  } catch (const Error& error) {
    ReportError(error.Tag(), error.Message());
  }
  if (!opened) {
    child->Destroy();
    return nullptr;
  }
  EndChild(child);
  return child;
}

// Returns the first open document whose library lies in the directory, or null when none does.
std::shared_ptr<Document> MyFrame::OpenLibraryIn(const std::string& directory) const {
  for (const std::shared_ptr<Document>& document : OpenDocuments()) {
    if (document->GetLibrary().IsInDirectory(directory)) return document;
  }
  return nullptr;
}

MyChild* MyFrame::CreateGDSChild(const wxString& file, const wxString& directory) {
  return ConvertedChild(file, directory, false);
}

MyChild* MyFrame::CreateOASISChild(const wxString& file, const wxString& directory) {
  return ConvertedChild(file, directory, true);
}

// Skips EndChild because the document it shares is already listed; pushing it again would list it
// twice. ShareDocument must come before the menu bar, whose Show Texts check reads the session's
// settings.
MyChild* MyFrame::CreateCellChild(const wxString& title, std::shared_ptr<Document> document, int32_t id) {
  MyChild* child = BeginChild(title);
  const wxSize size = child->canvas->GetClientSize();
  child->canvas->SetScrollbars(20, 20, ScrollUnits(size.x), ScrollUnits(size.y), 0, 0);
  ViewSession& session = child->Session();
  session.ShareDocument(std::move(document));
  CreateChildMenuBar(child);
  child->RefreshLayerList();
  session.SetTopCell(id);
  DisplaySettings settings = session.Settings();
  // The display depth is set one past the library's depth, so a library of depth 3 is shown to
  // depth 4.
  settings.depth = static_cast<int32_t>(session.GetLibrary()->depth) + 1;
  session.ApplySettings(settings);
  child->UpdateTree();
  return child;
}

namespace {

// Separators come from kSeparator ids, and every other id is resolved within the layout's own
// menu. The only sub-menu built is SaveSubMenu.
wxMenu* BuildMenu(const MenuLayout& layout, const std::vector<uint16_t>& keyBindings) {
  auto* menu = new wxMenu;
  for (int id : layout.ids) {
    if (id == kSeparator) {
      menu->AppendSeparator();
      continue;
    }
    const Command& command = *FindCommand(layout.menu, id);
    const wxString label = wxString::FromUTF8(MenuItemLabel(command, keyBindings));
    if (command.kind == CommandKind::kSubMenu) {
      // The sub-menu entry gets no Enable call, since its CommandHandler is empty.
      menu->Append(id, label, BuildMenu(SaveSubMenu(), keyBindings), command.help);
    } else {
      menu->Append(id, label, command.help, command.kind == CommandKind::kCheck ? wxITEM_CHECK : wxITEM_NORMAL);
      // Items whose command has no handler are shown but disabled.
      menu->Enable(id, command.handler.Exists());
    }
  }
  return menu;
}

}  // namespace

// CountAsOpen runs before the count check below, so the first window sees a count of 1.
void MyFrame::CreateChildMenuBar(MyChild* child) {
  child->canvas->SetCursor(wxCursor(wxCURSOR_ARROW));
  child->CountAsOpen();
  child->SetIcon(wxIcon(mdi_icn_xpm));
  auto* bar = new wxMenuBar;
  for (const MenuLayout& layout : ChildMenuBar()) bar->Append(BuildMenu(layout, KeyBindings()), layout.title);
  bar->Check(kCmdShowTexts, child->Session().Settings().showTexts != 0);
  child->SetMenuBar(bar);
  // Child tools are enabled only when this is the single open child; later windows find them
  // already on.
  if (context_.OpenChildCount() == 1) EnableChildTools(true);
  child->Show();
  child->Activate();
  // The notebook decides a tab's size only once it is shown: lay the panes out for it now.
  child->LayoutChildPanes();
}
