// Dialogs built from named templates (resources.h). Execute runs one modally: the owner is disabled, a
// nested message loop runs (every other window keeps receiving messages) and Execute returns the number
// the dialog was closed with. Create makes one modeless. In a dialog, Enter gives the command of the
// focused push button or else of the default button (kBsDefPushButton, else 1), Escape and the system
// Close give 2, and the default handling of commands 1 and 2 closes the dialog with that number.
#pragma once

#include <string>

#include "platform/window/control.h"
#include "platform/window/window.h"

namespace csk {

struct DialogTemplate;

class Dialog : public Window {
 public:
  Dialog(Window* parent, std::string templateName);
  // A dialog from a template given directly (built-in dialogs and tests).
  Dialog(Window* parent, const DialogTemplate* tmpl);

  // Runs the dialog modally; returns the closing number, or -1 when the template does not exist.
  int Execute();
  // Makes the dialog modeless (shown when the template has kWsVisible, otherwise by Show).
  bool Create() override;
  // Ends a modal dialog with the result (after the current handler returns); destroys a modeless one.
  void EndDialog(int result);
  bool IsModal() const { return modal_; }
  bool IsRunning() const { return running_; }
  int Result() const { return result_; }
  const std::string& TemplateName() const { return templateName_; }
  const DialogTemplate* Template() const { return template_; }

  // The command Enter gives when no push button has the focus.
  int DefaultButton() const { return defaultButton_; }
  void SetDefaultButton(int id) { defaultButton_ = id; }

  void DefaultCommand(int id, int notifyCode, intptr_t lParam) override;
  void OnClose() override;  // as command 2

  // Ends a modal run whose window has been destroyed under it (the result is then 2).
  void AbortRun();

  // Pixels of dialog units in this dialog's font.
  int UnitsToPixelsX(int units) const;
  int UnitsToPixelsY(int units) const;

 protected:
  bool CreateControls() override;

 private:
  std::string templateName_;
  const DialogTemplate* template_ = nullptr;
  bool modal_ = false;
  bool running_ = false;
  bool ended_ = false;
  int result_ = 0;
  int defaultButton_ = kIdOk;
};

}  // namespace csk
