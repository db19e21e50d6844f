// Preset answers for every modal the program can open, queued before the modal loop starts and used in the
// order they were queued (by the ModalPresets made last, while it lives): the kit's message and query
// dialogs, system message boxes, the open and save file dialogs and the print dialog are answered without
// being shown (through the services' seams); any other modal dialog, named by its template, runs for real and
// a function of the test drives it. While a ModalPresets lives, every modal is strict: one that opens when
// the next preset is not for it fails the test at once, naming it, and is closed; a dialog that its function
// leaves open with nothing waiting that could close it fails the same way; presets never used fail the test
// when the presets end.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/file_dialog.h"
#include "platform/window/printing.h"
#include "support/ui/dialog_driver.h"

namespace csk::test {

class ModalPresets {
 public:
  // Installs the answers and the watch over modal dialogs, in place of an earlier ModalPresets.
  ModalPresets();
  // Fails the test for every preset left unused, and gives the answers back to the earlier one (or removes
  // them).
  ~ModalPresets();
  ModalPresets(const ModalPresets&) = delete;
  ModalPresets& operator=(const ModalPresets&) = delete;

  // The kit's message dialog, closed with "Continue"; a text given must be the message exactly.
  ModalPresets& Message(std::optional<std::string> text = std::nullopt, Where where = Where::current());
  // The kit's query dialog, answered "Yes" (true) or "No".
  ModalPresets& Query(bool yes, std::optional<std::string> text = std::nullopt,
                      Where where = Where::current());
  // A system message box, answered with this button (kIdOk, kIdYes, ...).
  ModalPresets& Box(int answer, std::optional<std::string> text = std::nullopt,
                    Where where = Where::current());
  // The standard open or save dialog (or a file dialog of this template), with what the user chose.
  ModalPresets& Open(FileDialogAnswer answer, std::string templateName = {}, Where where = Where::current());
  ModalPresets& Save(FileDialogAnswer answer, std::string templateName = {}, Where where = Where::current());
  // The print dialog.
  ModalPresets& Print(PrintDialogAnswer answer, Where where = Where::current());
  // A modal dialog of this template (any, the kit's and the file dialogs included): it runs for real, and
  // once its loop runs the function drives it. The function closes it, or queues what will.
  ModalPresets& OnDialog(std::string templateName, std::function<void(DialogDriver&)> drive,
                         Where where = Where::current());

  // The presets not used yet, described.
  std::vector<std::string> Unused() const;
  // Fails the test once for the presets not used (naming each and where it was queued); forgets them.
  void ExpectAllUsed();
  void Clear();

 private:
  enum class Kind { kMessage, kQuery, kBox, kOpen, kSave, kPrint, kDialog };
  struct Preset {
    Kind kind;
    std::optional<std::string> text;
    int answer = 0;
    FileDialogAnswer file;
    PrintDialogAnswer print;
    std::string templateName;
    std::function<void(DialogDriver&)> drive;
    Where where;
    std::string Describe() const;
  };

  ModalPresets& Queue(Preset preset);
  // The front preset when it answers this kind (and template); otherwise the failure for an unexpected
  // modal, named by what (unless the loops have ended after an earlier failure).
  std::optional<Preset> Take(Kind kind, const std::string& templateName, const std::string& what);
  bool FrontRunsForReal(const std::string& templateName) const;
  void Unexpected(const std::string& what) const;
  void CheckText(const Preset& preset, const std::string& shown, const std::string& what) const;
  void Watch(Window& modal);
  void Install();

  std::deque<Preset> queue_;
  ModalPresets* previous_ = nullptr;
};

}  // namespace csk::test
