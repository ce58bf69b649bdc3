/*
 * Runs the application's main MDI frame: its toolbar, the key bindings, the three view colours
 * shared by every session of every open document, and the opening of libraries and of GDS or OASIS
 * layouts from menus, toolbar or drag and drop. Each menu event first clears a stale error from
 * the status bar, then reaches either the frame's own handlers or, for the tools in kChildTools,
 * the active child. Layout imports pass through ChooseImportDirectory before a child is created.
 * Closing asks about open windows and unsaved documents, then calls ExitNow.
 */
#include "app/my_frame.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/app_context.h"
#include "app/core/child_logic.h"
#include "app/core/command_table.h"
#include "app/core/keybind.h"
#include "app/exit_now.h"
#include "app/korvane.h"
#include "app/my_child.h"
#include "app/prompts.h"
#include "canvas/jobs/library_jobs.h"
#include "canvas/rgb_colour.h"
#include "canvas/view/document.h"
#include "canvas/view/view_session.h"
#include "db/error.h"
#include "db/library.h"
#include "db/log.h"
#include "resources/extract.xpm"
#include "resources/help.xpm"
#include "resources/load_layout.xpm"
#include "resources/load_library.xpm"
#include "resources/new_library.xpm"
#include "resources/print.xpm"
#include "resources/save.xpm"
#include "resources/view_all.xpm"
#include "resources/zoom_in.xpm"
#include "resources/zoom_out.xpm"

namespace {

// The tools that act on the active child, in toolbar order.
constexpr int kChildTools[] = {kCmdSave, kCmdExtract, kCmdZoomIn4X, kCmdZoomOut4X, kCmdZoomOut, kCmdPrint};

// Paths go to UTF-8 here and come back through FromUTF8, so non-ASCII characters survive the round
// trip to the library layer and the log.
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// The directory above path, through the platform's path rules.
wxString ParentDirectory(const wxString& path) {
  // DirName treats path as a directory even without a trailing separator, so RemoveLastDir drops
  // the last component: "/data/libs/chip" gives "/data/libs".
  wxFileName name = wxFileName::DirName(path);
  name.RemoveLastDir();
  return name.GetPath();
}

}  // namespace

MyFrame::MyFrame(AppContext& context, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxMDIParentFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame"), context_(context) {
  // The toolbar must exist before InitToolBar, which receives it through GetToolBar.
  CreateToolBar(wxNO_BORDER | wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY, "toolbar");
  InitKeyBindings();
  InitToolBar(GetToolBar());
  // Both the frame and its MDI client window accept drops, and both are bound to OnDropFiles
  // below, so a file dropped on either is handled.
  DragAcceptFiles(true);
  GetClientWindow()->DragAcceptFiles(true);

  Bind(wxEVT_MENU, &MyFrame::OnAbout, this, kCmdAbout);
  Bind(wxEVT_MENU, &MyFrame::OnWorkingDir, this, kCmdWorkingDir);
  Bind(wxEVT_MENU, &MyFrame::OnLoadLibrary, this, kCmdLoadLibrary);
  Bind(wxEVT_MENU, &MyFrame::OnSelectInputType, this, kCmdSelectInputType);
  Bind(wxEVT_MENU, &MyFrame::OnLoadGDS, this, kCmdGdsIn);
  Bind(wxEVT_MENU, &MyFrame::OnLoadOASIS, this, kCmdOasisIn);
  Bind(wxEVT_MENU, &MyFrame::OnQuit, this, kCmdExit);
  Bind(wxEVT_MENU, &MyFrame::OnNewLibrary, this, kCmdNewLibrary);
  // The child tools share one handler, which passes them on to the active child.
  for (int id : kChildTools) Bind(wxEVT_MENU, &MyFrame::OnForward, this, id);
  Bind(wxEVT_DROP_FILES, &MyFrame::OnDropFiles, this);
  GetClientWindow()->Bind(wxEVT_DROP_FILES, &MyFrame::OnDropFiles, this);
  Bind(wxEVT_SIZE, &MyFrame::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, &MyFrame::OnCloseWindow, this);
}

// Any earlier bindings are replaced by the defaults; ids without a default get no shortcut.
void MyFrame::InitKeyBindings() { keyBindings = DefaultKeyBindings(); }

// The switch has no default case, so kGeometryHighlight and any value outside the enum both return
// geometryHighlightColour.
const wxColour& MyFrame::ViewColour(ViewColourItem item) const {
  switch (item) {
    case ViewColourItem::kBackground: return backgroundColour;
    case ViewColourItem::kInstanceHighlight: return instanceHighlightColour;
    case ViewColourItem::kGeometryHighlight: break;
  }
  return geometryHighlightColour;
}

void MyFrame::SetViewColour(ViewColourItem item, const wxColour& colour) {
  switch (item) {
    case ViewColourItem::kBackground: backgroundColour = colour; break;
    case ViewColourItem::kInstanceHighlight: instanceHighlightColour = colour; break;
    case ViewColourItem::kGeometryHighlight: geometryHighlightColour = colour; break;
  }
  // After storing the colour, all three colours go to every session of every open document, so
  // every window changes at once.
  for (const std::shared_ptr<Document>& document : OpenDocuments()) {
    for (ViewSession* session : document->Sessions()) ApplyViewColours(*session);
  }
}

void MyFrame::ApplyViewColours(ViewSession& session) const {
  session.SetFrameColours(ToRgb(backgroundColour), ToRgb(instanceHighlightColour), ToRgb(geometryHighlightColour));
}

// documents_ holds weak pointers, so closed documents drop out here. The locked shared pointers
// keep each document alive while the caller uses the list.
std::vector<std::shared_ptr<Document>> MyFrame::OpenDocuments() const {
  std::vector<std::shared_ptr<Document>> open;
  for (const std::weak_ptr<Document>& entry : documents_) {
    if (std::shared_ptr<Document> document = entry.lock()) open.push_back(std::move(document));
  }
  return open;
}

// Tool ids are the menu command ids, so a tool click arrives as the same wxEVT_MENU that the
// constructor binds.
void MyFrame::InitToolBar(wxToolBar* toolBar) {
  toolBar->AddTool(kCmdNewLibrary, "", wxBitmap(new_library_xpm), "New Library");
  toolBar->AddTool(kCmdLoadLibrary, "", wxBitmap(load_library_xpm), "Load library");
  toolBar->AddTool(kCmdSelectInputType, "", wxBitmap(load_layout_xpm), "Load GDS/OASIS");
  toolBar->AddTool(kCmdSave, "", wxBitmap(save_xpm), "Save DB changes");
  toolBar->AddTool(kCmdExtract, "", wxBitmap(extract_xpm), "Extract to GDS/OASIS/Text");
  toolBar->AddSeparator();
  toolBar->AddTool(kCmdZoomIn4X, "", wxBitmap(zoom_in_xpm), "Zoom in 4X");
  toolBar->AddTool(kCmdZoomOut4X, "", wxBitmap(zoom_out_xpm), "Zoom out 4X");
  toolBar->AddTool(kCmdZoomOut, "", wxBitmap(view_all_xpm), "View All");
  toolBar->AddSeparator();
  toolBar->AddTool(kCmdPrint, "", wxBitmap(print_xpm), "Print");
  toolBar->AddSeparator();
  toolBar->AddTool(kCmdAbout, "", wxBitmap(help_xpm), "Help");
  // The child tools start disabled because no child is open yet; EnableChildTools switches them on
  // and off.
  for (int id : kChildTools) toolBar->EnableTool(id, false);
  // wxToolBar shows added tools only after Realize.
  toolBar->Realize();
}

void MyFrame::EnableChildTools(bool enable) {
  for (int id : kChildTools) GetToolBar()->EnableTool(id, enable);
}

void MyFrame::ReportError(const std::string& tag, const std::string& message) {
  const std::string line = ErrorLine(tag.c_str(), message);
  LogMessage("%s", line.c_str());
  // The full line goes to the log; field 0 of the status bar gets it without its last character.
  SetStatusText(wxString::FromUTF8(line.substr(0, line.size() - 1)), 0);
}

void MyFrame::StartCommand() {
  // Only a message starting with "ERROR:" is reset to "Ready"; any other status text stays.
  if (GetStatusBar() && GetStatusBar()->GetStatusText(0).StartsWith("ERROR:")) SetStatusText("Ready", 0);
}

bool MyFrame::TryBefore(wxEvent& event) {
  // This runs before any handler of a menu event, the frame's own or one forwarded to a child, so
  // each command starts without an old error showing. Returning the base result leaves event
  // routing unchanged.
  if (event.GetEventType() == wxEVT_MENU) StartCommand();
  return wxMDIParentFrame::TryBefore(event);
}

void MyFrame::OnWorkingDir(wxCommandEvent&) {
  const wxString dir = ThePrompts().ChooseDirectory(this, "Provide working directory for libraries", wxGetCwd());
  // An empty result leaves the working directory as it was.
  if (!dir.empty()) wxSetWorkingDirectory(dir);
}

void MyFrame::OnNewLibrary(wxCommandEvent&) {
  const wxString dir = ThePrompts().ChooseDirectory(this, "New library dir name", wxGetCwd());
  if (!dir.empty()) OpenLibrary(dir, true);
}

void MyFrame::OnLoadLibrary(wxCommandEvent&) {
  const wxString dir = ThePrompts().ChooseDirectory(this, "Provide library directory name", wxGetCwd());
  if (!dir.empty()) OpenLibrary(dir, false);
}

void MyFrame::OpenLibrary(const wxString& path, bool isNew) {
  wxSetWorkingDirectory(ParentDirectory(path));
  // A new library logs "opened" before its child is created. A loaded one logs "loaded" only when
  // CreateLibraryChild succeeds.
  if (isNew) LogMessage("Library %s is opened\n", ToUtf8(path).c_str());
  // A library is loaded only once its window opened; a failed Load has logged its error.
  if (CreateLibraryChild(path, isNew) && !isNew) LogMessage("Library %s is loaded\n", ToUtf8(path).c_str());
}

void MyFrame::OnSelectInputType(wxCommandEvent& event) {
  const int selection = ThePrompts().ChooseInputType(this);
  // 0 opens a GDS file and any positive choice an OASIS file; a negative one does nothing.
  if (selection == 0) {
    OnLoadGDS(event);
  } else if (selection > 0) {
    OnLoadOASIS(event);
  }
}

void MyFrame::OnLoadGDS(wxCommandEvent&) {
  ImportLayoutFile("Open a GDS file", "GDS Files(*.gds)|*.gds|GDS gzip(*.gds.gz)|*.gds.gz|All files(*.*)|*.*", false);
}

void MyFrame::OnLoadOASIS(wxCommandEvent&) {
  ImportLayoutFile("Open a OASIS file", "OASIS Files(*.oas)|*.oas|All files(*.*)|*.*", true);
}

void MyFrame::ImportLayoutFile(const wxString& title, const wxString& wildcard, bool oasis) {
  const wxString file = ThePrompts().ChooseFileToOpen(this, title, wildcard);
  // An empty answer to either prompt stops before any child is created.
  if (file.empty()) return;
  const wxString dir = ChooseImportDirectory(file);
  if (dir.empty()) return;
  if (oasis) {
    CreateOASISChild(file, dir);
  } else {
    CreateGDSChild(file, dir);
  }
}

bool MyFrame::RefusesLibraryDirectory(const wxString& directory) {
  // When directory already holds a library, the user is told and true is returned, so an import is
  // never started into an existing library.
  if (!Library::DirectoryHoldsLibrary(ToUtf8(directory))) return false;
  ThePrompts().MessageBox(this, wxString::FromUTF8(HoldsLibraryRefusal(ToUtf8(directory))), "Wrong Usage", wxOK);
  return true;
}

wxString MyFrame::ChooseImportDirectory(const wxString& file) {
  // Starts from AutoLibraryDir, built from the file and the current directory. Only when that
  // directory exists is the user asked for another, with it as the suggestion.
  wxString dir = wxString::FromUTF8(AutoLibraryDir(ToUtf8(file), ToUtf8(wxGetCwd())));
  if (wxDirExists(dir)) {
    dir = ThePrompts().ChooseDirectory(
        this, "Automatic lib directory exists. Provide library directory name for " + file, dir);
    if (dir.empty()) return dir;
  }
  // Checks the automatic name and a chosen one alike. An existing directory that holds no library
  // is accepted.
  if (RefusesLibraryDirectory(dir)) return wxString();
  // The import creates the directory, and removes it again when it fails.
  return dir;
}

void MyFrame::OnDropFiles(wxDropFilesEvent& event) {
  // The files are opened after the drop has finished: a conversion or a dialog inside the
  // toolkit's drop callback would leave the file manager's drag hanging.
  wxArrayString paths;
  for (int i = 0; i < event.GetNumberOfFiles(); ++i) paths.Add(event.GetFiles()[i]);
  // The paths are copied into the lambda because the drop event no longer exists when the deferred
  // call runs.
  CallAfter([this, paths] { OpenDroppedFiles(paths); });
}

void MyFrame::OpenDroppedFiles(const wxArrayString& paths) {
  for (const wxString& path : paths) {
    LogMessage("File %s is dropped\n", ToUtf8(path).c_str());
    // Each path is routed and handled on its own, so a cancelled import logs and moves on to the
    // next path.
    const DropRoute route = RouteDrop(ToUtf8(path), wxDirExists(path));
    switch (route) {
      case DropRoute::kLibrary:
        // Same steps as OpenLibrary for an existing library, but without its "loaded" log line.
        wxSetWorkingDirectory(ParentDirectory(path));
        CreateLibraryChild(path, false);
        break;
      case DropRoute::kOasis:
      case DropRoute::kGds: {
        const wxString dir = ChooseImportDirectory(path);
        if (dir.empty()) {
          LogMessage("Job cancelled by user\n");
        } else if (route == DropRoute::kOasis) {
          CreateOASISChild(path, dir);
        } else {
          CreateGDSChild(path, dir);
        }
        break;
      }
    }
  }
}

// Close(false) leaves the close open to a veto, so OnCloseWindow asks its questions.
void MyFrame::OnQuit(wxCommandEvent&) { Close(false); }

void MyFrame::OnCloseWindow(wxCloseEvent& event) {
  // ConfirmNeeded decides from the number of open children and whether the close can be vetoed;
  // any answer but Yes vetoes it and the frame stays open.
  if (ConfirmNeeded(context_.OpenChildCount(), event.CanVeto())) {
    const wxString text = wxString::Format("%d windows still open, close anyhow?", context_.OpenChildCount());
    if (ThePrompts().MessageBox(this, text, "Please confirm", wxYES_NO | wxICON_QUESTION) != wxYES) {
      event.Veto();
      return;
    }
  }
  // Unsaved documents are asked about only when the close can be vetoed; a close that cannot be
  // vetoed skips these questions.
  if (event.CanVeto() && !ConfirmUnsavedLibraries()) {
    event.Veto();
    return;
  }
  // Reached only when nothing vetoed the close.
  ExitNow(0);
}

bool MyFrame::ConfirmUnsavedLibraries() {
  // Asks once for each unsaved document, stops at the first answer that is not Yes, and returns
  // true when every document was saved or accepted.
  for (const std::shared_ptr<Document>& document : OpenDocuments()) {
    if (!document->HasUnsavedChanges()) continue;
    const wxString text = wxString::FromUTF8(document->UnsavedChangesQuestion());
    if (ThePrompts().MessageBox(this, text, "Please confirm", wxYES_NO | wxICON_QUESTION) != wxYES) return false;
  }
  return true;
}

void MyFrame::OnAbout(wxCommandEvent&) {
  const wxString text =
      wxString::Format("Korvane, a browser and editor of large mask layouts\nVersion\t%s\nBuild\t%s\n", kKorvaneVersion,
                       kKorvaneBuildDate) +
      "Made by Ostrand";
  ThePrompts().MessageBox(this, text, "Korvane", wxOK | wxCENTRE);
}

void MyFrame::OnSize(wxSizeEvent&) {
  const wxSize client = GetClientSize();
  // The MDI client window is resized to fill the whole client area on each resize.
  GetClientWindow()->SetSize(0, 0, client.x, client.y, wxSIZE_AUTO);
}

void MyFrame::OnInternalIdle() {
  wxMDIParentFrame::OnInternalIdle();
  // GTK's parent frame spends the first idle pass after a child is added on selecting its tab
  // and shows the child's menu bar only on the next pass. Without further input (no window
  // manager, or the user simply waits) there is no next pass, and the frame kept its own
  // menus until the tab was clicked; so the second step runs at once.
  wxMDIChildFrame* active = GetActiveChild();
  // The base pass runs again only while the active child's menu bar is still hidden; once it is
  // shown, each idle makes a single pass.
  if (active && active->GetMenuBar() && !active->GetMenuBar()->IsShown()) wxMDIParentFrame::OnInternalIdle();
}

void MyFrame::OnForward(wxCommandEvent& event) {
  // Passes the event to the active child's own handler, which is taken to be a MyChild. With no
  // active child the event is dropped.
  if (auto* child = static_cast<MyChild*>(GetActiveChild())) child->GetEventHandler()->ProcessEvent(event);
}
