// The text viewer: a top-level window "Viewing: " + path with the menu FINDMENU, whose one control is a
// large list box (number 1000, in the list font) of the file's lines with a status line as its header.
// Find (Ctrl+S), Next (Ctrl+L), Print File (Ctrl+P) and Help (F1, context 190) are its commands.
// ViewTextFile opens one and waits, inside the caller's command handling, until that viewer is closed.
#pragma once

#include <string>

#include "platform/window/window.h"
#include "ui/large_list_box.h"
#include "viewer/text_lines.h"

namespace csk {

constexpr int kViewerHelpContext = 190;

// The viewer's list: the lines of the file, served to the list box row by row, and the keys that reach
// the viewer's commands from inside the list.
class TextLineBox : public wsLgListBox {
 public:
  TextLineBox(Window* parent, int id);
  std::string GetItemText(int32_t n) override;
  std::string GetHeaderText() override;
  // F1 opens help, then the key goes on; Ctrl+L, Ctrl+P and Ctrl+S post Next, Print File and Find to the
  // viewer and are consumed.
  bool OnMessage(const Message& m, intptr_t& result) override;

  TextLines& Lines() { return lines_; }
  const TextLines& Lines() const { return lines_; }

 private:
  TextLines lines_;
};

class TextViewer : public Window {
 public:
  // Reads the file; the window is made by Create.
  TextViewer(Window* owner, const std::string& path);
  ~TextViewer() override;

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;
  bool OnMessage(const Message& m, intptr_t& result) override;
  void OnSize(int width, int height) override;
  void OnSetFocus() override;
  void OnDestroy() override;

  // The commands of the menu, also for tests.
  void Find();
  void Next();
  void PrintFile();
  void Help();

  TextLineBox& List() { return list_; }
  const std::string& Path() const { return path_; }
  const std::string& SearchText() const { return searchText_; }
  // The window that gets the focus back when the viewer goes.
  void SetFocusReturn(Window* window) { focusReturn_ = window; }

 private:
  // Find's steps 4 to 6 from line `from`: select the line found, or beep.
  void SearchFrom(int32_t from);

  std::string path_;
  std::string searchText_;
  TextLineBox list_;
  Window* focusReturn_ = nullptr;
};

// Shows the file in a viewer owned by owner and returns once that viewer has been closed.
void ViewTextFile(Window* owner, const std::string& path);

}  // namespace csk
