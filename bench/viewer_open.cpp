// The text viewer against a plain text widget on one large file: the time from start to the first
// painted screen, to the end of the file (End key) and for Find over every line, and the peak memory
// (VmHWM) of the process. One measurement per process, so that peaks do not mix:
//   viewer_open viewer FILE      the viewer window over the file (through the drive map: C: is /)
//   viewer_open plain FILE       the same bytes in a plain text edit widget
// Prints "key value" lines for bench/viewer_bench.sh.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/window_qt.h"
#include "resources/program_resources.h"
#include "ui/kit_state.h"
#include "viewer/text_viewer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

int Viewer(const std::string& host, Clock::time_point start) {
  csk::Application& app = csk::Application::Ensure("viewer bench");
  csk::InitKit();
  csk::InstallProgramResources();
  std::string dos;
  if (csk::HostToDosPath(host, dos) != csk::kDosOk) return 2;
  csk::TextViewer viewer(nullptr, dos);
  viewer.Create();
  viewer.Show(csk::ShowState::kNormal);
  viewer.List().SetCurrent(1);
  csk::PumpAll();
  csk::SurfaceOf(viewer.List())->repaint();
  std::printf("first_paint_ms %.0f\n", Ms(start));
  std::printf("lines %d\n", viewer.List().count);
  auto t = Clock::now();
  viewer.List().OnKeyDown(csk::kVkEnd, false);
  csk::SurfaceOf(viewer.List())->repaint();
  std::printf("end_key_ms %.1f\n", Ms(t));
  t = Clock::now();
  const int32_t found = viewer.List().Lines().Find("NO SUCH TEXT", false, 1);
  std::printf("find_folded_ms %.0f (found %d)\n", Ms(t), found);
  t = Clock::now();
  viewer.List().Lines().Find("no such text", true, 1);
  std::printf("find_exact_ms %.0f\n", Ms(t));
  std::printf("held_mb %.0f\n", viewer.List().Lines().MemoryUsed() / 1e6);
  std::printf("peak_mb %.0f\n", PeakKb() / 1024.0);
  (void)app;
  return 0;
}

int Plain(const std::string& host, Clock::time_point start, int argc, char** argv) {
  QApplication app(argc, argv);
  QFile file(QString::fromLocal8Bit(host.c_str()));
  if (!file.open(QIODevice::ReadOnly)) return 2;
  QPlainTextEdit edit;
  edit.setReadOnly(true);
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.setPlainText(QString::fromLatin1(file.readAll()));
  edit.resize(800, 600);
  edit.show();
  edit.repaint();
  std::printf("first_paint_ms %.0f\n", Ms(start));
  auto t = Clock::now();
  edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
  edit.repaint();
  std::printf("end_key_ms %.1f\n", Ms(t));
  t = Clock::now();
  const bool found = edit.find(QStringLiteral("NO SUCH TEXT"));
  std::printf("find_folded_ms %.0f (found %d)\n", Ms(t), found ? 1 : 0);
  std::printf("peak_mb %.0f\n", PeakKb() / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  if (argc < 3) {
    std::fprintf(stderr, "usage: viewer_open viewer|plain FILE\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string mode = argv[1];
  if (mode == "viewer") return Viewer(argv[2], start);
  if (mode == "plain") return Plain(argv[2], start, argc, argv);
  return 2;
}
