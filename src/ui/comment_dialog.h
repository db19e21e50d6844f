// The member comment dialog COMMENTDLG ("Add File Comment"): a one-line comment of at most 40 characters
// for one archive member, asked while zipping with individual comments. The caller's text (the file being
// added) shows above the field; the comment travels through the caller's 41-byte transfer buffer: its text
// fills the field at setting up and the field's text is copied back only when the dialog ends with "Ok".
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "resources/ids/commentdlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr size_t kMemberCommentLength = 40;
constexpr size_t kCommentCallerTextLength = 79;
// 40 characters and a terminator.
using MemberCommentBuffer = std::array<char, kMemberCommentLength + 1>;

// The buffer's text (up to its first zero byte) and the text written into it, cut to 40 characters.
std::string BufferText(const MemberCommentBuffer& buffer);
void SetBufferText(MemberCommentBuffer& buffer, const std::string& text);

class MemberCommentDialog : public KitDialog {
 public:
  MemberCommentDialog(Window* owner, const std::string& text, MemberCommentBuffer& buffer);
  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

 private:
  std::string text_;
  MemberCommentBuffer& buffer_;
};

// Runs the dialog; 1 for "Ok" (the buffer holds the comment), 2 for "Cancel" (the buffer is unchanged).
int RunMemberComment(Window* owner, const std::string& text, MemberCommentBuffer& buffer);

}  // namespace csk
