// The settings editor's work on CSK.INI, apart from its dialog: loading the file for the text field and
// writing the edited text back. Two rules keep the file safe: a file the field cannot hold whole (longer
// than 8128 bytes, or with a zero byte that would end the field's text) is shown read-only and never
// written, and the new text is written to a file beside the old one, which takes the old one's place only
// once it is complete, so that a full disk or a failed write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>

namespace csk {

constexpr size_t kIniEditLimit = 8128;  // bytes the editor's field holds
constexpr const char* kIniUnableText = "Unable to load CSK.INI!";
constexpr const char* kIniReadOnlyText = "CSK.INI is too long for the editor: it is shown read-only.";
constexpr const char* kIniEditedLogText = "Edited CSK.INI";

enum class IniEditState {
  kNotLoaded,  // the file could not be read; the field shows kIniUnableText
  kLoaded,     // the field holds the whole file
  kReadOnly,   // the field holds only the first part of the file: shown, never written
};

enum class IniSaveResult {
  kSaved,          // the file holds the edited text; the dialog closes with OK and logs kIniEditedLogText
  kNothingToSave,  // not loaded or read-only: nothing written; the dialog closes with Cancel
  kFailed,         // the file could not be rewritten and is as it was; the dialog stays open
};

class IniFileEditor {
 public:
  explicit IniFileEditor(std::string dosPath) : path_(std::move(dosPath)) {}

  // Reads the file (through the DOS file services) for the field.
  void Load();
  IniEditState State() const { return state_; }
  bool Editable() const { return state_ == IniEditState::kLoaded; }
  // What the field shows: the file's text up to kIniEditLimit bytes (and up to a zero byte), or
  // kIniUnableText.
  const std::string& Text() const { return text_; }
  uint32_t FileSize() const { return fileSize_; }

  // "Ok": writes the edited text (cut to kIniEditLimit characters) exactly, with no line end added.
  IniSaveResult Save(const std::string& editedText);

 private:
  std::string path_;
  IniEditState state_ = IniEditState::kNotLoaded;
  std::string text_ = kIniUnableText;
  uint32_t fileSize_ = 0;
};

// Replaces the file's contents by the bytes through a work file beside it (NAME.$$$): the old file steps
// aside under NAME.$B$ until the work file has taken its name, and comes back when that fails. False, with
// the old file as it was, when the work file cannot be written whole, the old file is read-only, or a
// rename fails. Between the two renames the old file is only under NAME.$B$ and the new one under
// NAME.$$$; nothing is lost there, but a crash at that moment leaves the name empty.
bool ReplaceFileContents(const std::string& dosPath, const std::string& bytes);

}  // namespace csk
