// Drives the zip dialog offscreen through one run, as a user's Go would, for the comparison with `csk a`
// in bench/zip_dialog.sh: the host files named one per line in LIST go on the master list, the archive
// ARCHIVE (a host path) is made with the method (1 deflate, 2 implode, 3 shrink, 4 store) and the deflate
// level, paths stored. Prints the seconds from Go to the end of the run and the summary; on standard error
// also the seconds of the start with the master list, and of opening the dialog.
//   QT_QPA_PLATFORM=offscreen bench_zip_dialog LIST ARCHIVE METHOD LEVEL
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_values.h"
#include "engine/engine.h"
#include "operations/zip_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "ui/kit_state.h"
#include "util/dos_path.h"

namespace csk {
namespace {

int Run(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_zip_dialog LIST ARCHIVE METHOD LEVEL\n");
    return 2;
  }
  std::string archive;
  if (HostToDosPath(std::filesystem::absolute(argv[2]).string(), archive) != 0) {
    std::fprintf(stderr, "%s is on no drive of the map\n", argv[2]);
    return 1;
  }
  const auto begin = std::chrono::steady_clock::now();
  Application::Ensure("Caskell bench");
  InitKit();
  MasterList list;
  std::ifstream names(argv[1]);
  for (std::string host; std::getline(names, host);) {
    std::string dos;
    DosFindData found;
    if (HostToDosPath(host, dos) != 0 || DosFindFirst(dos, kAttrArchive | kAttrReadOnly | kAttrHidden, found) != 0 ||
        list.Insert(dos, static_cast<int32_t>(found.size), found.stamp) != InsertResult::kInserted) {
      std::fprintf(stderr, "not on the list: %s\n", host.c_str());
      return 1;
    }
  }
  Settings& settings = Program().settings;
  settings.destDir = DirectoryPart(archive);
  settings.defaultName = BaseName(archive);
  settings.compMethod = std::atoi(argv[3]);
  settings.deflateLevel = std::atoi(argv[4]);
  settings.storePaths = true;
  Program().currentDir = settings.destDir;

  Engine engine;
  ZipDialog dialog(nullptr, list, engine, nullptr);
  double seconds = 0;
  double listed = 0;
  double opened = 0;
  const auto built = std::chrono::steady_clock::now();
  listed = std::chrono::duration<double>(built - begin).count();
  Application::Instance()->Post([&]() {
    opened = std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count();
    // Okay, pressed at the first pump of the run, ends the waiting for the user once the run is over.
    Application::Instance()->Post([&]() {
      if (StatusDialog* status = dialog.Status()) status->OnCommand(kStatusOkay, kBnClicked, 0);
    });
    const auto start = std::chrono::steady_clock::now();
    dialog.OnCommand(kBtnGo, kBnClicked, 0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dialog.EndDialog(kBtnCancel);
  });
  dialog.Execute();
  const ZipRunReport& run = dialog.LastRun();
  std::printf("%.3f\n%s\n", seconds, run.summary.c_str());
  std::fprintf(stderr, "start and master list %.3f s, dialog opened %.3f s, Go to the end %.3f s\n", listed, opened,
               seconds);
  return run.result.outcome == actions::ZipOutcome::kDone ? 0 : 1;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) { return csk::Run(argc, argv); }
