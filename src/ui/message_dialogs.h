// The message dialog ("Continue") and the query dialog ("Yes" / "No"). Both put HelpMode to 0 while they
// are shown and give it back afterwards. Tests and tools can preset answers: a preset answer is taken
// without showing the dialog, and every dialog shown or answered is recorded.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/window/window.h"
#include "resources/ids/msgdlg.h"
#include "resources/ids/querydlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr size_t kMaxMessageLength = 250;

// The message dialog; the text is cut to 250 characters.
class MessageDialog : public KitDialog {
 public:
  MessageDialog(Window* owner, const std::string& text);
  void SetupWindow() override;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class QueryDialog : public KitDialog {
 public:
  QueryDialog(Window* owner, const std::string& question);
  void SetupWindow() override;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

void ShowMessage(Window* owner, const std::string& text);
// True when the user chose "Yes"; "No" and every other way of closing give false.
bool AskYesNo(Window* owner, const std::string& question);

// Test seam: the next message or query dialogs take these closing numbers (1 Yes, 2 No or Continue),
// first in first out, without being shown.
void PresetDialogAnswer(int answer);
void ClearDialogPresets();
struct KitDialogRecord {
  std::string templateName;  // "MSGDLG" or "QUERYDLG"
  std::string text;          // as shown (after cutting)
  std::string caption;
  int helpModeWhileShown = -1;
  int answer = 0;  // the closing number
};
KitDialogRecord LastKitDialog();
int KitDialogCount();

// Test seam for drivers: asked for every dialog that no preset answer took, with the record filled but
// for the answer; a closing number is taken without showing the dialog, nullopt shows it.
using KitDialogAnswerer = std::function<std::optional<int>(const KitDialogRecord& asked)>;
void SetKitDialogAnswerer(KitDialogAnswerer answerer);

}  // namespace csk
