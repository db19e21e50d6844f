// The printer object over the toolkit's printer: the layer's own print dialog (all pages or a range) and
// Cancel window, the page loop around the printout, and the PDF output named by CSK_PRINT_TO.
#include "platform/window/printing.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>
#include <optional>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/resources.h"
#include "platform/window/window_qt.h"
#include "resources/ids/printdlg.h"

namespace csk {
namespace {

// Prints a printout page by page on a QPrinter, or into a PDF file. Print opens the printer first,
// because the printout is given its canvas and page size before it is asked for its page range;
// the range is then settled by a preset, the driver's answer, the dialog or the printout's own
// proposal. While pages are drawn, the Cancel window only raises a flag, which the page loop reads
// after pumping messages. The outcome stays in the error code and page count, which are reset at
// each call.
constexpr ControlTemplate kPrintControls[] = {
    {ControlKind::kStatic, kPrintDlgPrinter, "", 6, 6, 150, 10, kSsNoPrefix},
    {ControlKind::kGroupBox, -1, "Print Range", 6, 20, 150, 50, 0},
    {ControlKind::kRadioButton, kPrintDlgAll, "&All", 12, 32, 60, 10, kWsTabStop | kWsGroup},
    {ControlKind::kRadioButton, kPrintDlgRange, "&Pages", 12, 46, 40, 10, 0},
    {ControlKind::kStatic, -1, "&From:", 54, 47, 22, 10, 0},
    {ControlKind::kEdit, kPrintDlgFrom, "", 78, 45, 24, 12, kWsTabStop},
    {ControlKind::kStatic, -1, "&To:", 106, 47, 14, 10, 0},
    {ControlKind::kEdit, kPrintDlgTo, "", 122, 45, 24, 12, kWsTabStop},
    {ControlKind::kPushButton, kIdOk, "OK", 164, 6, 44, 14, kWsTabStop | kBsDefPushButton},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 164, 24, 44, 14, kWsTabStop},
};

constexpr ControlTemplate kAbortControls[] = {
    {ControlKind::kStatic, kAbortDlgText, "", 6, 6, 120, 20, kSsCenter | kSsNoPrefix},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 46, 30, 40, 14, kWsTabStop | kBsDefPushButton},
};

constexpr DialogTemplate kPrintDialogs[] = {
    {"CSKPRINTDLG", "Print", 30, 30, 214, 76, 0, 0, kPrintControls},
    {"CSKABORTDLG", "Printing", 40, 40, 132, 50, 0, 0, kAbortControls},
};
// Static, because the resource list keeps the address of an installed set.
constexpr ResourceSet kPrintSet = {kPrintDialogs, {}, {}, {}, {}};

// One slot, not a queue: a second preset replaces the first, and TakePreset empties it.
std::optional<PrintDialogAnswer>& Preset() {
  static std::optional<PrintDialogAnswer> preset;
  return preset;
}

PrintDialogAnswerer& Answerer() {
  static PrintDialogAnswerer answerer;
  return answerer;
}

// The preset answer, else the driver's, else nothing (the dialog is shown).
std::optional<PrintDialogAnswer> TakePreset(const PrintDialogRequest& request) {
  if (Preset()) {
    const PrintDialogAnswer answer = *Preset();
    Preset().reset();
    return answer;
  }
  if (!Answerer()) return std::nullopt;
  const PrintDialogAnswerer answerer = Answerer();  // a copy: it may replace itself
  return answerer(request);
}

// A first page of 0 stands for all pages, both in the proposal handed in and in the result read
// with From and To.
class PrintDialog : public Dialog {
 public:
  PrintDialog(Window* parent, std::string printer, int minPage, int maxPage, int from, int to)
      : Dialog(parent, "CSKPRINTDLG"), printer_(std::move(printer)), min_(minPage), max_(maxPage), from_(from), to_(to) {}
  void SetupWindow() override {
    Item(kPrintDlgPrinter).SetText("Printer: " + printer_);
    const bool range = from_ > 0;
    Item(range ? kPrintDlgRange : kPrintDlgAll).SetCheck(kChecked);
    Item(kPrintDlgFrom).SetText(std::to_string(range ? from_ : min_));
    Item(kPrintDlgTo).SetText(std::to_string(range ? to_ : max_));
  }
  bool OnCommand(int id, int code, intptr_t) override {
    if (id == kPrintDlgFrom && code == kEnChange) Item(kPrintDlgRange).SetCheck(kChecked), Item(kPrintDlgAll).SetCheck(kUnchecked);
    if (id != kIdOk || code != kBnClicked) return false;
    if (Item(kPrintDlgAll).GetCheck() == kChecked) {
      from_ = to_ = 0;
    } else {
      from_ = std::atoi(Item(kPrintDlgFrom).GetText().c_str());
      to_ = std::atoi(Item(kPrintDlgTo).GetText().c_str());
      // Text that is no number reads as 0 and falls below a first page of 1. With pages 1 to 5, an
      // entry of 2 to 9 is refused because 9 exceeds 5. Returning without EndDialog keeps the
      // dialog open for another try.
      if (from_ < min_ || to_ > max_ || from_ > to_) {
        MessageBox(this, "The page range must lie between " + std::to_string(min_) + " and " + std::to_string(max_) + ".",
                   "Print", kMbOk | kMbIconExclamation);
        return true;
      }
    }
    EndDialog(kIdOk);
    return true;
  }
  int From() const { return from_; }
  int To() const { return to_; }

 private:
  std::string printer_;
  int min_, max_, from_, to_;
};

class AbortDialog : public Dialog {
 public:
  AbortDialog(Window* parent, std::string title) : Dialog(parent, "CSKABORTDLG"), title_(std::move(title)) {}
  void SetupWindow() override { Item(kAbortDlgText).SetText("Printing " + title_); }
  bool OnCommand(int id, int code, intptr_t) override {
    // The window is left standing: Print still polls the flag and destroys the window itself after
    // the loop.
    if (id == kIdCancel && code == kBnClicked) {
      cancelled = true;
      return true;
    }
    return false;
  }
  bool cancelled = false;

 private:
  std::string title_;
};

}  // namespace

void PresetPrintDialog(const PrintDialogAnswer& answer) { Preset() = answer; }
void ClearPrintDialogPreset() { Preset().reset(); }
void SetPrintDialogAnswerer(PrintDialogAnswerer answerer) { Answerer() = std::move(answerer); }

bool Printer::Print(Window* parent, Printout& printout) {
  error_ = kPrintOk;
  pages_ = 0;
  Application::Ensure();
  // Added only when missing: adding the set at each print would move it to the end of the list,
  // ahead of a set installed later to replace its dialogs.
  if (FindDialogTemplate("CSKPRINTDLG") == nullptr) AddResources(kPrintSet);
  QPrinter printer(QPrinter::HighResolution);
  const char* pdf = std::getenv("CSK_PRINT_TO");
  // An empty variable counts as unset.
  const bool toFile = pdf != nullptr && *pdf != '\0';
  std::string device;
  if (toFile) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(pdf));
    device = std::string("PDF file ") + pdf;
  } else {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
      error_ = kPrintNoPrinter;
      MessageBox(parent, "No printer is installed.", "Print", kMbOk | kMbIconStop);
      return false;
    }
    device = FromQ(info.printerName());
  }
  printer.setDocName(ToQ(printout.Title()));
  QPainter painter;
  if (!painter.begin(&printer)) {
    error_ = kPrintFailed;
    MessageBox(parent, "The printer cannot be used.", "Print", kMbOk | kMbIconStop);
    return false;
  }
  // The printer's own font: a fixed-pitch face of 10 points at the printer's resolution.
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  font.setStyleHint(QFont::Monospace);
  auto data = std::make_shared<FontData>();
  // Tied to the printer so that points become its pixels: at 600 dots per inch, 10 points are
  // about 83 pixels.
  data->font = QFont(font, &printer);
  Canvas canvas(MakeCanvasImpl(&painter, Font(data)));
  canvas.Impl().colors = 2;
  const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
  printout.SetPrintParams(canvas, Size{paint.width(), paint.height()});
  // Defaults for a GetDialogInfo that leaves some of them unset.
  int minPage = 1, maxPage = 1, selFrom = 0, selTo = 0;
  bool wantDialog = false;
  printout.GetDialogInfo(minPage, maxPage, selFrom, selTo, wantDialog);
  int from = minPage;
  int to = maxPage;
  if (wantDialog) {
    PrintDialogAnswer answer;
    if (const std::optional<PrintDialogAnswer> preset = TakePreset({printout.Title(), minPage, maxPage})) {
      answer = *preset;
    } else {
      PrintDialog dlg(parent, device, minPage, maxPage, selFrom, selTo);
      answer.accept = dlg.Execute() == kIdOk;
      answer.fromPage = dlg.From();
      answer.toPage = dlg.To();
    }
    if (!answer.accept) {
      printer.abort();
      painter.end();
      // The painter has already begun on the output, so a cancelled dialog must clear away the
      // file too.
      if (toFile) QFile::remove(QString::fromLocal8Bit(pdf));
      error_ = kPrintCancelled;
      return false;
    }
    if (answer.fromPage > 0) {
      // The dialog checks its range, but a preset or a driver's answer arrives unchecked: with
      // pages 1 to 5, an answer of 3 to 9 prints 3 to 5.
      from = std::max(answer.fromPage, minPage);
      to = std::min(answer.toPage, maxPage);
    }
  } else if (selFrom > 0) {
    from = selFrom;
    to = selTo;
  }
  AbortDialog abort(parent, printout.Title());
  abort.Create();
  // Shown without Execute, which would wait here for the window to end, so that the loop can print
  // beside it.
  abort.Show(ShowState::kNormal);
  const Rect rect{0, 0, paint.width(), paint.height()};
  for (int page = from; page <= to; ++page) {
    // A new page is started only once HasPage has agreed, so no blank sheet trails the document.
    // With 2 to 4 chosen and no page 4, pages 2 and 3 are printed and the result is still true.
    if (page > from) {
      if (!printout.HasPage(page)) break;
      printer.newPage();
    }
    canvas.Save();
    printout.PrintPage(page, rect);
    canvas.Restore();
    ++pages_;
    // Delivers a click on Cancel. It takes effect between pages, so the page just drawn is already
    // counted.
    PumpAll();
    if (abort.cancelled) {
      printer.abort();
      error_ = kPrintCancelled;
      break;
    }
  }
  painter.end();
  abort.Destroy();
  return error_ == kPrintOk;
}

}  // namespace csk
