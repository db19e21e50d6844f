// The text viewer window, its list of lines and the wait of ViewTextFile.
#include "viewer/text_viewer.h"

#include "app/program_values.h"
#include "platform/window/application.h"
#include "platform/window/help.h"
#include "resources/ids/finddlg.h"
#include "resources/menus.h"
#include "viewer/find_dialog.h"
#include "viewer/text_printout.h"

namespace csk {
namespace {

// A Ctrl+letter key arrives in kWmChar as the letter's place in the alphabet: L is the 12th
// letter, so Ctrl+L is 12.
constexpr int kCharNext = 12;   // Ctrl+L
constexpr int kCharPrint = 16;  // Ctrl+P
constexpr int kCharFind = 19;   // Ctrl+S

void OpenViewerHelp() {
  Application* app = Application::Instance();
  OpenHelp(app != nullptr ? app->MainWindow() : nullptr, Program().helpPath, kViewerHelpContext);
}

}  // namespace

// The size of 1 by 1 is only a start: SetupWindow and OnSize stretch the list over the viewer's
// client area.
TextLineBox::TextLineBox(Window* parent, int id) : wsLgListBox(parent, id, 1, 1, 0, 0) {
  Attr().style |= kWsHScroll;
  font = Program().listFont;
}

// Line hands out a view into the file's bytes, so the text is copied here; a row outside 1 to
// Count() gives an empty string.
std::string TextLineBox::GetItemText(int32_t n) { return std::string(lines_.Line(n).text); }

std::string TextLineBox::GetHeaderText() { return lines_.StatusLine(current); }

bool TextLineBox::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg == kWmKeyDown && static_cast<int>(m.wParam) == kVkF1) OpenViewerHelp();
  if (m.msg == kWmChar) {
    int command = 0;
    switch (static_cast<int>(m.wParam)) {
      case kCharNext: command = kCmdViewerNext; break;
      case kCharPrint: command = kCmdViewerPrint; break;
      case kCharFind: command = kCmdViewerFind; break;
      default: break;
    }
    if (command != 0) {
      // The key goes to the parent as a command, so it ends in the same OnCommand switch as the
      // menu choice.
      if (Parent() != nullptr) Parent()->PostCommand(command);
      result = 1;
      return true;
    }
  }
  return wsLgListBox::OnMessage(m, result);
}

// A file that cannot be loaded leaves Count() at 0, so the viewer still opens, with an empty list.
TextViewer::TextViewer(Window* owner, const std::string& path)
    : Window(owner), path_(path), list_(this, kViewerList) {
  WindowAttr& a = Attr();
  a.title = "Viewing: " + path;
  a.menu = "FINDMENU";
  a.style = kWsVisible | kWsCaption | kWsSysMenu | kWsThickFrame | kWsMaximize;
  a.x = 0;
  a.y = 0;
  WaitCursor wait;
  list_.Lines().Load(path);
  list_.SetCount(list_.Lines().Count());
}

// Destroy runs here, while list_ and the other members are still alive and virtual calls still
// reach this class's overrides.
TextViewer::~TextViewer() { Destroy(); }

void TextViewer::SetupWindow() {
  list_.Create();
  const Rect client = ClientRect();
  list_.Move(MakeRect(0, 0, client.Width(), client.Height()));
  ResetFindSettings();
  SetFocus();
  list_.SetFocus();
}

bool TextViewer::OnCommand(int id, int notifyCode, intptr_t lParam) {
  if (id == kViewerList) return true;  // the list's notifications
  if (notifyCode != 0) return Window::OnCommand(id, notifyCode, lParam);
  switch (id) {
    case kCmdViewerExit: CloseWindow(); return true;
    case kCmdViewerFind: Find(); return true;
    case kCmdViewerNext: Next(); return true;
    case kCmdViewerHelp: Help(); return true;
    case kCmdViewerPrint: PrintFile(); return true;
    default: return Window::OnCommand(id, notifyCode, lParam);
  }
}

bool TextViewer::OnMessage(const Message& m, intptr_t& result) {
  if (m.msg != kWmCtlColor || HighWord(static_cast<uint32_t>(m.lParam)) != kCtlColorListBox) return false;
  // The list draws in the window colours on white.
  if (auto* canvas = reinterpret_cast<Canvas*>(m.wParam)) canvas->SetBkColor(SysColor(kColorWindow));
  result = 0;
  return true;
}

void TextViewer::OnSize(int width, int height) {
  Window::OnSize(width, height);
  // A size that comes before SetupWindow has created the list is skipped; SetupWindow then fits
  // the list itself.
  if (list_.Exists()) list_.Move(MakeRect(0, 0, width, height));
}

void TextViewer::OnSetFocus() {
  if (list_.Exists()) list_.SetFocus();
}

void TextViewer::OnDestroy() {
  if (focusReturn_ != nullptr && focusReturn_->Exists()) focusReturn_->SetFocus();
  focusReturn_ = nullptr;
}

void TextViewer::Find() {
  FindSettings& settings = ProgramFindSettings();
  FindDialog dialog(this, settings);
  if (dialog.Execute() != kFindOk) return;
  // TextLines::Find folds only the lines, so the search text must be folded here by the same case
  // setting.
  searchText_ = FoldSearchText(settings.text, settings.caseSensitive);
  SearchFrom(settings.fromTheTop ? 1 : list_.GetCurrent());
}

void TextViewer::Next() {
  if (ProgramFindSettings().text.empty()) return;
  // Starts one below the current line, or the same match would be found again. From the last line
  // this is past Count(), so Find gives 0 and the viewer beeps without wrapping round.
  SearchFrom(list_.GetCurrent() + 1);
}

void TextViewer::SearchFrom(int32_t from) {
  const int32_t k = list_.Lines().Find(searchText_, ProgramFindSettings().caseSensitive, from);
  if (k == 0) {
    Beep();
    return;
  }
  if (k > 5) list_.SetTop(k - 5);
  list_.SetCurrent(k);
}

void TextViewer::PrintFile() { PrintTextFile(this, path_); }

void TextViewer::Help() { OpenViewerHelp(); }

void ViewTextFile(Window* owner, const std::string& path) {
  TextViewer viewer(owner, path);
  viewer.SetFocusReturn(owner);
  if (!viewer.Create()) return;
  viewer.Show(ShowState::kNormal);
  viewer.List().SetCurrent(1);
  // The viewer lives on this stack frame, so the loop must not return before its window is gone.
  Application::Ensure().RunUntil([&viewer]() { return !viewer.Exists(); });
}

}  // namespace csk
