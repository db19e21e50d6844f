// Dialogs built from named templates (resources.h). Execute runs one modally: the owner is disabled, a
// nested message loop runs (every other window keeps receiving messages) and Execute returns the number
// the dialog was closed with. Create makes one modeless. In a dialog, Enter gives the command of the
// focused push button or else of the default button (kBsDefPushButton, else 1), Escape and the system
// Close give 2, and the default handling of commands 1 and 2 closes the dialog with that number.
// A dialog hosts extensions (DialogExtension): parts that see its messages, paints and draw requests
// before its own handlers, whatever class the dialog is; the kit's picture buttons and panels are one.
// Its template may place controls of registered classes (control_class.h) beside the layer's own kinds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/window.h"

namespace csk {

struct ControlTemplate;
struct DialogTemplate;

// A part a dialog hosts beside its own handlers. It is made for one dialog (it keeps that dialog if it
// needs it), attached with Dialog::Attach and owned by the dialog from then on; it stays for all of the
// dialog's runs. Extensions are asked in the order they were attached, before the dialog's handlers.
class DialogExtension {
 public:
  virtual ~DialogExtension() = default;
  // The template's controls exist and the dialog's SetupWindow comes next (at every Create, and at once
  // when the extension is attached to a dialog whose window exists).
  virtual void OnControlsMade() {}
  // Every message of the dialog, before its OnMessage (kWmDestroy when its window goes). True: handled,
  // with the result in result; nothing else sees the message then.
  virtual bool OnMessage(const Message& /*m*/, intptr_t& /*result*/) { return false; }
  // After the background is erased and before the dialog's OnPaint, on the dialog's client area.
  virtual void OnPaint(Canvas& /*canvas*/, const Rect& /*dirty*/) {}
  // A draw request of an owner-drawn control. True: drawn, and the dialog's OnDrawItem is not asked.
  virtual bool OnDrawItem(const DrawItemInfo& /*info*/) { return false; }
};

class Dialog : public Window {
 public:
  Dialog(Window* parent, std::string templateName);
  // A dialog from a template given directly (built-in dialogs and tests).
  Dialog(Window* parent, const DialogTemplate* tmpl);
  ~Dialog() override;

  // Hands the extension to the dialog and returns it.
  DialogExtension& Attach(std::unique_ptr<DialogExtension> extension);
  // The first attached extension of this type, or nullptr.
  template <typename T>
  T* FindExtension() const {
    for (const auto& e : extensions_) {
      if (auto* t = dynamic_cast<T*>(e.get())) return t;
    }
    return nullptr;
  }

  // Runs the dialog modally; returns the closing number, or -1 when the template does not exist or its
  // controls cannot be made (a class nobody registered).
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

  // The next-control request (kWmNextDlgCtl, word parameter fromId, long parameter 1 for previous) of
  // every dialog: the focus moves to the next control after fromId that takes Tab (kWsTabStop, shown and
  // enabled), or the previous one, in the order the controls were made (the template's order), round
  // from the last to the first. Nothing moves when fromId is not a control of the dialog.
  void FocusNextControl(int fromId, bool previous = false);

  // Controls of registered classes that are child windows (the large list box, the status pane).
  // Adopt: the class's window for a template entry, constructed with this dialog as its parent. It is
  // placed at r with the entry's number and style (kWsChild added, kWsVisible unless kCtlHidden), made,
  // and found by number like any control (Item, ChildWindow). The dialog owns it until it is made again
  // or the dialog object goes. Returns the window, or nullptr when it could not be made.
  Window* AdoptControlWindow(std::unique_ptr<Window> control, const ControlTemplate& entry, const Rect& r);
  // Before Create: this window, constructed with this dialog as its parent, stands for the template's
  // control of this number instead of one its class would make (a subclass that supplies the owner's own
  // texts, say). The caller keeps it and keeps it alive as long as the dialog's window.
  void BindControlWindow(int id, Window& control);
  // The child window of a template's control as its class; nullptr when there is none or it is another.
  template <typename T>
  T* ControlWindow(int id) const {
    return dynamic_cast<T*>(ChildWindow(id));
  }

 protected:
  bool CreateControls() override;

 private:
  void InstallHooks();
  bool HookMessage(const Message& m, intptr_t& result);
  // The extensions as they are now: a hook may attach another one meanwhile.
  std::vector<DialogExtension*> ExtensionList() const;

  // Places a child window for a template entry and lists it among the controls.
  bool PlaceControlWindow(Window& control, const ControlTemplate& entry, const Rect& r);

  std::vector<std::unique_ptr<DialogExtension>> extensions_;
  std::vector<std::unique_ptr<Window>> adopted_;
  std::vector<std::pair<int, Window*>> bound_;
  std::string templateName_;
  const DialogTemplate* template_ = nullptr;
  bool modal_ = false;
  bool running_ = false;
  bool ended_ = false;
  int result_ = 0;
  int defaultButton_ = kIdOk;
};

}  // namespace csk
