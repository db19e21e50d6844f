// The preset answers: one queue in the order of the modals, the services' answer seams and the windowing
// layer's watch over modal dialogs, all fed from it.
#include "support/ui/modal_presets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window_qt.h"
#include "support/ui/test_app.h"
#include "ui/message_dialogs.h"

namespace csk::test {
namespace {

// The templates of the layer's own open and save dialogs, which an Open or Save preset without a template
// answers.
constexpr const char* kStandardOpen = "CSKOPENDLG";
constexpr const char* kStandardSave = "CSKSAVEDLG";
// The kit's answerer tells a query from a message by this template name alone.
constexpr const char* kQueryTemplate = "QUERYDLG";

// The innermost living ModalPresets. The others hang behind it through previous_, so the objects
// have to be destroyed in the reverse order of their creation.
ModalPresets* gActive = nullptr;

// Compares without regard to case. The casts are needed because toupper is undefined for a
// negative char.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Leaves out the directories, giving for example about_test.cpp:42.
std::string At(const Where& where) {
  return std::filesystem::path(where.file_name()).filename().string() + ":" + std::to_string(where.line());
}

std::string NameOf(Window& w) {
  const auto* d = dynamic_cast<const Dialog*>(&w);
  const std::string name = d != nullptr ? d->TemplateName() : std::string();
  return (name.empty() ? std::string("window") : name) + " (" + Quoted(w.Title()) + ")";
}

// The modal dialog still runs its loop: it exists, runs, and has not been told to end.
bool StillRunning(Window* w, uint64_t serial) {
  // Has to come first: the window may be gone, and the other checks read through the pointer. The
  // serial tells this window from a later one created at the same address.
  if (!IsLiveWindow(w, serial)) return false;
  const auto* d = dynamic_cast<const Dialog*>(w);
  const QEventLoop* loop = w->Impl().modalLoop;
  return d != nullptr && d->IsRunning() && loop != nullptr && loop->isRunning();
}

// After its function has returned, a dialog that is still open must have something waiting that could
// close it: a posted message or task, or a loop running inside it (a nested dialog, a wait). Otherwise its
// loop would wait for ever.
void WatchLeftOpen(Window* w, uint64_t serial, int depth, const std::string& what, const Where& where) {
  if (!StillRunning(w, serial)) return;
  Application& app = App();
  if (app.LoopsEnded()) return;
  // Something pending, another loop depth or another active modal means that the dialog may still
  // be closed, so the check posts itself again. The lambda copies its values because this call's
  // locals are gone when it runs.
  if (app.HasPending() || app.LoopDepth() != depth || app.ActiveModal() != w) {
    app.Post([=]() { WatchLeftOpen(w, serial, depth, what, where); });
    return;
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << what
      << " is still open after its preset's function returned, and nothing that waits could close it; "
      << "it is closed";
  // Ending the dialog lets the code that opened it return, so the test fails instead of hanging.
  // The cast holds because StillRunning has found a Dialog behind the pointer.
  static_cast<Dialog*>(w)->EndDialog(kIdCancel);
}

}  // namespace

std::string ModalPresets::Preset::Describe() const {
  std::string s;
  switch (kind) {
    case Kind::kMessage:
      s = "a message dialog";
      break;
    case Kind::kQuery:
      s = std::string("a query dialog answered ") + (answer == kQueryYes ? "Yes" : "No");
      break;
    case Kind::kBox:
      s = "a message box answered " + std::to_string(answer);
      break;
    case Kind::kOpen:
      s = "an open dialog" + (templateName.empty() ? "" : " of " + templateName);
      break;
    case Kind::kSave:
      s = "a save dialog" + (templateName.empty() ? "" : " of " + templateName);
      break;
    case Kind::kPrint:
      s = "a print dialog";
      break;
    case Kind::kDialog:
      s = "the modal dialog " + templateName;
      break;
  }
  // The expected text is named when the preset has one, giving for example: a query dialog
  // answered Yes saying "Save?" (queued at about_test.cpp:42).
  if (text) s += " saying " + Quoted(*text);
  return s + " (queued at " + At(where) + ")";
}

// The former active object is kept before gActive is overwritten. While this one lives, its queue
// alone is asked; the outer one's presets wait untouched.
ModalPresets::ModalPresets() : previous_(gActive) {
  gActive = this;
  Install();
}

// Reports leftovers first, then takes this object out of the seams. Their lambdas hold this, so
// they must be replaced before it dies: by the outer object's own, or by null when there is none.
ModalPresets::~ModalPresets() {
  ExpectAllUsed();
  gActive = previous_;
  if (previous_ != nullptr) {
    previous_->Install();
    return;
  }
  SetKitDialogAnswerer(nullptr);
  SetMessageBoxAnswerer(nullptr);
  SetFileDialogAnswerer(nullptr);
  SetPrintDialogAnswerer(nullptr);
  App().SetModalWatcher(nullptr);
}

// An answerer returning nullopt lets the dialog open for real, and its preset stays queued until
// Watch takes it. Any other result answers the call in the dialog's place. A modal that fits no
// preset gets the answer of a cancelled one, so the calling code can go on.
void ModalPresets::Install() {
  SetKitDialogAnswerer([this](const KitDialogRecord& asked) -> std::optional<int> {
    if (FrontRunsForReal(asked.templateName)) return std::nullopt;
    const bool query = SameName(asked.templateName, kQueryTemplate);
    const std::string what = (query ? "query dialog " : "message dialog ") + Quoted(asked.text);
    const std::optional<Preset> p = Take(query ? Kind::kQuery : Kind::kMessage, asked.templateName, what);
    if (!p) return kIdCancel;  // "Continue", or "No"
    CheckText(*p, asked.text, what);
    return query ? p->answer : kMsgContinue;
  });
  SetMessageBoxAnswerer([this](const MessageBoxRecord& asked) -> std::optional<int> {
    const std::string what = "message box " + Quoted(asked.caption) + ": " + Quoted(asked.text);
    // Message boxes have no check for a real run, so an OnDialog preset cannot drive one. The
    // template name is empty because Take compares names for open and save dialogs alone.
    const std::optional<Preset> p = Take(Kind::kBox, std::string(), what);
    if (!p) return MessageBoxCloseAnswer(asked.flags);
    CheckText(*p, asked.text, what);
    return p->answer;
  });
  SetFileDialogAnswerer([this](const FileDialog& asked) -> std::optional<FileDialogAnswer> {
    if (FrontRunsForReal(asked.TemplateName())) return std::nullopt;
    const bool open = asked.Kind() == FileDialogKind::kOpen;
    const std::string what = std::string(open ? "open dialog " : "save dialog ") + asked.TemplateName();
    const std::optional<Preset> p = Take(open ? Kind::kOpen : Kind::kSave, asked.TemplateName(), what);
    if (!p) return FileDialogAnswer{false, {}, {}};
    return p->file;
  });
  SetPrintDialogAnswerer([this](const PrintDialogRequest& asked) -> std::optional<PrintDialogAnswer> {
    if (FrontRunsForReal("CSKPRINTDLG")) return std::nullopt;
    const std::optional<Preset> p =
        Take(Kind::kPrint, std::string(), "print dialog for " + Quoted(asked.title));
    if (!p) return PrintDialogAnswer{false, 0, 0};
    return p->print;
  });
  App().SetModalWatcher([this](Window& modal) { Watch(modal); });
}

// Returns the object so that calls can be chained; they have to be written in the order in which
// the modals will appear.
ModalPresets& ModalPresets::Queue(Preset preset) {
  queue_.push_back(std::move(preset));
  return *this;
}

ModalPresets& ModalPresets::Message(std::optional<std::string> text, Where where) {
  // Preset is filled by position here and in the functions below: kind, text, answer, file, print,
  // template name, function, place. A change to the order of its fields has to be made in all of
  // them.
  return Queue(Preset{Kind::kMessage, std::move(text), kMsgContinue, {}, {}, {}, {}, where});
}

ModalPresets& ModalPresets::Query(bool yes, std::optional<std::string> text, Where where) {
  return Queue(Preset{Kind::kQuery, std::move(text), yes ? kQueryYes : kQueryNo, {}, {}, {}, {}, where});
}

ModalPresets& ModalPresets::Box(int answer, std::optional<std::string> text, Where where) {
  return Queue(Preset{Kind::kBox, std::move(text), answer, {}, {}, {}, {}, where});
}

ModalPresets& ModalPresets::Open(FileDialogAnswer answer, std::string templateName, Where where) {
  return Queue(
      Preset{Kind::kOpen, std::nullopt, 0, std::move(answer), {}, std::move(templateName), {}, where});
}

ModalPresets& ModalPresets::Save(FileDialogAnswer answer, std::string templateName, Where where) {
  return Queue(
      Preset{Kind::kSave, std::nullopt, 0, std::move(answer), {}, std::move(templateName), {}, where});
}

ModalPresets& ModalPresets::Print(PrintDialogAnswer answer, Where where) {
  return Queue(Preset{Kind::kPrint, std::nullopt, 0, {}, answer, {}, {}, where});
}

ModalPresets& ModalPresets::OnDialog(std::string templateName, std::function<void(DialogDriver&)> drive,
                                     Where where) {
  return Queue(
      Preset{Kind::kDialog, std::nullopt, 0, {}, {}, std::move(templateName), std::move(drive), where});
}

std::vector<std::string> ModalPresets::Unused() const {
  std::vector<std::string> out;
  for (const Preset& p : queue_) out.push_back(p.Describe());
  return out;
}

void ModalPresets::ExpectAllUsed() {
  if (queue_.empty()) return;
  std::string list;
  for (const std::string& d : Unused()) list += "\n  " + d;
  // Copied before the queue is cleared, since the front preset dies with it. Clearing comes before
  // the report, so a test that calls this itself does not get the same failure again from the
  // destructor.
  const Where where = queue_.front().where;
  queue_.clear();
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "presets never used:" << list;
}

void ModalPresets::Clear() { queue_.clear(); }

// Looks without taking. A dialog preset further back does not count, because the modals must come
// in the queued order.
bool ModalPresets::FrontRunsForReal(const std::string& templateName) const {
  return !queue_.empty() && queue_.front().kind == Kind::kDialog &&
         SameName(queue_.front().templateName, templateName);
}

void ModalPresets::Unexpected(const std::string& what) const {
  // After a failure every loop ends at once; what opens then is part of that failure.
  if (App().LoopsEnded()) return;
  // No line of the test asked for this modal, so the failure is placed here and names the next
  // preset instead, which carries its own place.
  ADD_FAILURE() << "unexpected " << what << ": "
                << (queue_.empty() ? std::string("no preset is queued")
                                   : "the next preset is " + queue_.front().Describe())
                << "; it is closed";
}

// Looks at the front preset alone and does not search further. When it does not fit, the queue
// stays as it was, so one unexpected modal does not use up the answer meant for the next.
std::optional<ModalPresets::Preset> ModalPresets::Take(Kind kind, const std::string& templateName,
                                                       const std::string& what) {
  bool fits = !queue_.empty() && queue_.front().kind == kind;
  if (fits && (kind == Kind::kOpen || kind == Kind::kSave)) {
    const std::string& wanted = queue_.front().templateName;
    // An Open preset without a template fits "cskopendlg" in any case but not a program's own open
    // dialog; that one has to be named in the preset.
    fits = wanted.empty() ? SameName(templateName, kind == Kind::kOpen ? kStandardOpen : kStandardSave)
                          : SameName(templateName, wanted);
  }
  if (!fits) {
    Unexpected(what);
    return std::nullopt;
  }
  // Moved out before pop_front, which destroys the element.
  Preset p = std::move(queue_.front());
  queue_.pop_front();
  return p;
}

void ModalPresets::CheckText(const Preset& preset, const std::string& shown, const std::string& what) const {
  // A preset without a text accepts any. The comparison is exact, including case, and a mismatch
  // is reported while the preset's answer is still given.
  if (!preset.text || *preset.text == shown) return;
  ADD_FAILURE_AT(preset.where.file_name(), static_cast<int>(preset.where.line()))
      << "the " << what << " came where the preset expected the text " << Quoted(*preset.text);
}

void ModalPresets::Watch(Window& modal) {
  const std::string what = "modal dialog " + NameOf(modal);
  const auto* d = dynamic_cast<const Dialog*>(&modal);
  if (d == nullptr || !FrontRunsForReal(d->TemplateName())) {
    Unexpected(what);
    if (auto* dialog = dynamic_cast<Dialog*>(&modal)) dialog->EndDialog(kIdCancel);
    return;
  }
  // Taken when the dialog opens, not when its function runs, so a nested dialog opened by that
  // function finds the next preset at the front.
  Preset p = std::move(queue_.front());
  queue_.pop_front();
  Window* w = &modal;
  const uint64_t serial = modal.Impl().serial;
  // The dialog's own loop runs one level above the loops running now.
  const int depth = App().LoopDepth() + 1;
  // The function is posted because the dialog's loop has not started yet; it runs from inside that
  // loop. Everything is captured by value, as the preset and this call's locals are gone by then.
  App().Post([w, serial, depth, what, drive = std::move(p.drive), where = p.where]() {
    // The dialog may have ended itself between opening and this task, and the driver must not be
    // given a window that is gone.
    if (!StillRunning(w, serial)) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << what << " ended before its preset's function ran";
      return;
    }
    DialogDriver driver(*w);
    drive(driver);
    // The function may have closed the dialog, in which case this returns at once.
    WatchLeftOpen(w, serial, depth, what, where);
  });
}

}  // namespace csk::test
