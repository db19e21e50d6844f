// Help: the program's own help file (a text file of topics with context numbers, links and formatting,
// read by help_file.h) shown in the help viewer, a top-level window reused for every request. The viewer
// has the buttons of the era's help: Contents, Search (over the topic titles), Back (the topics seen
// before), and << and >> (the topics before and after in the file); links in the text lead to their topics.
#pragma once

#include <cstddef>
#include <string>

namespace csk {

class Window;

// The viewer's buttons, as commands of its window.
constexpr int kHelpContentsCommand = 901;
constexpr int kHelpSearchCommand = 902;
constexpr int kHelpBackCommand = 903;
constexpr int kHelpPreviousCommand = 904;
constexpr int kHelpNextCommand = 905;
// The search dialog's controls besides "&Go To" (1) and "Cancel" (2).
constexpr int kHelpSearchWord = 101;
constexpr int kHelpSearchTopics = 102;

constexpr const char* kHelpViewerTitle = "Caskell Help";

// Opens the help file (a DOS path) at the context, reading the file anew. The viewer stays usable beside
// modal dialogs. False when the file cannot be read or has no such topic; the viewer then says so.
bool OpenHelp(Window* owner, const std::string& helpPath, int context);
// The body of a context's topic as written in the file (without its heading line and comment lines).
bool ReadHelpSection(const std::string& helpPath, int context, std::string& text);
void CloseHelp();

struct HelpRequest {
  std::string path;
  int context = 0;
  int count = 0;  // help requests since the program started
};
HelpRequest LastHelpRequest();

// What the viewer shows now.
struct HelpViewerState {
  bool open = false;
  int context = -1;      // -1 when no topic is shown (a missing file or context)
  std::string title;     // the topic's title, or the viewer's message
  std::string text;      // the topic's text without formatting
  size_t backDepth = 0;  // topics Back can return to
  bool canGoBack = false;
  bool canGoPrevious = false;
  bool canGoNext = false;
};
HelpViewerState GetHelpViewerState();

}  // namespace csk
