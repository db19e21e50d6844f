// The overwrite-capable text field, over the layer's edit and its key filter.
#include "ui/overwrite_edit.h"

#include <string>

#include "ui/kit_state.h"

namespace csk {
namespace {

// The average character width of the font the edit shows.
int AverageCharWidth(Control edit, const Dialog& dialog) {
  Font font = edit.GetFont();
  if (font.IsNull()) font = dialog.GetFont();
  if (font.IsNull()) font = StockFont(StockObject::kSystemFont);
  MemoryImage scratch(1, 1);
  Canvas& c = scratch.GetCanvas();
  c.SelectFont(font);
  return c.GetTextMetrics().aveCharWidth;
}

}  // namespace

OverwriteEdit::OverwriteEdit(Dialog& dialog, int id, size_t maxLength) : dialog_(dialog), id_(id) {
  Control edit = dialog_.Item(id_);
  SetMaxLength(maxLength);
  edit.SetWantKeys(kWantAllKeys);
  edit.SetKeyFilter([this](const KeyMessage& key) { return OnKey(key); });
  MakeCaret();
}

void OverwriteEdit::SetMaxLength(size_t maxLength) { dialog_.Item(id_).SetTextLimit(maxLength); }

int OverwriteEdit::CaretWidth() const {
  if (!overwrite_) return 2;
  return std::max(AverageCharWidth(dialog_.Item(id_), dialog_), 1);
}

void OverwriteEdit::MakeCaret() { dialog_.Item(id_).SetCaretWidth(CaretWidth()); }

bool OverwriteEdit::OnKey(const KeyMessage& key) {
  const int code = key.code;
  if (key.msg == kWmKeyDown) {
    if (code == kVkInsert) {
      overwrite_ = !overwrite_;
      MakeCaret();
      return true;
    }
    if (code == kVkTab) {
      MoveOn(key.shift);
      return true;
    }
    return false;
  }
  if (key.msg == kWmChar && overwrite_ && code != 8 && code != 27 && code != '.') TypeOver();
  return false;  // the character itself is typed as usual
}

// Removes the character after the caret so that the one being typed takes its place. A selection is
// simply replaced by the typed character, and a line end is never eaten: typing at the end of a line
// extends the line instead of joining it to the next.
void OverwriteEdit::TypeOver() {
  Control edit = dialog_.Item(id_);
  int start = 0;
  int end = 0;
  edit.GetSelection(start, end);
  if (start != end) return;
  std::string text = edit.GetText();
  std::string plain;  // positions of the selection count a line end as one character
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  if (start < 0 || static_cast<size_t>(start) >= plain.size() || plain[static_cast<size_t>(start)] == '\n')
    return;
  edit.SetSelection(start, start + 1);
  edit.ReplaceSelection("");
}

void OverwriteEdit::MoveOn(bool back) {
  if (TabTarget.IsValid() && !back) {
    TabTarget.Focus();
    return;
  }
  // The next (or previous) control of the dialog that takes Tab, after the keys now being handled.
  dialog_.PostMessage(kWmNextDlgCtl, static_cast<uintptr_t>(id_), back ? 1 : 0);
}

}  // namespace csk
