// Pictures of the archive viewer and the unzip and test run, made offscreen over an archive of its own:
// the viewer with two tagged members, the unzip dialog, the status dialog mid-run with its gauge (while a
// damaged member's message is up) and at the end with the summary. Usage:
//   unzip_view_screenshots OUTPUT_DIRECTORY TARN_VEL.FON
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_values.h"
#include "engine/engine.h"
#include "operations/unzip_run.h"
#include "operations/view_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/fonts.h"
#include "platform/window/window_qt.h"
#include "resources/ids/buttons.h"
#include "resources/ids/statusdlg.h"
#include "shot_support.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "ui/status_dialog.h"

namespace csk {
namespace {

// An archive of deflated members, one of them damaged afterwards (its stored CRC-32 in the central
// directory changed, so that a test finds it bad).
bool MakeArchive(Engine& engine, const shots::ScratchDrives& drives) {
  const char* names[] = {"README.TXT",       "SRC/MAIN.C",      "SRC/UNZIP.C",    "DOCS/MANUAL.TXT",
                         "DOCS/DAMAGED.TXT", "DATA/PRICES.DAT", "DATA/STOCK.DAT", "SETUP.INI"};
  for (const char* n : names) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += std::string(n) + " line " + std::to_string(i) + "\r\n";
    drives.Write('C', std::string("SRC/") + n, text);
  }
  DosChangeDir("C:\\SRC");
  engine.CreateArchive("C:\\DATA\\SAMPLE.ZIP");
  ScopedSpecList specs(engine);
  for (const char* n : names) engine.AddSpec(specs, n);
  engine.ZipFiles(specs);
  const uint16_t error = engine.LastEngineError();
  engine.CloseArchive();
  if (error != 0) std::fprintf(stderr, "zipping the sample archive: error %u\n", error);
  DosChangeDir("C:\\");
  std::fstream zip(drives.Host('C', "DATA/SAMPLE.ZIP"), std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(zip)), std::istreambuf_iterator<char>());
  // The central header's CRC-32 lies 30 bytes before the name that follows its 46 bytes.
  const size_t at = bytes.rfind("DOCS/DAMAGED.TXT");
  if (at == std::string::npos || at < 30) return false;
  zip.seekp(static_cast<std::streamoff>(at - 30));
  zip.put(static_cast<char>(bytes[at - 30] ^ 0x55));
  return true;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) {
  using namespace csk;
  namespace fs = std::filesystem;
  if (argc < 3) {
    std::fprintf(stderr, "usage: unzip_view_screenshots OUTPUT_DIRECTORY TARN_VEL.FON\n");
    return 2;
  }
  shots::ShotFolder out(argv[1]);
  const shots::ScratchDrives drives("csk_unzip_screenshots");
  for (const char* folder : {"DATA", "OUT", "WORK"}) fs::create_directories(drives.Host('C', folder));
  fs::copy_file(argv[2], drives.Host('C', "TARN_VEL.FON"));
  Application app("Caskell", argc, argv);
  InitKit();
  AddFontFile("C:\\TARN_VEL.FON");
  FontSpec font;
  font.weight = 700;
  font.faceName = "HelvFixed9";
  font.pitchAndFamily = kFixedPitch;
  Program().listFont = CreateFontFrom(font);
  Program().workDir = "C:\\WORK";
  Program().settings.destDir = "C:\\OUT";

  Engine engine;
  if (!MakeArchive(engine, drives)) {
    std::fprintf(stderr, "the sample archive could not be made\n");
    return 1;
  }
  const LogLineFn log = [](const std::string&) {};

  // The viewer with two members tagged and the caret on a member in a directory.
  app.SetModalWatcher([&](Window& dialog) {
    auto* viewer = dynamic_cast<ArchiveViewer*>(&dialog);
    if (viewer == nullptr) return;
    app.Post([viewer, &out]() {
      viewer->List().TagOnly({1, 3});
      out.SaveWithCaption(*viewer, "viewer");
      viewer->EndDialog(kBtnCancel);
    });
  });
  RunArchiveViewer(nullptr, engine, log, "C:\\DATA\\SAMPLE.ZIP");

  // The unzip dialog, then a test run: the status dialog while the damaged member's message is up, and
  // with the summary at the end.
  StatusDialog* running = nullptr;
  app.SetModalWatcher([&](Window& dialog) {
    auto* d = dynamic_cast<Dialog*>(&dialog);
    if (d == nullptr || d->TemplateName() != "UNZIPDLG") return;
    app.Post([d, &out]() {
      out.SaveWithCaption(*d, "unzip_dialog");
      d->SendMessage(kWmCommand, MakeLong(kBtnTest, kBnClicked), 0);
    });
  });
  SetKitDialogAnswerer([&](const KitDialogRecord&) -> std::optional<int> {
    if (running != nullptr) out.SaveWithCaption(*running, "unzip_status_running");
    return kMsgContinue;
  });
  SetUnzipStatusWatcher([&](StatusDialog& status, UnzipRun::Stage stage) {
    running = &status;
    if (stage != UnzipRun::Stage::kWaitingForOkay) return;
    out.SaveWithCaption(status, "unzip_status_done");
    status.SendMessage(kWmCommand, MakeLong(kStatusOkay, kBnClicked), 0);
  });
  UnzipRun run(nullptr, engine, log, "C:\\DATA\\SAMPLE.ZIP", "C:\\OUT");
  run.Run();
  SetUnzipStatusWatcher(nullptr);
  SetKitDialogAnswerer(nullptr);
  app.SetModalWatcher(nullptr);
  RemoveFontFile("C:\\TARN_VEL.FON");
  return out.Failed() == 0 ? 0 : 1;
}
