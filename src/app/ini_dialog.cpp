// The settings editor dialog over IniFileEditor.
#include "app/ini_dialog.h"

#include "platform/window/application.h"
#include "resources/ids/inidlg.h"
#include "ui/message_dialogs.h"

namespace csk {
namespace {

// Posted once the dialog shows, to tell the user why the text cannot be changed.
constexpr uint32_t kWmReadOnlyNote = kWmUser + 1;

}  // namespace

// One "\r\n" anywhere in the loaded text is enough for the field's text to be returned unchanged.
// Otherwise the '\r' of each pair is dropped: loaded "a\nb" and field "a\r\nb\r\nc" give
// "a\nb\nc". A '\r' with no '\n' after it is kept.
std::string FileTextOf(const std::string& fieldText, const std::string& loadedText) {
  if (loadedText.find("\r\n") != std::string::npos) return fieldText;
  std::string out;
  out.reserve(fieldText.size());
  for (size_t i = 0; i < fieldText.size(); ++i) {
    if (fieldText[i] == '\r' && i + 1 < fieldText.size() && fieldText[i + 1] == '\n') continue;
    out += fieldText[i];
  }
  return out;
}

IniDialog::IniDialog(Window* owner, const std::string& iniPath, TransactionLog& log)
    : KitDialog(owner, "INIDLG"), editor_(iniPath), log_(log) {}

void IniDialog::SetupWindow() {
  KitDialog::SetupWindow();
  MakePanel(*this, kIniTextFrame, PanelKind::kSunken);
  MakePanel(*this, kIniIconFrame, PanelKind::kRaised);
  for (int id : {kIniOk, kIniCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  MakeOverwriteEdit(*this, kIniText, kIniEditLimit);
  Control text = Item(kIniText);
  text.SetText(kIniUnableText);
  // After a failed load Text() is still the unable text, so the next line is right for every
  // state.
  editor_.Load();
  text.SetText(editor_.Text());
  if (editor_.State() == IniEditState::kReadOnly) {
    text.SetReadOnly(true);
    // Posted rather than shown here, so that the message box does not hold up the rest of the
    // set-up.
    PostMessage(kWmReadOnlyNote);
  }
}

bool IniDialog::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg == kWmReadOnlyNote) {
    ShowMessage(this, kIniReadOnlyText);
    result = 0;
    return true;
  }
  return KitDialog::OnMessage(m, result);
}

bool IniDialog::OnCommand(int id, int notifyCode, intptr_t lParam) {
  // Ok is taken here and not passed on to KitDialog, since a failed save must leave the dialog
  // open.
  if (id == kIniOk && notifyCode == kBnClicked) {
    Save();
    return true;
  }
  return KitDialog::OnCommand(id, notifyCode, lParam);
}

void IniDialog::Save() {
  // Text() is still the text as loaded at this point and decides the line ends; a successful save
  // replaces it.
  switch (editor_.Save(FileTextOf(Item(kIniText).GetText(), editor_.Text()))) {
    case IniSaveResult::kSaved:
      log_.AddLogLine(kIniEditedLogText);
      EndDialog(kIdOk);
      return;
    case IniSaveResult::kNothingToSave:
      EndDialog(kIdCancel);
      return;
    case IniSaveResult::kFailed:
      // The file is as it was; the dialog stays open, and the user may try again or cancel.
      Beep();
      return;
  }
}

int RunIniDialog(Window* owner, const std::string& iniPath, TransactionLog& log) {
  IniDialog dialog(owner, iniPath, log);
  // Any result other than kIdOk counts as Cancel, so callers see just two values.
  return dialog.Execute() == kIdOk ? kIdOk : kIdCancel;
}

}  // namespace csk
