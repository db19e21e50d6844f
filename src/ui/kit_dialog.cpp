// The kit's dialog base.
#include "ui/kit_dialog.h"

namespace csk {

// Attaches the kit during construction, so kit_ is bound before SetupWindow or any lookup uses it.
KitDialog::KitDialog(Window* parent, std::string templateName)
    : Dialog(parent, std::move(templateName)), kit_(DialogKit::Of(*this)) {}

KitDialog::KitDialog(Window* parent, const DialogTemplate* tmpl)
    : Dialog(parent, tmpl), kit_(DialogKit::Of(*this)) {}

}  // namespace csk
