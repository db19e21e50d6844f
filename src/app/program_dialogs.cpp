// The dialogs of other parts that the main window runs through one function each.
#include "app/program_dialogs.h"

#include "app/main_window.h"
#include "operations/zip_dialog.h"
#include "ui/message_dialogs.h"

namespace csk {
namespace {

int NotAvailable(Window* owner, const std::string& text) {
  ShowMessage(owner, text);
  return kDialogNotRun;
}

}  // namespace

int RunZipDialog(Window* owner) {
  MainWindow* main = MainWindow::Instance();
  return main ? ExecuteZipDialog(owner, main->Marked(), main->ProgramEngine(), AddLogLine)
              : NotAvailable(owner, kZipDialogMissing);
}

}  // namespace csk
