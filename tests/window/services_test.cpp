// The layer's services: help at a context, started programs watched with the pump, the second-copy
// hand-over over the per-user socket, printing into a PDF file, dropped files and the top-level window
// found by its exact title.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "platform/files/dos_files.h"
#include "platform/window/help.h"
#include "platform/window/instance.h"
#include "platform/window/printing.h"
#include "platform/window/program.h"
#include "support/test_paths.h"
#include "window_test_support.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

// A drive C: over a fresh folder for the duration of a test.
class DriveC {
 public:
  // The old value is copied into a string, because setenv() may invalidate the pointer that
  // getenv() returned. DosResetDrives() comes after the change so that the new drive map takes
  // effect.
  DriveC() {
    const char* old = std::getenv("CSK_DRIVES");
    had_ = old != nullptr;
    old_ = old ? old : "";
    setenv("CSK_DRIVES", ("C=" + tmp.str()).c_str(), 1);
    DosResetDrives();
  }
  // Tells a variable that was not set from one that was set, and puts back exactly that state.
  // This body runs before tmp is destroyed, so the map no longer names the folder when it goes.
  ~DriveC() {
    if (had_) {
      setenv("CSK_DRIVES", old_.c_str(), 1);
    } else {
      unsetenv("CSK_DRIVES");
    }
    DosResetDrives();
  }
  TempDir tmp;

 private:
  bool had_ = false;
  std::string old_;
};

TEST(Help, OpensTheSectionOfTheContext) {
  App();
  DriveC c;
  // The unnamed stream is closed at the end of this statement, so the whole file is written before
  // it is read.
  std::ofstream(c.tmp.path() / "CSK.HLP") << "[context 125]\r\nGeneral help.\r\n[context 235]\r\nMarking files.\r\nSecond line.\r\n";
  std::string text;
  ASSERT_TRUE(ReadHelpSection("C:\\CSK.HLP", 235, text));
  // The line break between the two lines is kept, the one at the end of the section is cut off.
  EXPECT_EQ(text, "Marking files.\r\nSecond line.");
  EXPECT_TRUE(OpenHelp(nullptr, "C:\\CSK.HLP", 125));
  EXPECT_EQ(LastHelpRequest().context, 125);
  // Missing sections and files are reported in the viewer and to the caller.
  EXPECT_FALSE(OpenHelp(nullptr, "C:\\CSK.HLP", 999));
  EXPECT_FALSE(OpenHelp(nullptr, "C:\\NONE.HLP", 125));
  EXPECT_EQ(LastHelpRequest().path, "C:\\NONE.HLP");
  CloseHelp();
}

TEST(Program, StartsWithAnArgumentVectorAndIsWatchedWithThePump) {
  App();
  TempDir tmp;
  // The name holds a semicolon and blanks on purpose. The script gets it as $0 and creates a file
  // of that name, so the file exists only if the argument arrived in one piece.
  const fs::path marker = tmp.path() / "ran; rm -rf nothing";
  StartedProgram p;
  // One argument holding shell characters: it must arrive as it is, not be run by a shell.
  ASSERT_TRUE(p.Start({"/bin/sh", "-c", "sleep 0.2; : > \"$0\"", marker.string()}));
  EXPECT_TRUE(p.IsRunning());
  // The end of the program is noticed while messages are being pumped, so the windows stay alive
  // during the wait.
  Application::Instance()->RunUntil([&]() { return !p.IsRunning(); });
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(p.ExitCode(), 0);
  StartedProgram missing;
  // A program that cannot be run is reported by Start() itself and not later through an exit code.
  EXPECT_FALSE(missing.Start({"/no/such/program"}));
  EXPECT_FALSE(missing.IsRunning());
}

class Handover : public Window {
 public:
  Handover() : Window(nullptr) {
    Attr().title = "Caskell hand-over test";
    Attr().width = 200, Attr().height = 100;
  }
  bool OnCommand(int id, int, intptr_t lParam) override {
    // lParam is the address of a text, or 0 for none. The text is copied at once, so the record
    // does not depend on the sender's buffer.
    received.emplace_back(id, lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string());
    return true;
  }
  std::vector<std::pair<int, std::string>> received;
};

TEST(SecondCopy, HandsItsFileToTheRunningCopyOverAPrivateSocket) {
  App();
  TempDir runtime;
  const char* oldXdg = std::getenv("XDG_RUNTIME_DIR");
  // Copied before setenv() is called, as the pointer from getenv() may not survive the change.
  const std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
  chmod(runtime.str().c_str(), 0700);
  {
    Handover w;
    ASSERT_TRUE(w.Create());
    w.Show(ShowState::kMinimized);
    InstanceChannel first("CaskellTest");
    // Asked before Listen(), while no copy serves the socket yet; the second channel below must
    // get the opposite answer.
    ASSERT_FALSE(first.PreviousInstanceRunning());
    ASSERT_TRUE(first.Listen());
    struct stat st{};
    ASSERT_EQ(stat(first.SocketPath().c_str(), &st), 0);
    // The mask 077 covers the rights of group and others: a mode of 0600 gives 0, while 0640 would
    // give 040 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is for its owner only";

    // The second copy runs on its own thread here, as it would in its own process.
    std::atomic<int> done{0};
    bool found = false;
    // Starts as true, so that only a real refusal by HandOver() can turn it to false.
    bool foundWrongTitle = true;
    bool previous = false;
    std::thread second([&]() {
      InstanceChannel other("CaskellTest");
      previous = other.PreviousInstanceRunning();
      found = other.HandOver("Caskell hand-over test", 111, "C:\\ARC\\NEW.ZIP");
      foundWrongTitle = other.HandOver("Caskell hand-over", 111, "x");
      done = 1;
    });
    // The main thread must keep pumping, since the window gets its command there. It waits for
    // both the end of the second copy and the arrival of the command.
    Application::Instance()->RunUntil([&]() { return done.load() == 1 && w.received.size() >= 1; });
    // Joined before the plain bools are read, and before the locals that the thread refers to go
    // away.
    second.join();
    PumpAll();
    EXPECT_TRUE(previous);
    EXPECT_TRUE(found);
    EXPECT_FALSE(foundWrongTitle);
    // The wrong title is a mere beginning of the right one. A single command shows that such a
    // partial match delivers nothing.
    ASSERT_EQ(w.received.size(), 1u);
    EXPECT_EQ(w.received[0], std::make_pair(111, std::string("C:\\ARC\\NEW.ZIP")));
    EXPECT_FALSE(w.IsMinimized());
  }
  // A runtime directory that others can enter is not used.
  chmod(runtime.str().c_str(), 0755);
  InstanceChannel unsafe("CaskellTest");
  EXPECT_FALSE(unsafe.Listen());
  EXPECT_EQ(UserRuntimeDirectory(), "");
  chmod(runtime.str().c_str(), 0700);
  if (oldXdg) {
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

// A printout of lines, 3 per page, that records the order of the printer's calls.
class LinesPrintout : public Printout {
 public:
  explicit LinesPrintout(int lines) : Printout("LINES.TXT"), lines_(lines) {}
  void SetPrintParams(Canvas& c, Size page) override {
    // The base class is called first. The line height is measured here because PrintPage() needs
    // it to place its lines.
    Printout::SetPrintParams(c, page);
    calls.push_back("params");
    lineHeight = c.GetTextMetrics().height;
  }
  void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo, bool& wantDialog) override {
    calls.push_back("info");
    minPage = 1;
    // Rounds up to whole pages of three lines: 9 lines give 11 / 3 = 3 pages and 4 lines give 2.
    // No lines give 0, which is raised to 1.
    maxPage = std::max(1, (lines_ + 2) / 3);
    selFrom = selTo = 0;
    wantDialog = true;
  }
  bool HasPage(int page) override {
    calls.push_back("has " + std::to_string(page));
    return page <= std::max(1, (lines_ + 2) / 3);
  }
  void PrintPage(int page, const Rect&) override {
    calls.push_back("page " + std::to_string(page));
    for (int i = 0; i < 3; ++i) DC()->TextOut(0, i * lineHeight, "Line " + std::to_string((page - 1) * 3 + i + 1));
  }
  std::vector<std::string> calls;
  int lineHeight = 0;

 private:
  int lines_;
};

// Counts the page objects in the raw bytes of the file, which works only while they are stored
// uncompressed. Returns -1 when the file does not start as a PDF.
int PdfPages(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  if (s.compare(0, 5, "%PDF-") != 0) return -1;
  int pages = 0;
  for (size_t at = s.find("/Type /Page"); at != std::string::npos; at = s.find("/Type /Page", at + 1)) {
    // The search text is also the beginning of "/Type /Pages", the node that groups the pages.
    // Comparing 12 characters leaves that node out.
    if (s.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

TEST(Printing, PrintsTheChosenPagesIntoThePdfFileInTheOrderOfTheFourOperations) {
  App();
  TempDir tmp;
  const fs::path pdf = tmp.path() / "out.pdf";
  setenv("CSK_PRINT_TO", pdf.c_str(), 1);
  {
    LinesPrintout printout(9);
    PresetPrintDialog({true, 2, 3});
    Printer printer;
    ASSERT_TRUE(printer.Print(nullptr, printout));
    EXPECT_GT(printout.lineHeight, 0);
    // HasPage() is not asked for the first chosen page, only before each further one, and printing
    // stops at page 3 without asking for a fourth.
    EXPECT_EQ(printout.calls, (std::vector<std::string>{"params", "info", "page 2", "has 3", "page 3"}));
    EXPECT_EQ(PdfPages(pdf), 2);
  }
  {
    // An empty document prints one page; the real dialog is answered with its OK button.
    LinesPrintout printout(0);
    // Queued before Print(), which shows its dialog in a modal run; the click has to come from
    // inside that run.
    Application::Instance()->Post([]() {
      Window* dlg = Application::Instance()->ActiveModal();
      ASSERT_NE(dlg, nullptr);
      Click(WidgetOf(dlg->Item(kIdOk)));
    });
    Printer printer;
    ASSERT_TRUE(printer.Print(nullptr, printout));
    EXPECT_EQ(printout.calls, (std::vector<std::string>{"params", "info", "page 1"}));
    EXPECT_EQ(PdfPages(pdf), 1);
  }
  {
    LinesPrintout printout(4);
    // The preset stands for a cancelled dialog. Print() then returns false with its own error code
    // and no page counted.
    PresetPrintDialog({false, 0, 0});
    Printer printer;
    EXPECT_FALSE(printer.Print(nullptr, printout));
    EXPECT_EQ(printer.Error(), kPrintCancelled);
    EXPECT_EQ(printer.PagesPrinted(), 0);
  }
  unsetenv("CSK_PRINT_TO");
}

class DropTarget : public Window {
 public:
  DropTarget() : Window(nullptr) {
    Attr().title = "Drop target";
    Attr().width = 200, Attr().height = 100;
  }
  void OnDropFiles(DropHandle& drop) override {
    // The names are copied before Release(), after which the handle is no longer used.
    for (int i = 0; i < drop.Count(); ++i) names.push_back(drop.Name(i));
    drop.Release();
  }
  std::vector<std::string> names;
};

TEST(DroppedFiles, ArriveAsDosPathsThroughTheDriveMap) {
  App();
  DriveC c;
  fs::create_directories(c.tmp.path() / "DATA");
  std::ofstream(c.tmp.path() / "DATA" / "ONE.ZIP") << "x";
  std::ofstream(c.tmp.path() / "DATA" / "a long name.txt") << "x";
  DropTarget w;
  w.AcceptDropFiles(true);
  ASSERT_TRUE(w.Create());
  w.Show(ShowState::kNormal);
  EXPECT_EQ(FindTopWindow("Drop target"), &w);
  EXPECT_EQ(FindTopWindow("Drop targe"), nullptr);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((c.tmp.path() / "DATA" / "ONE.ZIP").string())),
                QUrl::fromLocalFile(QString::fromStdString((c.tmp.path() / "DATA" / "a long name.txt").string()))});
  // A drag from the file manager: it enters the window, then drops.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Events sent this way are handled before the call returns, so the mime data can live on the
  // stack.
  QCoreApplication::sendEvent(SurfaceOf(w), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(SurfaceOf(w), &drop);
  ASSERT_EQ(w.names.size(), 2u);
  EXPECT_EQ(w.names[0], "C:\\DATA\\ONE.ZIP");
  EXPECT_EQ(w.names[1].substr(0, 8), "C:\\DATA\\");
  // The long name has no direct DOS form, so a short one with a tilde stands in for it. The test
  // checks the folder and the tilde but does not fix the exact name.
  EXPECT_NE(w.names[1].find('~'), std::string::npos) << w.names[1];
}

}  // namespace
}  // namespace csk::test
