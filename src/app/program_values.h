// The process-wide values of the program: the texts and paths start-up settles once, the settings read
// from CSK.INI (whose dialog defaults the dialogs change for the rest of the run), and the fonts and the
// active part that every window and dialog reads. One set per process, reached through Program().
#pragma once

#include <string>

#include "app/settings.h"
#include "platform/window/canvas.h"

namespace csk {

struct ProgramValues {
  std::string windowTitle = "Caskell";  // title of the main window and name of the application
  std::string commandLineFile;          // first argument or a second copy's hand-over; at most 79 characters
  std::string currentDir;               // the directory the file lists work in
  std::string programDir;               // directory of the program file
  std::string iniPath;                  // programDir + "CSK.INI"
  std::string fontPath;                 // programDir + "TARN_VEL.FON"
  std::string helpPath;                 // programDir + "CSK.HLP"
  bool helpFileExists = false;          // recorded at start-up
  std::string workDir;                  // TMP, or programDir + "ZWORK", or programDir
  Settings settings;                    // CSK.INI's values; destDir and fileBrowser among them

  Font listFont;        // fixed-pitch bold font of the file lists and the text viewer
  Font oemFont;         // the system's OEM fixed font, for the archive comment editor
  bool fontAdded = false;  // the font file was added to the font table
};

// The values of this process (made on first use).
inline ProgramValues& Program() {
  static ProgramValues values;
  return values;
}

}  // namespace csk
