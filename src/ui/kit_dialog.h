// A dialog of the program's own templates with the kit built in: a Dialog that hosts a DialogKit from
// its construction, so that its SetupWindow can make picture buttons, panels and overwrite fields at
// once, and that answers the kit's lookups itself. Dialogs of other classes (the file dialogs) attach
// the kit with DialogKit::Of instead.
#pragma once

#include <string>

#include "platform/window/dialog.h"
#include "ui/dialog_kit.h"

namespace csk {

class KitDialog : public Dialog {
 public:
  KitDialog(Window* parent, std::string templateName);
  KitDialog(Window* parent, const DialogTemplate* tmpl);

  DialogKit& Kit() { return kit_; }
  BitmapButton* Button(int id) { return kit_.Button(id); }
  OverwriteEdit* Edit(int id) { return kit_.Edit(id); }
  bool IsPanel(int id) const { return kit_.IsPanel(id); }

 private:
  DialogKit& kit_;
};

}  // namespace csk
