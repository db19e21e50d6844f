// The standard open-file and save-file dialogs, over the DOS file services: a drive list, a directory
// list with its directory line, a file list, the file types, the file-name or mask field and the
// read-only box (their numbers in resources/ids/filedlg.h). The directory the user opens becomes the
// process's current directory at once. A dialog may use its own template (which must hold the standard
// controls it wants) and hook into it by overriding OnCommand: the hook sees every command first and
// passes what it leaves to StandardCommand (the default OnCommand does exactly that).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "resources/ids/filedlg.h"

namespace csk {

// Options.
constexpr uint32_t kOfnReadOnly = 0x0001;          // the read-only box is checked (in and out)
constexpr uint32_t kOfnOverwritePrompt = 0x0002;   // save: ask before naming an existing file
constexpr uint32_t kOfnHideReadOnly = 0x0004;
constexpr uint32_t kOfnNoChangeDir = 0x0008;       // the old current directory comes back at the end
constexpr uint32_t kOfnAllowMultiSelect = 0x0200;  // the file list takes an extended selection
constexpr uint32_t kOfnPathMustExist = 0x0800;
constexpr uint32_t kOfnFileMustExist = 0x1000;

struct FileFilter {
  std::string description;
  std::string pattern;  // one or more masks separated by ';'
};

enum class FileDialogKind : uint8_t { kOpen, kSave };

struct FileDialogAnswer;

class FileDialog : public Dialog {
 public:
  // An empty template name uses the layer's own layout of the standard dialog.
  FileDialog(Window* parent, FileDialogKind kind, const std::string& templateName = std::string());

  // Set before Execute.
  std::vector<FileFilter>& Filters() { return filters_; }
  void SetFilterIndex(int oneBased) { filterIndex_ = oneBased; }
  // The initial name: a file name, or a mask (with '*' or '?') that selects what the file list shows.
  void SetFileName(const std::string& nameOrMask) { initialName_ = nameOrMask; }
  void SetMaxFileName(size_t chars) { maxFileName_ = chars; }
  void SetOptions(uint32_t options) { options_ = options; }
  uint32_t Options() const { return options_; }

  // Execute returns kIdOk when a file was chosen (FileName then holds it), kIdCancel otherwise. A driver's
  // answer (below) is taken without showing the dialog.
  int Execute();
  FileDialogKind Kind() const { return kind_; }

  // Readable from a hook and afterwards.
  std::string FileName() const { return fileName_; }  // full path; several files: the directory, a blank, the names
  std::vector<std::string> SelectedFiles() const;      // full paths of the file list's selected lines
  std::string Directory() const { return directory_; }  // what the directory line shows
  std::string Mask() const { return mask_; }
  int FilterIndex() const { return filterIndex_; }
  bool ReadOnlyChecked() const { return (options_ & kOfnReadOnly) != 0; }

  // The standard handling of a command; true when it acted.
  bool StandardCommand(int id, int notifyCode);
  // Fills the lists anew from the current directory and the mask.
  void Refresh();

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

 private:
  void OpenDirectoryLine(int index);
  void FillDrives();
  void FillDirectories();
  void FillFiles();
  bool Accept();
  void End(int result);
  int TakeAnswer(const FileDialogAnswer& answer);

  FileDialogKind kind_;
  std::vector<FileFilter> filters_;
  int filterIndex_ = 1;
  std::string initialName_;
  size_t maxFileName_ = 79;
  uint32_t options_ = 0;
  std::string fileName_;
  std::string directory_;
  std::string mask_ = "*.*";
  std::string startDir_;
  std::vector<std::string> dirPaths_;  // the directory each line of the directory list opens
};

// Test seam for drivers: asked before every open or save dialog runs. An answer is what the user chose,
// taken without showing the dialog: the directory opened (made current as the dialog makes it; empty for
// the current one) and the names chosen in it (full paths also do), or Cancel. nullopt shows the dialog.
struct FileDialogAnswer {
  bool accept = true;
  std::string directory;
  std::vector<std::string> names;
};
using FileDialogAnswerer = std::function<std::optional<FileDialogAnswer>(const FileDialog& asked)>;
void SetFileDialogAnswerer(FileDialogAnswerer answerer);

}  // namespace csk
