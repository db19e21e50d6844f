// Message and query dialogs.
#include "ui/message_dialogs.h"

#include <deque>

#include "platform/window/resources.h"
#include "ui/kit_state.h"

namespace csk {
namespace {

// Runs the message and query dialogs through one common function and records each run. ShowMessage
// and AskYesNo build a dialog with its text already cut, then RunKitDialog finds a closing number:
// a preset first, then the answerer, and last the dialog itself. Presets, answerer, last record
// and count live in one static object that the free functions at the end read and change.
struct Records {
  std::deque<int> presets;
  KitDialogAnswerer answerer;
  KitDialogRecord last;
  int count = 0;
};

Records& Log() {
  static Records records;
  return records;
}

std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// Runs the dialog (or takes a preset answer) with HelpMode 0, and records it.
int RunKitDialog(KitDialog& dialog, const std::string& text) {
  // Kept in a local, so a dialog run from within the answerer gives back 0 and this one then gives
  // back the outer value.
  const int saved = HelpMode;
  HelpMode = 0;
  Records& r = Log();
  KitDialogRecord rec;
  rec.templateName = dialog.TemplateName();
  rec.text = text;
  rec.helpModeWhileShown = HelpMode;
  rec.caption = dialog.Title();
  // A title set in code wins; the template's caption is the fallback.
  if (rec.caption.empty()) {
    if (const DialogTemplate* t = FindDialogTemplate(dialog.TemplateName()); t && t->caption)
      rec.caption = t->caption;
  }
  std::optional<int> answer;
  // Each preset serves one dialog: with 1 and 2 queued, a first AskYesNo gives true and a second
  // false.
  if (!r.presets.empty()) {
    answer = r.presets.front();
    r.presets.pop_front();
  } else if (r.answerer) {
    const KitDialogAnswerer answerer = r.answerer;  // a copy: it may replace itself
    answer = answerer(rec);
  }
  if (!answer) answer = dialog.Execute();
  rec.answer = *answer;
  // Stored only once the answer is known, so a dialog nested in this one is recorded and counted
  // before it.
  r.last = rec;
  ++r.count;
  HelpMode = saved;
  return *answer;
}

}  // namespace

MessageDialog::MessageDialog(Window* owner, const std::string& text)
    : KitDialog(owner, "MSGDLG"), text_(Cut(text, kMaxMessageLength)) {
  // The about box carries the maker's name.
  if (text_.find("Tarnvel") != std::string::npos) Attr().title = "About Caskell";
}

void MessageDialog::SetupWindow() {
  MakePanel(*this, kMsgFrame, PanelKind::kSunken);
  Item(kMsgText).SetText(text_);
  // A text with "!" is a warning: the raised hand shows, otherwise the program's icon.
  const bool warning = text_.find('!') != std::string::npos;
  Item(warning ? kMsgIcon : kMsgHandIcon).Show(false);
}

QueryDialog::QueryDialog(Window* owner, const std::string& question)
    : KitDialog(owner, "QUERYDLG"), text_(Cut(question, kMaxMessageLength)) {}

void QueryDialog::SetupWindow() {
  MakePanel(*this, kQueryFrame, PanelKind::kSunken);
  Item(kQueryText).SetText(text_);
}

void ShowMessage(Window* owner, const std::string& text) {
  MessageDialog dialog(owner, text);
  RunKitDialog(dialog, dialog.Text());
}

bool AskYesNo(Window* owner, const std::string& question) {
  QueryDialog dialog(owner, question);
  return RunKitDialog(dialog, dialog.Text()) == kQueryYes;
}

void PresetDialogAnswer(int answer) { Log().presets.push_back(answer); }
// Drops the queued answers alone; the answerer, last record and count stay.
void ClearDialogPresets() { Log().presets.clear(); }
void SetKitDialogAnswerer(KitDialogAnswerer answerer) { Log().answerer = std::move(answerer); }
KitDialogRecord LastKitDialog() { return Log().last; }
int KitDialogCount() { return Log().count; }

}  // namespace csk
