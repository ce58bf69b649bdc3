// The child window's commands that take the view out of the program (image files, printouts)
// and the printout's title.
#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/image.h>
#include <wx/printdlg.h>

#include "app/app_context.h"
#include "app/core/command_ids.h"
#include "app/core/image_path.h"
#include "app/my_child.h"
#include "app/my_frame.h"
#include "app/my_printout.h"
#include "app/print_service.h"
#include "app/prompts.h"
#include "canvas/my_canvas.h"
#include "db/error.h"
#include "db/staged_output.h"

namespace {

// Converts to UTF-8 bytes for the std::string interfaces used below, such as the context's shared
// title.
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

// Only kCmdSaveJpeg selects JPEG; any other id, in practice kCmdSaveBmp, writes BMP.
void MyChild::OnSaveImage(int id) {
  const bool jpeg = id == kCmdSaveJpeg;
  // Before the first paint there is no picture to save.
  const wxBitmap drawn = canvas->DrawnImage();
  if (!drawn.IsOk()) {
    SetChildStatus(1, "Nothing drawn yet");
    return;
  }
  const std::string chosen =
      jpeg ? ThePrompts().AskFileToSave("Save an image to JPEG file",
                                        "Image Files(*.jpg,*.jpeg)|*.jp*g|All files(*.*)|*.*", "")
           : ThePrompts().AskFileToSave("Save an image to BMP file", "Image Files(*.bmp)|*.bmp|All files(*.*)|*.*", "");
  // An empty path from the prompt ends the command without writing anything.
  if (chosen.empty()) return;
  // The image goes to the path Begin returns for the completed name (extension "jpg" or "bmp").
  // Commit runs only after SaveFile succeeds, so a failed save or a thrown Error leaves it
  // uncommitted.
  StagedOutput output;
  try {
    const wxString path = wxString::FromUTF8(output.Begin(CompleteImagePath(chosen, jpeg ? "jpg" : "bmp"), kTagSystem));
    // A failed save is reported by the toolkit's error log.
    const bool saved = jpeg ? drawn.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_JPEG)
                            : drawn.SaveFile(path, wxBITMAP_TYPE_BMP, nullptr);
    if (!saved) return;
    output.Commit(kTagSystem);
  } catch (const Error& error) {
    frame_->ReportError(error.Tag(), error.Message());
  }
}

void MyChild::OnPrint(int) {
  AppContext& context = frame_->Context();
  // The dialog works on a copy of the context's print data. Only kPrinted copies its result back,
  // so a cancel or a printer error leaves the stored settings as they were.
  wxPrintDialogData data(context.PrintData());
  MyPrintout printout(frame_);
  switch (ThePrintService().Print(this, printout, data)) {
    case PrintService::Outcome::kPrinted: context.PrintData() = data.GetPrintData(); break;
    case PrintService::Outcome::kPrinterError:
      ThePrompts().MessageBox(this, "Problem in printing.\nPerhaps your current printer is not set correctly?",
                              "Printing", wxOK);
      break;
    case PrintService::Outcome::kCancelled: break;
  }
}

void MyChild::OnPageSetup(int) {
  AppContext& context = frame_->Context();
  // Page setup starts from the current print data, and its result becomes the print data the next
  // Print starts from.
  context.PageSetupData() = context.PrintData();
  ThePrintService().PageSetup(this, context.PageSetupData());
  context.PrintData() = context.PageSetupData().GetPrintData();
}

void MyChild::OnChangeTitle(int) {
  AppContext& context = frame_->Context();
  // The shared title starts as the title of the first window that asks for it.
  if (context.LastTitle().empty()) context.SetLastTitle(ToUtf8(GetTitle()));
  const wxString answer = ThePrompts().GetText("Enter the new title for current image", "Change Title",
                                               wxString::FromUTF8(context.LastTitle()));
  // An empty answer keeps both the window title and the shared title.
  if (answer.empty()) return;
  // Stored in the shared context, so the next window that asks offers this text as its default.
  context.SetLastTitle(ToUtf8(answer));
  SetTitle(answer);
}
