// The base of every dialog of the program: the light-gray pattern background, the colours of its
// controls, picture buttons drawn from their faces, raised and sunken panels over its frame controls, and
// overwrite fields. A dialog makes its buttons, panels and fields in SetupWindow; they live with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "ui/bitmap_button.h"
#include "ui/overwrite_edit.h"
#include "ui/panel.h"

namespace csk {

// The control-colour request a control of the kit sends its parent before it paints: the word parameter
// is the Canvas about to be used, the long parameter MakeLong(0, kind) with kind kCtlColorListBox. The
// parent may set the canvas's text and background colours.
constexpr uint32_t kWmCtlColor = 0x0019;
constexpr uint16_t kCtlColorListBox = 2;
// Moves the focus to the dialog's next Tab stop after the control whose id is the word parameter.
constexpr uint32_t kWmNextDlgCtl = 0x0028;

class KitDialog : public Dialog {
 public:
  KitDialog(Window* parent, std::string templateName);
  KitDialog(Window* parent, const DialogTemplate* tmpl);
  ~KitDialog() override;

  // Colours the template's controls; derived dialogs call it first in their own SetupWindow.
  void SetupWindow() override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  void OnDrawItem(const DrawItemInfo& info) override;
  bool OnMessage(const Message& m, intptr_t& result) override;
  // Buttons, panels and fields go with the window; a new run makes them again in SetupWindow.
  void OnDestroy() override;

  BitmapButton* Button(int id);
  OverwriteEdit* Edit(int id);
  bool IsPanel(int id) const;

  // Draws every panel; the status dialog paints its gauge after this.
  void PaintPanels(Canvas& canvas);

 private:
  friend BitmapButton* MakeBitmapButton(KitDialog& dialog, int id);
  friend void MakePanel(KitDialog& dialog, int id, PanelKind kind);
  friend OverwriteEdit* MakeOverwriteEdit(KitDialog& dialog, int id, size_t maxLength);
  struct PanelEntry {
    int id;
    PanelKind kind;
  };
  std::vector<std::unique_ptr<BitmapButton>> buttons_;
  std::vector<PanelEntry> panels_;
  std::vector<std::unique_ptr<OverwriteEdit>> edits_;
};

// Gives the control the picture button's drawing (the control is an owner-drawn button of the template).
BitmapButton* MakeBitmapButton(KitDialog& dialog, int id);
// Keeps the button where the template put it and makes it 63 x 39 pixels. Control positions are in the
// client area already, so whether the dialog has a menu changes nothing.
void PlaceBitmapButton(KitDialog& dialog, int id, bool hasMenu);
// Draws the frame control of this id as a panel; the frame itself no longer shows.
void MakePanel(KitDialog& dialog, int id, PanelKind kind);
OverwriteEdit* MakeOverwriteEdit(KitDialog& dialog, int id, size_t maxLength);

}  // namespace csk
