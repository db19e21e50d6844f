// The text printout and the steps around it: the file read again into lines of at most 255 characters,
// the pages counted from the printer font's height, and each page's lines drawn one below the other.
#include "viewer/text_printout.h"

#include <algorithm>

#include "platform/files/dos_files.h"
#include "ui/message_dialogs.h"
#include "util/dos_path.h"
#include "viewer/text_lines.h"

namespace csk {

bool ReadPrintLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  lines.reserve(100);
  DosFile file;
  if (DosOpen(path, DosAccess::kReadOnly, file) != kDosOk) return false;
  char block[kTextBlockSize];
  std::string line;
  bool pending = false;  // characters (or a carriage return) of an unfinished line were read
  for (;;) {
    uint32_t got = 0;
    if (DosRead(file, block, sizeof block, got) != kDosOk) {
      DosClose(file);
      lines.clear();
      return false;
    }
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i) {
      const char c = block[i];
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxPrintLineLength) line.resize(kMaxPrintLineLength);
        lines.push_back(std::move(line));
        line.clear();
        pending = false;
        continue;
      }
      pending = true;
      // One character more than the cut keeps a carriage return that may still end the line.
      if (line.size() <= kMaxPrintLineLength) line.push_back(c);
    }
  }
  DosClose(file);
  if (pending) {
    if (line.size() > kMaxPrintLineLength) line.resize(kMaxPrintLineLength);
    lines.push_back(std::move(line));
  }
  return true;
}

void TextPrintout::SetPrintParams(Canvas& canvas, Size pageSize) {
  Printout::SetPrintParams(canvas, pageSize);
  lineHeight = std::max(canvas.GetTextMetrics().height, 1);
  linesPerPage = std::max(pageSize.cy / lineHeight, 1);
}

int TextPrintout::PageCount() const {
  const int count = static_cast<int>(lines.size());
  if (count == 0 || linesPerPage <= 0) return 1;
  return (count + linesPerPage - 1) / linesPerPage;
}

void TextPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo, bool& wantDialog) {
  minPage = 1;
  maxPage = PageCount();
  selFrom = selTo = 0;
  wantDialog = true;
}

bool TextPrintout::HasPage(int /*page*/) { return lastLine < static_cast<int>(lines.size()) - 1; }

void TextPrintout::PrintPage(int page, const Rect& /*rect*/) {
  const int count = static_cast<int>(lines.size());
  firstLine = linesPerPage * (page - 1);
  lastLine = std::min(linesPerPage * page - 1, count - 1);
  Canvas* dc = DC();
  if (dc == nullptr) return;
  for (int i = firstLine; i <= lastLine; ++i) {
    const std::string& text = lines[static_cast<size_t>(i)];
    if (!text.empty()) dc->TextOut(0, (i - firstLine) * lineHeight, text);
  }
}

bool PrintTextFile(Window* parent, const std::string& path) {
  const std::string ext = ExtensionPart(path);
  if (ext == "EXE" || ext == "COM") {
    ShowMessage(parent, "Not a printable file!");
    return false;
  }
  if (!AskYesNo(parent, "Is your printer on-line and ready")) return false;
  std::vector<std::string> lines;
  Printer printer;
  if (!ReadPrintLines(path, lines)) return false;
  TextPrintout printout(path, lines);
  return printer.Print(parent, printout);
}

}  // namespace csk
