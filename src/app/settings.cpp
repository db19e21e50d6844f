// Reading CSK.INI: one profile read per key, into a buffer of the key's size (a longer value is cut to the
// size less one), converted at once. The buffer sizes are part of the rules: a yes-flag's buffer holds
// three characters, so "Yesterday" counts as yes; ZipCmd's holds seven.
#include "app/settings.h"

#include <algorithm>

#include "platform/files/dos_files.h"
#include "platform/profile/profile.h"
#include "util/file_helpers.h"
#include "util/text.h"

namespace csk {
namespace {

// Buffer sizes, terminator included.
constexpr size_t kNameBuffer = 9;     // DefaultName: 8 characters
constexpr size_t kCommandBuffer = 8;  // ZipCmd: 7 characters
constexpr size_t kFlagBuffer = 4;     // yes-flags: 3 characters
constexpr size_t kDigitBuffer = 2;    // CompMethod, DeflateLevel: the first character
constexpr size_t kPathBuffer = 80;    // directories and the browser: 79 characters
constexpr size_t kNumberBuffer = 80;  // WinX, WinY, WinW, WinH: 79 characters

bool EqualsIgnoringCase(const std::string& a, const char* b) { return UpperCase(a) == UpperCase(b); }

}  // namespace

bool YesFlag(const std::string& value) { return EqualsIgnoringCase(value.substr(0, 3), "Yes"); }

ZipAction ZipActionOf(const std::string& value) {
  const std::string word = value.substr(0, 7);
  if (EqualsIgnoringCase(word, "Freshen")) return ZipAction::kFreshen;
  if (EqualsIgnoringCase(word, "Update")) return ZipAction::kUpdate;
  if (EqualsIgnoringCase(word, "Move")) return ZipAction::kMove;
  return ZipAction::kAdd;
}

int FirstCharNumber(const std::string& value, int fallback) {
  const NumberResult n = TextToNumber(value.substr(0, 1));
  return n.ok ? n.value : fallback;
}

int WindowNumber(const std::string& value, int fallback) {
  const NumberResult n = TextToNumber(value);
  return n.ok ? n.value : fallback;
}

Settings ReadSettings(const std::string& iniPath, const std::string& programDir) {
  Settings s;
  auto read = [&](const char* section, const char* key, size_t size) {
    return GetProfileString(iniPath, section, key, "", size);
  };

  s.defaultName = read(kZipDefaults, "DefaultName", kNameBuffer);
  s.zipAction = ZipActionOf(read(kZipDefaults, "ZipCmd", kCommandBuffer));
  s.fileComment = YesFlag(read(kZipDefaults, "FileComment", kFlagBuffer));
  s.indivComments = YesFlag(read(kZipDefaults, "IndivComments", kFlagBuffer));
  s.storePaths = YesFlag(read(kZipDefaults, "StorePaths", kFlagBuffer));
  s.driveLetter = YesFlag(read(kZipDefaults, "DriveLetter", kFlagBuffer));
  s.hostNames = YesFlag(read(kZipDefaults, "HostNames", kFlagBuffer));
  s.compMethod = FirstCharNumber(read(kZipDefaults, "CompMethod", kDigitBuffer), s.compMethod);
  s.deflateLevel = FirstCharNumber(read(kZipDefaults, "DeflateLevel", kDigitBuffer), s.deflateLevel);

  // The start-up directory: the value when it can be entered, else the program's directory. Either way the
  // result is the current directory before the next key is read.
  s.currentDir = AnsiUpperCase(read(kGeneralDefaults, "StartUpDir", kPathBuffer));
  if (s.currentDir.empty() || DosChangeDir(s.currentDir) != kDosOk) {
    s.currentDir = programDir;
    DosChangeDir(programDir);
  }
  s.destDir = read(kGeneralDefaults, "OutPutDir", kPathBuffer);
  s.winX = WindowNumber(read(kGeneralDefaults, "WinX", kNumberBuffer), s.winX);
  s.winY = WindowNumber(read(kGeneralDefaults, "WinY", kNumberBuffer), s.winY);
  s.winW = WindowNumber(read(kGeneralDefaults, "WinW", kNumberBuffer), s.winW);
  s.winH = WindowNumber(read(kGeneralDefaults, "WinH", kNumberBuffer), s.winH);
  const std::string browser = read(kGeneralDefaults, "FileBrowser", kPathBuffer);
  if (FileExists(browser)) s.fileBrowser = browser;
  s.copyOverWritePrompt = YesFlag(read(kGeneralDefaults, "CopyOverWritePrompt", kFlagBuffer));
  s.threads = std::max(0, WindowNumber(read(kGeneralDefaults, "Threads", kNumberBuffer), s.threads));

  s.overWritePrompt = YesFlag(read(kUnZipDefaults, "OverWritePrompt", kFlagBuffer));
  return s;
}

}  // namespace csk
