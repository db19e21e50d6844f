// Printing with a printer object and a printout. The printer calls the printout's four operations in
// this order: SetPrintParams (the page's canvas and size), GetDialogInfo (the page range, and whether to
// show the print dialog), then for each page PrintPage, asking HasPage before every page after the
// first. The first page of the chosen range is always printed, so an empty document gives one empty page.
// When the environment variable CSK_PRINT_TO names a file, the pages go into that PDF file instead of a
// printer (headless use and tests).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/window/canvas.h"

namespace csk {

class Window;

class Printout {
 public:
  explicit Printout(std::string title) : title_(std::move(title)) {}
  virtual ~Printout() = default;
  const std::string& Title() const { return title_; }

  virtual void SetPrintParams(Canvas& canvas, Size pageSize) {
    canvas_ = &canvas;
    pageSize_ = pageSize;
  }
  // Pages min to max may be printed; selFrom and selTo propose a range (0: all). Set wantDialog to show
  // the print dialog.
  virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo, bool& wantDialog) {
    minPage = maxPage = 1;
    selFrom = selTo = 0;
    wantDialog = false;
  }
  virtual bool HasPage(int page) { return page == 1; }
  virtual void PrintPage(int page, const Rect& rect) = 0;

 protected:
  Canvas* DC() const { return canvas_; }
  Size PageSize() const { return pageSize_; }

 private:
  std::string title_;
  Canvas* canvas_ = nullptr;
  Size pageSize_;
};

constexpr int kPrintOk = 0;
constexpr int kPrintCancelled = 1;   // the user cancelled the print dialog or the printing
constexpr int kPrintNoPrinter = 2;
constexpr int kPrintFailed = 3;

class Printer {
 public:
  // Prints the printout; shows the print dialog when the printout asks for it (owned by parent), and a
  // Cancel window while pages are printed. Failures are reported to the user here. True when printed.
  bool Print(Window* parent, Printout& printout);
  int Error() const { return error_; }
  int PagesPrinted() const { return pages_; }

 private:
  int error_ = kPrintOk;
  int pages_ = 0;
};

// Test seam for the print dialog: the next dialog is answered without being shown (from and to are the
// chosen pages, 0 and 0 for all of them).
struct PrintDialogAnswer {
  bool accept = true;
  int fromPage = 0;
  int toPage = 0;
};
void PresetPrintDialog(const PrintDialogAnswer& answer);
void ClearPrintDialogPreset();
// For drivers: asked for every print dialog that no preset answered, with the printout's title and page
// range; an answer is taken without showing the dialog, nullopt shows it.
struct PrintDialogRequest {
  std::string title;
  int minPage = 1;
  int maxPage = 1;
};
using PrintDialogAnswerer = std::function<std::optional<PrintDialogAnswer>(const PrintDialogRequest& asked)>;
void SetPrintDialogAnswerer(PrintDialogAnswerer answerer);

}  // namespace csk
