// The copy, move and delete dialog (COPYMOVEDLG, "Copy, Move, or Delete Files"): the marked files with
// their dates and sizes, their total, the destination directory and the overwrite and create-directory
// choices; "&Copy", "&Move" and "Delete" run over every marked file with the status dialog, "&Dest" asks
// for the destination. The dialog stays open after an operation until it is cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/file_operations.h"
#include "resources/ids/copymovedlg.h"
#include "ui/kit_dialog.h"

namespace csk {

class MasterList;
class TransactionLog;

constexpr size_t kMaxDestDirText = 80;
constexpr int kCopyMoveHelpMode = 105;
constexpr uint32_t kStatusPauseMs = 400;  // the pause after the status dialog appears

// What the dialog asks of the program around it.
struct CopyMoveHooks {
  std::function<void()> clearList;                // empty the master list
  std::function<void()> filesChanged;             // files were moved or deleted: the mark dialog refreshes
  std::function<void()> askDestination;           // the destination directory dialog
  std::function<void(const std::string&)> log;    // a line of the transaction log
};

// The line of the file list: name (last component) padded to 13, two blanks, "mm-dd-yy", the size with
// commas right-aligned in 12 characters.
std::string CopyListLine(const MarkedFile& file);

class CopyMoveDialog : public KitDialog {
 public:
  CopyMoveDialog(Window* owner, std::vector<MarkedFile> files, CopyMoveHooks hooks);

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

  void CopyOrMove(bool copy);
  void Delete();
  void ChooseDestination();

  // The files as the dialog knows them now (empty once the list was cleared).
  const std::vector<MarkedFile>& Files() const { return files_; }

 private:
  // Takes the file's line out of list 201.
  void RemoveLine(size_t fileIndex);
  // Shows the summary in the status dialog and waits for its "Okay" or "Cancel".
  void Finish(class StatusDialog& status, const std::string& summary);
  void ClearFiles();
  FileOperationHooks StatusHooks(class StatusDialog& status);

  std::vector<MarkedFile> files_;
  std::vector<size_t> shown_;  // the file index of each line of list 201
  CopyMoveHooks hooks_;
};

// Runs the dialog modally with HelpMode 105 (put back afterwards).
void RunCopyMoveDialog(Window* owner, std::vector<MarkedFile> files, CopyMoveHooks hooks);
// The main window's command 414: the dialog over the master list, its log lines into the log, "&Dest"
// as command 112 to the owner.
void RunCopyMoveDialog(Window* owner, MasterList& list, TransactionLog& log);

}  // namespace csk
