// A text field with an overwrite mode, toggled by Insert: while it is on, a typed character replaces the
// one after the caret (a full stop, backspace and escape excepted), and the caret is a block as wide as
// an average character. Tab moves on to TabTarget when one is set, else to the dialog's next control;
// Shift+Tab moves to the dialog's previous control.
#pragma once

#include <cstddef>

#include "platform/window/dialog.h"

namespace csk {

class OverwriteEdit {
 public:
  // Takes over the dialog's edit of this id (which must exist) with the given maximum length.
  OverwriteEdit(Dialog& dialog, int id, size_t maxLength);
  OverwriteEdit(const OverwriteEdit&) = delete;
  OverwriteEdit& operator=(const OverwriteEdit&) = delete;

  int Id() const { return id_; }
  bool Overwrite() const { return overwrite_; }
  void SetMaxLength(size_t maxLength);
  // The caret's width for the current mode, in pixels.
  int CaretWidth() const;
  // Makes the caret anew (when the field gets the focus and when the mode changes).
  void MakeCaret();

 private:
  bool OnKey(const KeyMessage& key);
  void TypeOver();
  void MoveOn(bool back);

  Dialog& dialog_;
  int id_;
  bool overwrite_ = false;
};

}  // namespace csk
