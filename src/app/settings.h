// The program's defaults from its settings file CSK.INI: every key of the sections ZipDefaults,
// GeneralDefaults and UnZipDefaults, read once at start through the profile reader and converted into one
// Settings value. Reading also settles the directory the file lists start in and makes it current.
#pragma once

#include <string>

namespace csk {

// The zip dialog's actions, numbered as its action buttons are.
enum class ZipAction : int { kAdd = 1, kFreshen = 2, kUpdate = 3, kMove = 4 };

// Section and key names as they stand in the file.
constexpr const char* kZipDefaults = "ZipDefaults";
constexpr const char* kGeneralDefaults = "GeneralDefaults";
constexpr const char* kUnZipDefaults = "UnZipDefaults";

struct Settings {
  // ZipDefaults.
  std::string defaultName;  // archive name without extension, at most 8 characters
  ZipAction zipAction = ZipAction::kAdd;
  bool fileComment = false;    // "&ZIP file comment"
  bool indivComments = false;  // "Ind. file &Comments"
  bool storePaths = false;     // "Store &Paths"
  bool driveLetter = false;    // "Keep drive &Letter"
  bool hostNames = false;      // HostNames: zip runs store host names, paths and modes (the engine's option)
  int compMethod = 1;    // 1 deflate, 2 implode, 3 shrink, 4 store; other values are the dialog's to mend
  int deflateLevel = 9;  // 1 to 9; other values are the dialog's to mend
  // GeneralDefaults.
  std::string currentDir;  // StartUpDir upper-cased, or the program's directory; made current by reading
  std::string destDir;     // OutPutDir as written; empty: the zip dialog fills in the current directory
  int winX = 10;
  int winY = 10;
  int winW = 470;
  int winH = 300;
  std::string fileBrowser;  // only a program that exists as a regular file; empty otherwise
  bool copyOverWritePrompt = false;
  int threads = 0;  // members tested, extracted or compressed at once; 0 (or below): as many as the cores the program may use
  // UnZipDefaults.
  bool overWritePrompt = false;
};

// Reads every key of the file (a DOS path) in the file's documented order, each through a buffer of its
// own size, and converts it at once; a missing or unreadable value keeps its default. After StartUpDir the
// current directory is settled: the upper-cased value when it can be made current, else programDir, which
// is then made current. A missing file gives every default (and programDir as the current directory).
Settings ReadSettings(const std::string& iniPath, const std::string& programDir);

// The conversions, for the settings editor's checks and for tests.
// On when the value, cut to three characters, is "Yes" without regard to case.
bool YesFlag(const std::string& value);
// Add, Freshen, Update or Move without regard to case, of the value cut to seven characters; else Add.
ZipAction ZipActionOf(const std::string& value);
// The value's first character as a whole number; fallback when it is not one.
int FirstCharNumber(const std::string& value, int fallback);
// A signed 16-bit number (decimal, "0x" or "$" hexadecimal, trailing blanks ignored); fallback otherwise.
int WindowNumber(const std::string& value, int fallback);

}  // namespace csk
