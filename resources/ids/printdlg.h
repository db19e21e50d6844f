// Control numbers of the layer's print dialog CSKPRINTDLG (all pages or a range) and of its Cancel window
// CSKABORTDLG, shared by their templates, the printer object and its tests.
#pragma once

namespace csk {

// CSKPRINTDLG
constexpr int kPrintDlgAll = 101;      // radio "&All"
constexpr int kPrintDlgRange = 102;    // radio "&Pages"
constexpr int kPrintDlgFrom = 103;     // first page of the range
constexpr int kPrintDlgTo = 104;       // last page of the range
constexpr int kPrintDlgPrinter = 105;  // "Printer: " and the printer's name

// CSKABORTDLG
constexpr int kAbortDlgText = 101;  // "Printing " and the document's title

}  // namespace csk
