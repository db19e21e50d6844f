// Printing a text file line for line on the default printer (or into the PDF file CSK_PRINT_TO names):
// the lines read again from disk, cut to 255 characters, and the printout that lays them out on pages of
// as many lines as the printer's font lets fit, from the top of the printable area, with no header,
// footer or margin of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/printing.h"

namespace csk {

class Window;

constexpr size_t kMaxPrintLineLength = 255;  // characters of a printed line; the rest of a line is skipped

// The file's lines in order: a line feed ends a line and a carriage return directly before it is dropped;
// a last line without a line end counts. False when the file cannot be opened or a read fails.
bool ReadPrintLines(const std::string& path, std::vector<std::string>& lines);

// The pages of lines: linesPerPage lines a page, page p holding lines linesPerPage * (p - 1) onward.
class TextPrintout : public Printout {
 public:
  TextPrintout(const std::string& title, const std::vector<std::string>& lines) : Printout(title), lines(lines) {}

  // lineHeight from the printer font's character height; linesPerPage = page height div lineHeight.
  void SetPrintParams(Canvas& canvas, Size pageSize) override;
  // Pages 1 to the number the lines fill (1 for no lines); the print dialog is shown.
  void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo, bool& wantDialog) override;
  bool HasPage(int page) override;
  void PrintPage(int page, const Rect& rect) override;

  int PageCount() const;

  int32_t lineHeight = 0;
  int32_t linesPerPage = 0;
  int32_t firstLine = 0;
  int32_t lastLine = 0;  // 0 before the first page (32-bit: files past 32767 lines print whole)
  const std::vector<std::string>& lines;
};

// The viewer's Print File: refuses EXE and COM files with a message, asks whether the printer is ready,
// then prints the file's lines with parent as the owner of the print dialogs. A file that cannot be read
// prints nothing and says nothing. True when pages were printed.
bool PrintTextFile(Window* parent, const std::string& path);

}  // namespace csk
