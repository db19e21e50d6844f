// The archive comment dialog.
#include "ui/archive_comment_dialog.h"

#include <algorithm>
#include <vector>

#include "platform/files/dos_files.h"
#include "resources/ids/buttons.h"
#include "ui/select_import_file.h"

namespace csk {

// A file that cannot be opened, sized or read gives the same empty text as an empty file, so the
// caller cannot tell these cases apart.
std::string ReadCommentFile(const std::string& path) {
  DosFile file;
  if (DosOpen(path, DosAccess::kReadOnly, file) != kDosOk) return std::string();
  uint32_t size = 0;
  uint32_t got = 0;
  std::vector<char> bytes;
  if (DosSize(file, size) == kDosOk) {
    // The smaller of file size and limit sets the buffer: a 100-byte file takes 100 bytes, a
    // 20000-byte file only its first 8128.
    bytes.assign(std::min<uint32_t>(size, kArchiveCommentLength), '\0');
    if (DosRead(file, bytes.data(), static_cast<uint32_t>(bytes.size()), got) != kDosOk) got = 0;
  }
  DosClose(file);
  // The search ends at got, not at the buffer's end, so bytes a short read left unfilled never
  // count. Contents of "AB", a zero byte and "CD" give "AB".
  const auto end = std::find(bytes.begin(), bytes.begin() + got, '\0');
  return std::string(bytes.begin(), end);
}

// commentText is kept by reference, so the caller's string must outlive the dialog.
ArchiveCommentDialog::ArchiveCommentDialog(Window* owner, const std::string& caption,
                                           std::string& commentText, Font oemFont, std::string returnDir)
    : KitDialog(owner, "ZIPCOMMENTDLG"),
      caption_(caption.substr(0, kArchiveCaptionLength)),
      commentText_(commentText),
      oemFont_(std::move(oemFont)),
      returnDir_(std::move(returnDir)) {
  Attr().title = caption_;
}

void ArchiveCommentDialog::SetupWindow() {
  SetTitle(caption_);
  MakePanel(*this, kZipCommentFrame, PanelKind::kSunken);
  MakePanel(*this, kZipCommentLabelFrame, PanelKind::kRaised);
  for (int id : {kBtnOk, kBtnCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  MakeOverwriteEdit(*this, kZipCommentEdit, kArchiveCommentLength);
  Control edit = Item(kZipCommentEdit);
  if (!oemFont_.IsNull()) edit.SetFont(oemFont_);
  if (!commentText_.empty()) edit.SetText(commentText_.substr(0, kArchiveCommentLength));
  edit.Focus();
}

// Clicks not handled here, Cancel among them, return false and go on to the default command
// handling.
bool ArchiveCommentDialog::OnCommand(int id, int notifyCode, intptr_t) {
  if (notifyCode != kBnClicked) return false;
  switch (id) {
    case kBtnOk:
      commentText_ = Item(kZipCommentEdit).GetText().substr(0, kArchiveCommentLength);
      EndDialog(kBtnOk);
      return true;
    case kZipCommentLoad:
      LoadTextFile();
      return true;
    default:
      return false;
  }
}

void ArchiveCommentDialog::LoadTextFile() {
  std::string path;
  if (!SelectImportFile(this, path, returnDir_)) return;
  // The caller's text is replaced at once, before any Ok, and the field then shows that same text.
  commentText_ = ReadCommentFile(path);
  Item(kZipCommentEdit).SetText(commentText_);
}

int RunArchiveComment(Window* owner, const std::string& caption, std::string& commentText,
                      const Font& oemFont, const std::string& returnDir) {
  ArchiveCommentDialog dialog(owner, caption, commentText, oemFont, returnDir);
  // Any ending other than Ok counts as Cancel, so callers have just two results to handle.
  return dialog.Execute() == kBtnOk ? kBtnOk : kBtnCancel;
}

}  // namespace csk
