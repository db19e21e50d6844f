// The kit as a part of any dialog: the light-gray pattern background, the colours of the dialog's
// controls, picture buttons drawn from their faces, raised and sunken panels over frame controls,
// percentage gauges and overwrite fields. It is a DialogExtension, so a dialog of any class hosts it
// (KitDialog, the standard file dialogs and their extensions, a test's plain Dialog):
//   class MarkFiles : public FileDialog {
//     MarkFiles() : FileDialog(owner, FileDialogKind::kOpen, "MARKDLG") { DialogKit::Of(*this); }
//     void SetupWindow() override {
//       FileDialog::SetupWindow();
//       MakeBitmapButton(*this, kBtnZip);        // the template's owner-drawn button 400
//       PlaceBitmapButton(*this, kBtnZip, false);
//       MakePanel(*this, kMarkFileFrame, PanelKind::kSunken);
//     }
//     bool OnCommand(int id, int code, intptr_t l) override;  // kBtnZip here, the rest to FileDialog
//   };
// Buttons, panels and fields are made in SetupWindow (or later), or by the kit's control classes while
// the dialog is made (kit_classes.h), and go with the dialog's window; the next run makes them again.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/window/dialog.h"
#include "ui/bitmap_button.h"
#include "ui/overwrite_edit.h"
#include "ui/panel.h"

namespace csk {

class DialogKit : public DialogExtension {
 public:
  // The dialog's kit, attached on the first call: the dialog's background becomes the pattern brush and
  // its template's controls take the kit's colours.
  static DialogKit& Of(Dialog& dialog);
  // The dialog's kit, or nullptr when it has none.
  static DialogKit* Find(const Dialog& dialog);

  explicit DialogKit(Dialog& dialog);
  DialogKit(const DialogKit&) = delete;
  DialogKit& operator=(const DialogKit&) = delete;

  Dialog& Host() const { return dialog_; }

  // The control (an owner-drawn button of the template) shows the picture button of its number.
  BitmapButton* MakeBitmapButton(int id);
  // The button keeps its place and becomes 63 x 39 pixels.
  void PlaceBitmapButton(int id);
  // The frame control of this number shows as a panel; the frame itself no longer shows.
  void MakePanel(int id, PanelKind kind);
  // The edit of this number becomes an overwrite field; a second call only sets its maximum length.
  OverwriteEdit* MakeOverwriteEdit(int id, size_t maxLength);
  // The frame control of this number shows the percentage gauge on a raised panel, with its scale below
  // it on the dialog; the bar itself shows once a percentage is set.
  void MakeGauge(int id);
  // Shows the gauge at percent (0 to 100) and repaints it at once.
  void SetGauge(int id, int percent);
  // The gauge's percentage; -1 while it shows none or when there is no gauge of that number.
  int GaugePercent(int id) const;

  BitmapButton* Button(int id);
  OverwriteEdit* Edit(int id);
  bool IsPanel(int id) const;

  void OnControlsMade() override;
  bool OnMessage(const Message& m, intptr_t& result) override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  bool OnDrawItem(const DrawItemInfo& info) override;

 private:
  struct PanelEntry {
    int id;
    PanelKind kind;
  };
  struct GaugeEntry {
    int id;
    int percent;
  };
  void Forget();

  Dialog& dialog_;
  std::vector<std::unique_ptr<BitmapButton>> buttons_;
  std::vector<PanelEntry> panels_;
  std::vector<GaugeEntry> gauges_;
  std::vector<std::unique_ptr<OverwriteEdit>> edits_;
};

// The kit's calls by dialog, as every dialog's set-up uses them; each attaches the kit when the dialog
// has none yet.
BitmapButton* MakeBitmapButton(Dialog& dialog, int id);
// Control positions are in the client area already, so whether the dialog has a menu changes nothing.
void PlaceBitmapButton(Dialog& dialog, int id, bool hasMenu);
void MakePanel(Dialog& dialog, int id, PanelKind kind);
OverwriteEdit* MakeOverwriteEdit(Dialog& dialog, int id, size_t maxLength);

}  // namespace csk
