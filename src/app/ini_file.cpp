// Loading CSK.INI for the settings editor and writing it back through a work file. Every file access goes
// through the DOS file services, so that small disks and injected faults reach this code as a real disk's
// failures would.
#include "app/ini_file.h"

#include "platform/files/ansi_text.h"
#include "platform/files/dos_files.h"

namespace csk {

void IniFileEditor::Load() {
  state_ = IniEditState::kNotLoaded;
  text_ = kIniUnableText;
  fileSize_ = 0;
  DosFile f;
  if (DosOpen(path_, DosAccess::kReadOnly, f) != kDosOk) return;
  uint32_t size = 0;
  std::string bytes;
  uint32_t got = 0;
  bool ok = DosSize(f, size) == kDosOk;
  if (ok) {
    bytes.resize(std::min<uint32_t>(size, kIniEditLimit));
    ok = bytes.empty() || DosRead(f, bytes.data(), static_cast<uint32_t>(bytes.size()), got) == kDosOk;
    bytes.resize(got);
  }
  DosClose(f);
  if (!ok) return;
  fileSize_ = size;
  // The field's text ends at a zero byte, as the buffer it comes from does.
  const size_t zero = bytes.find('\0');
  const bool whole = size <= kIniEditLimit && got == size && zero == std::string::npos;
  if (zero != std::string::npos) bytes.resize(zero);
  text_ = std::move(bytes);
  state_ = whole ? IniEditState::kLoaded : IniEditState::kReadOnly;
}

IniSaveResult IniFileEditor::Save(const std::string& editedText) {
  if (state_ != IniEditState::kLoaded) return IniSaveResult::kNothingToSave;
  const std::string bytes = editedText.substr(0, kIniEditLimit);
  if (!ReplaceFileContents(path_, bytes)) return IniSaveResult::kFailed;
  text_ = bytes;
  fileSize_ = static_cast<uint32_t>(bytes.size());
  return IniSaveResult::kSaved;
}

bool ReplaceFileContents(const std::string& dosPath, const std::string& bytes) {
  std::string full;
  if (DosFullPath(dosPath, full) != kDosOk) return false;
  uint8_t attributes = 0;
  const uint16_t found = DosGetAttributes(full, attributes);
  if (found != kDosOk && found != kDosFileNotFound) return false;
  const bool existed = found == kDosOk;
  if (existed && (attributes & (kAttrReadOnly | kAttrDirectory | kAttrVolume)) != 0) return false;

  const size_t slash = full.rfind('\\');
  const std::string dir = full.substr(0, slash + 1);
  const std::string name = full.substr(slash + 1);
  const std::string base = name.substr(0, name.find('.'));
  std::string work = dir + base + ".$$$";
  std::string backup = dir + base + ".$B$";
  if (AnsiUpper(name) == AnsiUpper(base + ".$$$") || AnsiUpper(name) == AnsiUpper(base + ".$B$")) {
    work = dir + "REPLACE.$$$";
    backup = dir + "REPLACE.$B$";
  }

  // 1. The new contents go to the work file, committed to the disk before anything else changes.
  DosFile f;
  if (DosCreate(work, f) != kDosOk) return false;
  uint32_t written = 0;
  bool ok = DosWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size()), written) == kDosOk &&
            written == bytes.size() && DosCommit(f) == kDosOk;
  ok = DosClose(f) == kDosOk && ok;
  if (!ok) {
    DosDelete(work);
    return false;
  }
  // 2. The old file steps aside (a stale backup of an interrupted earlier save goes first).
  if (existed) {
    DosDelete(backup);
    if (DosRename(full, backup) != kDosOk) {
      DosDelete(work);
      return false;
    }
  }
  // 3. The work file takes the name; when it cannot, the old file comes back.
  if (DosRename(work, full) != kDosOk) {
    if (existed) DosRename(backup, full);
    DosDelete(work);
    return false;
  }
  // 4. The old file is no longer needed.
  if (existed) DosDelete(backup);
  return true;
}

}  // namespace csk
