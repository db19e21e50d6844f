// Printing a text file into a PDF file (CSK_PRINT_TO): pages of 60 lines, page ranges from the print
// dialog, lines read cut to 255 characters, blank lines keeping their rows, and the refusals and questions
// before anything is printed. The PDF is read back with pdfinfo and pdftotext.
#include "viewer/text_printout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "tool_fixture.h"

namespace csk {
namespace {

// The printout with a page of exactly 60 lines, whatever the printer's font gives.
class SixtyLinePrintout : public TextPrintout {
 public:
  using TextPrintout::TextPrintout;
  // The base class must run first, since it sets the linesPerPage that is checked and then lowered
  // here. ASSERT_GE returns from this function on failure, so a page that is too small keeps the
  // base's value.
  void SetPrintParams(Canvas& canvas, Size pageSize) override {
    TextPrintout::SetPrintParams(canvas, pageSize);
    ASSERT_GE(linesPerPage, 60) << "the page must hold 60 lines of the printer's font";
    linesPerPage = 60;
  }
  // The last page number offered to the print dialog; 0 until GetDialogInfo has run.
  int offeredPages = 0;
  void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo, bool& wantDialog) override {
    TextPrintout::GetDialogInfo(minPage, maxPage, selFrom, selTo, wantDialog);
    offeredPages = maxPage;
    EXPECT_TRUE(wantDialog);
  }
};

// Returns what the command writes to standard output, read in blocks until the pipe ends. The exit
// status is dropped, so a command that fails, like one that cannot be started, may simply give an
// empty text.
std::string Shell(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// The shell joins both lookups with &&, so the status is 0 only when both tools are found.
bool HavePoppler() { return std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") == 0; }

// Sends each printout to out.pdf on the test's C: drive by way of CSK_PRINT_TO, and reads that
// file back with the poppler tools.
class PrintTest : public test::ToolFixture {
 protected:
  void SetUp() override {
    test::ToolFixture::SetUp();
    // The skip leaves SetUp at once, before pdf and the variable are set. TearDown still runs
    // then, and unsetting a variable that is not set does no harm.
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    pdf = (C() / "out.pdf").string();
    setenv("CSK_PRINT_TO", pdf.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("CSK_PRINT_TO");
    test::ToolFixture::TearDown();
  }
  // Finds the "Pages:" line in pdfinfo's output and converts what follows its 6 characters; atoi
  // skips the blanks in between. Gives -1 when there is no such line, for example because no PDF
  // was written.
  int Pages() {
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    if (at == std::string::npos) return -1;
    return std::atoi(info.c_str() + at + 6);
  }
  // The text of one page (1-based), or of all when page is 0.
  std::string PageText(int page = 0) {
    // Equal -f and -l values limit pdftotext to a single page.
    const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return Shell("pdftotext -layout" + range + " '" + pdf + "' - 2>/dev/null");
  }
  // The closing "end" keeps the searches exact: "row1end" is not found in "row11end", while a
  // plain "row1" would be.
  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("row" + std::to_string(i) + "end");
    return lines;
  }
  std::string pdf;
};

TEST_F(PrintTest, SixtyLinesAPageGiveTwoPagesFor120AndThreeFor121) {
  struct Case {
    int lines;
    int pages;
  };
  for (const Case c : {Case{120, 2}, Case{121, 3}}) {
    // Without this, the second case could read the PDF left by the first.
    std::filesystem::remove(pdf);
    const std::vector<std::string> lines = Numbered(c.lines);
    SixtyLinePrintout printout("C:\\LINES.TXT", lines);
    PresetPrintDialog({true, 0, 0});
    Printer printer;
    ASSERT_TRUE(printer.Print(nullptr, printout));
    EXPECT_EQ(printout.offeredPages, c.pages);
    EXPECT_EQ(printer.PagesPrinted(), c.pages);
    EXPECT_EQ(Pages(), c.pages);
    const std::string first = PageText(1);
    EXPECT_NE(first.find("row1end"), std::string::npos);
    EXPECT_NE(first.find("row60end"), std::string::npos);
    EXPECT_EQ(first.find("row61end"), std::string::npos);
    const std::string second = PageText(2);
    EXPECT_NE(second.find("row61end"), std::string::npos);
    EXPECT_NE(second.find("row120end"), std::string::npos);
    if (c.pages == 3) {
      EXPECT_NE(PageText(3).find("row121end"), std::string::npos);
    }
  }
}

TEST_F(PrintTest, ARangeOfPagesTwoToTwoPrintsOnlyTheSecondPage) {
  // 150 lines make three pages, so page 2, with rows 61 to 120, has a neighbour on both sides that
  // must stay out.
  const std::vector<std::string> lines = Numbered(150);
  SixtyLinePrintout printout("C:\\LINES.TXT", lines);
  PresetPrintDialog({true, 2, 2});
  Printer printer;
  ASSERT_TRUE(printer.Print(nullptr, printout));
  EXPECT_EQ(Pages(), 1);
  const std::string text = PageText();
  EXPECT_EQ(text.find("row60end"), std::string::npos);
  EXPECT_NE(text.find("row61end"), std::string::npos);
  EXPECT_NE(text.find("row120end"), std::string::npos);
  EXPECT_EQ(text.find("row121end"), std::string::npos);
}

TEST_F(PrintTest, AnEmptyFilePrintsOneEmptyPage) {
  Write(C() / "empty.txt", "");
  PresetDialogAnswer(kIdOk);  // the printer is ready
  PresetPrintDialog({true, 0, 0});
  ASSERT_TRUE(PrintTextFile(nullptr, "C:\\EMPTY.TXT"));
  EXPECT_EQ(Pages(), 1);
  const std::vector<std::string> none;
  // Asking the printout directly shows that the dialog is offered one page, not zero, for a text
  // without lines.
  TextPrintout printout("x", none);
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  bool dialog = false;
  printout.GetDialogInfo(minPage, maxPage, from, to, dialog);
  EXPECT_EQ(maxPage, 1);
}

TEST_F(PrintTest, PrintsTheFileLineForLineWithBlankRowsKeepingTheirPlace) {
  Write(C() / "notes.txt", "top line\r\n\r\n\r\nafter two blanks\r\nlast");
  PresetDialogAnswer(kIdOk);
  PresetPrintDialog({true, 0, 0});
  ASSERT_TRUE(PrintTextFile(nullptr, "C:\\NOTES.TXT"));
  const std::string text = PageText(1);
  // Two blank rows stand between the first line and the next one.
  const size_t top = text.find("top line");
  const size_t after = text.find("after two blanks");
  ASSERT_NE(top, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  // The first line feed ends "top line" and the other two are the blank rows. Dropped blank rows
  // would leave only one.
  EXPECT_EQ(text.substr(top, after - top), "top line\n\n\n");
  EXPECT_NE(text.find("last"), std::string::npos);
}

// Based on ToolFixture rather than PrintTest: reading lines makes no PDF, so this also runs where
// the poppler tools are missing.
class PrintLines : public test::ToolFixture {};

TEST_F(PrintLines, ReadsLinesCutTo255AndFailsOnAReadError) {
  // Of the 300 characters 255 are kept and the other 45 are dropped; they do not start a new line
  // as they would in the viewer's TextLines. The last line counts although no line feed ends it.
  Write(C() / "a.txt", std::string(300, 'x') + "\r\nshort\nno end");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadPrintLines("C:\\A.TXT", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(255, 'x'), "short", "no end"}));
  // A line of exactly 255 characters must not leave its line end behind as an extra empty line.
  Write(C() / "b.txt", std::string(255, 'y') + "\r\n");
  ASSERT_TRUE(ReadPrintLines("C:\\B.TXT", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(255, 'y')}));
  // Makes the first read fail, so the same A.TXT that was read above now gives false.
  DosInjectFault(DosFaultOp::kRead, 1, kDosReadError);
  EXPECT_FALSE(ReadPrintLines("C:\\A.TXT", lines));
  EXPECT_FALSE(ReadPrintLines("C:\\MISSING.TXT", lines));
}

TEST_F(PrintTest, ProgramFilesAreRefusedAndNoMeansNothingIsPrinted) {
  // Both files hold little or no more than plain text; it is the extension in the path that gets
  // them refused.
  Write(C() / "program.exe", "MZ\r\n");
  Write(C() / "tool.com", "x\r\n");
  for (const char* path : {"C:\\PROGRAM.EXE", "C:\\TOOL.COM"}) {
    const int dialogs = KitDialogCount();
    PresetDialogAnswer(kIdCancel);  // "Continue"
    EXPECT_FALSE(PrintTextFile(nullptr, path));
    EXPECT_EQ(KitDialogCount(), dialogs + 1) << "only the message, no question";
    EXPECT_EQ(LastKitDialog().text, "Not a printable file!");
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // The comparison is exact: a lower-case extension is not refused and gets the question.
  PresetDialogAnswer(kIdCancel);
  // The same name in lower case passes the extension check, so the dialog seen last is the printer
  // question, and its Cancel ends the printing.
  EXPECT_FALSE(PrintTextFile(nullptr, "C:\\program.exe"));
  EXPECT_EQ(LastKitDialog().text, "Is your printer on-line and ready");
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // A file that cannot be read prints nothing and says nothing more.
  const int dialogs = KitDialogCount();
  // Ok gets past the printer question, so the false result comes from the missing file. The count
  // rises by one for that question alone.
  PresetDialogAnswer(kIdOk);
  EXPECT_FALSE(PrintTextFile(nullptr, "C:\\GONE.TXT"));
  EXPECT_EQ(KitDialogCount(), dialogs + 1);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace csk
