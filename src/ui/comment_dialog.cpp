// The member comment dialog.
#include "ui/comment_dialog.h"

#include <algorithm>
#include <cstring>

#include "resources/ids/buttons.h"

namespace csk {

// A buffer without a zero byte is read to the array's end and no further, so all 41 bytes may be
// in use.
std::string BufferText(const MemberCommentBuffer& buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), end);
}

// Zeroing first both clears the old comment's tail and supplies the terminator: at most 40 of the
// 41 bytes are copied over, so the last one stays zero. A 50-character text keeps its first 40.
void SetBufferText(MemberCommentBuffer& buffer, const std::string& text) {
  buffer.fill('\0');
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), kMemberCommentLength));
}

// The buffer is held by reference and must outlive the dialog; the caller's text is copied, cut to
// 79 characters.
MemberCommentDialog::MemberCommentDialog(Window* owner, const std::string& text, MemberCommentBuffer& buffer)
    : KitDialog(owner, "COMMENTDLG"), text_(text.substr(0, kCommentCallerTextLength)), buffer_(buffer) {}

void MemberCommentDialog::SetupWindow() {
  MakePanel(*this, kCommentFrame, PanelKind::kRaised);
  for (int id : {kBtnOk, kBtnCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  Item(kCommentText).SetText(text_);
  MakeOverwriteEdit(*this, kCommentEdit, kMemberCommentLength);
  Control edit = Item(kCommentEdit);
  edit.SetText(BufferText(buffer_));
  edit.Focus();
}

// Only a click on Ok writes the buffer. Everything else, Cancel included, is left to the default
// handling with the buffer untouched.
bool MemberCommentDialog::OnCommand(int id, int notifyCode, intptr_t) {
  if (id != kBtnOk || notifyCode != kBnClicked) return false;
  SetBufferText(buffer_, Item(kCommentEdit).GetText());
  EndDialog(kBtnOk);
  return true;
}

int RunMemberComment(Window* owner, const std::string& text, MemberCommentBuffer& buffer) {
  MemberCommentDialog dialog(owner, text, buffer);
  return dialog.Execute();
}

}  // namespace csk
