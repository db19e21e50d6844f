// Renders the zip dialog offscreen into PNG files: the dialog with three files on the master list, the
// status dialog in the middle of the run with its gauge part-way, and the status dialog with the summary.
// The files sit on a drive C: of their own; a timer of the toolkit looks at the run whenever the run lets
// the messages through.
// Usage: zip_screenshots OUTPUT_DIRECTORY [TARN_VEL.FON]
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/program_values.h"
#include "engine/engine.h"
#include "operations/zip_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/fonts.h"
#include "platform/window/window_qt.h"
#include "shot_support.h"
#include "ui/kit_state.h"

namespace csk {
namespace {

// Text of words, for a file that takes the compressor a while.
void WriteText(const std::filesystem::path& path, size_t bytes) {
  static const char* const kWords[] = {"ledger", "quarter", "figures", "report", "office", "budget", "north",
                                       "sales", "total", "month", "account", "region"};
  std::ofstream out(path);
  uint32_t seed = 7;
  for (size_t n = 0; n < bytes;) {
    seed = seed * 1103515245u + 12345u;
    const std::string word = std::string(kWords[(seed >> 16) % 12]) + ((seed >> 8) % 9 == 0 ? ".\n" : " ");
    out << word;
    n += word.size();
  }
}

int Run(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: zip_screenshots OUTPUT_DIRECTORY\n");
    return 2;
  }
  shots::ShotFolder out(argv[1]);
  const shots::ScratchDrives drives("csk_zip_screenshots");
  fs::create_directories(drives.Host('C', "DATA"));
  fs::create_directories(drives.Host('C', "BACKUP"));
  WriteText(drives.Host('C', "DATA/BUDGET.TXT"), 18231);
  WriteText(drives.Host('C', "DATA/LETTER.TXT"), 4210);
  WriteText(drives.Host('C', "DATA/REPORT.TXT"), 12000000);
  Application::Ensure("Caskell screenshots");
  InitKit();
  // The list font, from the font file when one is given, as the main window makes it.
  FontSpec font;
  font.weight = 700;
  if (argc > 2) fs::copy_file(argv[2], drives.Host('C', "TARN_VEL.FON"));
  font.faceName = argc > 2 && AddFontFile("C:\\TARN_VEL.FON") > 0 ? kListFontFace : kSubstituteListFontFace;
  font.pitchAndFamily = kFixedPitch;
  Program().listFont = CreateFontFrom(font);
  DosChangeDir("C:\\DATA");
  Program().currentDir = "C:\\DATA";
  Program().settings.destDir = "C:\\BACKUP";
  Program().settings.defaultName = "OFFICE";
  // One compression thread: on many cores the run passes the middle of its gauge between two looks.
  Program().settings.threads = 1;

  MasterList list;
  for (const char* name : {"BUDGET.TXT", "LETTER.TXT", "REPORT.TXT"}) {
    DosFindData found;
    const std::string path = std::string("C:\\DATA\\") + name;
    if (DosFindFirst(path, kAttrArchive, found) == kDosOk) {
      list.Insert(path, static_cast<int32_t>(found.size), found.stamp);
    }
  }
  Engine engine;
  bool midRun = false;
  ZipDialog dialog(nullptr, list, engine, nullptr);
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&]() {
    StatusDialog* status = dialog.Status();
    if (status == nullptr) return;
    if (!midRun && status->Percent() >= 40 && status->Percent() <= 80) {
      midRun = true;
      out.Save(WidgetOf(*status), "zip_status_running");
    }
    if (status->Summary().GetText().rfind("Compressed", 0) == 0) {
      watch.stop();
      out.Save(WidgetOf(*status), "zip_status_done");
      status->OnCommand(kStatusOkay, kBnClicked, 0);
    }
  });
  Application::Instance()->Post([&]() {
    PumpAll();
    out.Save(WidgetOf(dialog), "zip_dialog");
    watch.start();
    dialog.OnCommand(kBtnGo, kBnClicked, 0);
    dialog.EndDialog(kBtnCancel);
  });
  dialog.Execute();
  return out.Saved() == 3 ? 0 : 1;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) { return csk::Run(argc, argv); }
