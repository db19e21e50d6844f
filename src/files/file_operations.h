// The work of the copy, move and delete dialog, without any window: each marked file copied into a
// destination directory (with the overwrite rules), moved there (renamed on the same drive, copied and
// then deleted across drives) or deleted, with every step reported through hooks that the dialog fills
// with its status dialog, its list and its messages, and tests with recorders.
// A copy is written under a work name in the destination directory and takes the target's name only when
// it is complete and closed, so a copy that fails part way (a full disk, a read error) never leaves a
// partial file under the target's name; a move across drives deletes its source only after that.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"

namespace csk {

constexpr uint32_t kCopyBufferSize = 8196;

// Result codes of a copy beside the file copy's own (kCopyOk to kCopyDiskFull, util/file_helpers.h).
constexpr int kCopyDeclined = 10;  // the user chose not to overwrite the target
constexpr int kCopySameDir = 99;   // source and target are in the same directory

// One marked file.
struct MarkedFile {
  std::string name;  // full path, as marked
  int32_t size = 0;
  DosDateTime time = 0;
  std::string host;  // the host file it named when marked; empty: found by name when the operation starts
};

struct FileOperationHooks {
  std::function<void(const std::string&)> addLine;    // a line of the status dialog
  std::function<void(int)> showProgress;              // whole per cent
  std::function<void(size_t)> fileDone;               // the file of this index left the dialog's list
  std::function<void(const std::string&)> message;    // a message to the user
  std::function<bool(const std::string&)> askYesNo;   // a question; true for Yes
};

// The target of a copy: destDir joined with the last component of the source.
std::string CopyTarget(const std::string& source, const std::string& destDir);

// Copies source into destDir: 99 when both are in the same directory (compared without regard to case),
// 10 when the target exists, overwritePrompt is on and the user declines " exists.  Overwrite it?",
// otherwise the file copy's result code (0 done, 8 the disk is full, ...). A read-only target is not
// replaced (2).
int CopyWithOverwriteRules(const std::string& source, const std::string& destDir, bool overwritePrompt,
                           std::vector<uint8_t>& buffer, const FileOperationHooks& hooks);

struct CopyMoveOutcome {
  int copied = 0;
  int moved = 0;
  bool stopped = false;  // a full destination disk skipped the files after it
};

// The copy or move run over the files in order (destDir is the current directory already). A full disk
// says "Destination disk is full!" once and skips the rest; "Cannot copy to same dir!" and "Error
// copying file!" skip one file. Progress is the bytes handled against the files' total; for a total of
// 0 (only empty files) it is the files handled against their number.
CopyMoveOutcome CopyOrMoveFiles(const std::vector<MarkedFile>& files, const std::string& destDir, bool copy,
                                bool overwritePrompt, const FileOperationHooks& hooks);

// Deletes each file after clearing its attributes (so read-only files go too); a file that cannot be
// deleted is passed over without a word. Returns the number deleted.
int DeleteFiles(const std::vector<MarkedFile>& files, const FileOperationHooks& hooks);

}  // namespace csk
