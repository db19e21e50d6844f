// The help viewer: a top-level window with the section's text in a read-only field. The file is read
// through the DOS file services; its sections are found by their "[context N]" lines.
#include "platform/window/help.h"

#include <cstdlib>

#include "platform/files/dos_files.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace csk {
namespace {

constexpr int kHelpText = 100;

class HelpViewer : public Window {
 public:
  HelpViewer() : Window(nullptr) {
    Attr().title = "Caskell Help";
    Attr().width = 480;
    Attr().height = 360;
  }
  void SetupWindow() override {
    const Rect r = ClientRect();
    AddControl(ControlKind::kEdit, kHelpText, "", r, kEsMultiline | kEsReadOnly | kWsVScroll);
  }
  void OnSize(int width, int height) override { Item(kHelpText).Move(MakeRect(0, 0, width, height)); }
};

HelpViewer*& Viewer() {
  static HelpViewer* viewer = nullptr;
  return viewer;
}

HelpRequest& Last() {
  static HelpRequest last;
  return last;
}

bool ReadWhole(const std::string& path, std::string& out) {
  DosFile f;
  if (DosOpen(path, DosAccess::kReadOnly, f) != kDosOk) return false;
  uint32_t size = 0;
  if (DosSize(f, size) != kDosOk) {
    DosClose(f);
    return false;
  }
  out.assign(size, '\0');
  uint32_t got = 0;
  const uint16_t r = size == 0 ? kDosOk : DosRead(f, out.data(), size, got);
  DosClose(f);
  out.resize(got);
  return r == kDosOk;
}

// The context number of a heading line "[context N]", or -1.
int ContextOf(const std::string& line) {
  static const std::string kHead = "[context ";
  if (line.compare(0, kHead.size(), kHead) != 0) return -1;
  const size_t close = line.find(']');
  if (close == std::string::npos) return -1;
  const std::string number = line.substr(kHead.size(), close - kHead.size());
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoi(number.c_str());
}

}  // namespace

bool ReadHelpSection(const std::string& helpPath, int context, std::string& text) {
  std::string file;
  if (!ReadWhole(helpPath, file)) return false;
  text.clear();
  bool inside = false;
  bool found = false;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    const int c = ContextOf(line);
    if (c >= 0) {
      if (inside) break;
      inside = c == context;
      found = found || inside;
      continue;
    }
    if (inside) text += line + "\r\n";
  }
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return found;
}

bool OpenHelp(Window*, const std::string& helpPath, int context) {
  HelpRequest& last = Last();
  last.path = helpPath;
  last.context = context;
  ++last.count;
  std::string text;
  bool ok = ReadHelpSection(helpPath, context, text);
  if (!ok) {
    std::string dummy;
    text = ReadWhole(helpPath, dummy) ? "There is no help on this subject (" + std::to_string(context) + ")."
                                      : "The help file " + helpPath + " cannot be read.";
  }
  HelpViewer*& viewer = Viewer();
  if (viewer == nullptr) viewer = new HelpViewer;  // lives with the program, reused for every request
  if (!viewer->Exists() && !viewer->Create()) return false;
  viewer->Item(kHelpText).SetText(text);
  viewer->Show(ShowState::kNormal);
  viewer->BringToTop();
  return ok;
}

void CloseHelp() {
  if (Viewer() != nullptr) Viewer()->Destroy();
}

HelpRequest LastHelpRequest() { return Last(); }

}  // namespace csk
