// Help: the program's own help file, a text file of sections that each begin with a line
// "[context N]", shown at a context number in the help viewer window (one viewer, reused).
#pragma once

#include <string>

namespace csk {

class Window;

// Opens the help file (a DOS path) at the context. The viewer stays usable beside modal dialogs. False
// when the file cannot be read or has no such section; the viewer then says so.
bool OpenHelp(Window* owner, const std::string& helpPath, int context);
// The text of a context's section (without its heading line), or false.
bool ReadHelpSection(const std::string& helpPath, int context, std::string& text);
void CloseHelp();

struct HelpRequest {
  std::string path;
  int context = 0;
  int count = 0;  // help requests since the program started
};
HelpRequest LastHelpRequest();

}  // namespace csk
