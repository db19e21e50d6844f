// The mark dialog MARKDLG ("Mark Files"): the standard open-file dialog with a multiple-selection file
// list, extended by a template and a hook. The selected lines are counted as the user selects them and
// committed to the master list by "&Add to", "&Zip" and "&Tools"; the focused file's name, size, date and
// time show below the lists; the list's own counters beside them. Its buttons view the focused file (as an
// archive or as text), unzip it, edit its archive comment, and start the zip and the copy/move/delete
// dialogs through the main window (its commands 400 and 414). The directory the dialog shows is the
// program's CurrentDir. It stays open until "Cancel", Escape or the system Close.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "marking/master_list.h"
#include "platform/window/file_dialog.h"
#include "resources/ids/markdlg.h"

namespace csk {

constexpr size_t kMarkMaskLength = 80;

// Adds a line to the transaction log (the main window's AddLogLine).
using LogLineFn = std::function<void(const std::string& message)>;

// Messages.
constexpr const char* kMasterListEmptyText = "Master list is empty!";
constexpr const char* kEmptyOrCorruptText = "File is empty or corrupted!";
constexpr const char* kFileNotFoundText = "File not found!";
constexpr const char* kNotAZipFileText = "Not a Zip file!";
constexpr const char* kCommentNotWrittenText = "The comment could not be written!";
constexpr const char* kMarkListFullText =
    "The list of marked files is full: it holds 16380 files. The files not marked are still selected!";

class MarkDialog : public FileDialog {
 public:
  // The main window's master list, engine and log; the mask ("*.*" or "*.ZIP") is the initial name.
  MarkDialog(Window* owner, MasterList& list, Engine& engine, LogLineFn log, const std::string& mask);

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

  // The file list's line that had the focus at the last selection change.
  int FocusedLine() const { return focusedLine_; }

 private:
  // Handlers, one per command.
  void OnSelectionChange();
  void OnView();
  void OnUnzip();
  void OnComment();
  void OnZipOrTools(int command);
  void OnAddTo();
  void OnMarkAll();
  void OnUnmarkLocal();
  void OnUnmarkAll();
  void OnOpenCommandLine();
  void OnEnterInNameField();

  // The master list takes the selected lines, from the last to the first.
  void CommitSelection();
  void CountSelection();
  void ShowDetails();
  void ShowListCounters();
  void ViewArchive(const std::string& path);
  void Relist();
  // CurrentDir joined with the focused line; empty when the list has no lines.
  std::string FocusedPath();
  void FocusFileList();

  MasterList& list_;
  Engine& engine_;
  LogLineFn log_;
  int focusedLine_ = 0;
  std::string commentText_;
};

// Runs the mark dialog for the main window's commands 101, 102, 103, 107 and 111; while it runs, *handle
// (when given) is the dialog, for the main window's command 111 to reach it. Returns its closing number.
int RunMarkFiles(Window* owner, MasterList& list, Engine& engine, LogLineFn log, const std::string& mask,
                 Window** handle = nullptr);

}  // namespace csk
