// Control numbers of the archive comment dialog ZIPCOMMENTDLG (its caption is the caller's text), shared by
// its template, the dialog and its tests.
#pragma once

namespace csk {

constexpr int kZipCommentFrame = 101;       // sunken panel around the text
constexpr int kZipCommentEdit = 301;        // the comment: a multi-line overwrite field of 8128 characters
constexpr int kZipCommentLabelFrame = 102;  // raised panel around the label
constexpr int kZipCommentLoad = 500;        // push button "Load Text File"

}  // namespace csk
