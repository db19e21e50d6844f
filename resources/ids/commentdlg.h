// Control numbers of the member comment dialog COMMENTDLG ("Add File Comment"), shared by its template,
// the dialog and its tests.
#pragma once

namespace csk {

constexpr int kCommentFrame = 101;  // raised panel around the prompt, the caller's text and the field
constexpr int kCommentText = 201;   // the caller's text (the file being added), at most 79 characters
constexpr int kCommentEdit = 301;   // the comment: an overwrite field of at most 40 characters

}  // namespace csk
