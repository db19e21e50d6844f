// Renders the marking dialogs and the kit's comment, select-file and drop dialogs offscreen into PNG files:
// the mark dialog with three files selected and two on the master list, the destination directory
// dialog, the member and archive comment dialogs, the select-file dialog and the drop dialog. The files
// they show sit on a drive C: of their own.
// Usage: marking_screenshots OUTPUT_DIRECTORY
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/program_values.h"
#include "engine/engine.h"
#include "marking/dest_dir_dialog.h"
#include "marking/mark_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/window_qt.h"
#include "ui/archive_comment_dialog.h"
#include "ui/comment_dialog.h"
#include "ui/drop_dialog.h"
#include "ui/kit_state.h"
#include "ui/select_import_file.h"

namespace csk {
namespace {

// Once the dialog that run opens is up: arrange runs on it, it is saved, and it is closed with Cancel.
bool Shoot(const std::string& dir, const char* name, const std::function<void()>& run,
           const std::function<void(Dialog&)>& arrange = nullptr) {
  bool saved = false;
  Application::Instance()->Post([&]() {
    auto* modal = dynamic_cast<Dialog*>(Application::Instance()->ActiveModal());
    if (modal == nullptr) return;
    if (arrange) arrange(*modal);
    PumpAll();
    const std::string path = dir + "/" + name + ".png";
    saved = WidgetOf(*modal)->grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.c_str());
    modal->EndDialog(kIdCancel);
  });
  run();
  return saved;
}

int Run(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: marking_screenshots OUTPUT_DIRECTORY\n");
    return 2;
  }
  const std::string out = argv[1];
  fs::create_directories(out);
  const fs::path drive = fs::temp_directory_path() / "csk_marking_screenshots";
  fs::remove_all(drive);
  const std::pair<const char*, int> files[] = {{"BUDGET.TXT", 18231},
                                               {"LETTER.TXT", 4210},
                                               {"NOTES.TXT", 977},
                                               {"PHOTOS.ZIP", 1482113},
                                               {"REPORT.TXT", 66020}};
  fs::create_directories(drive / "DATA" / "OLD");
  fs::create_directories(drive / "BACKUP");
  for (const auto& [name, size] : files) std::ofstream(drive / "DATA" / name) << std::string(size, 'x');
  setenv("CSK_DRIVES", ("C=" + drive.string()).c_str(), 1);
  DosResetDrives();
  Application::Ensure("Caskell screenshots");
  InitKit();
  DosChangeDir("C:\\DATA");
  Program().currentDir = "C:\\DATA";

  MasterList list;
  list.Insert("C:\\BACKUP\\OLD.TXT", 1200, 0);
  list.Insert("C:\\DATA\\NOTES.TXT", 977, 0);
  Engine engine;
  bool ok = true;
  ok &= Shoot(
      out, "mark_dialog",
      [&]() {
        RunMarkFiles(
            nullptr, list, engine, [](const std::string&) {}, "*.*");
      },
      [](Dialog& d) {
        Control lines = d.Item(kIdFileList);
        lines.SetSel(-1, false);
        for (int i : {0, 1, 4}) lines.SetSel(i, true);
        lines.SetCaretIndex(4);
        d.SendMessage(kWmCommand, MakeLong(kIdFileList, kLbnSelChange), 0);
      });
  ok &= Shoot(out, "destination_dialog", [&]() { ChooseDestinationDir(nullptr); });
  MemberCommentBuffer buffer{};
  SetBufferText(buffer, "Figures for the third quarter");
  ok &= Shoot(out, "member_comment_dialog",
              [&]() { RunMemberComment(nullptr, "Adding C:\\DATA\\BUDGET.TXT", buffer); });
  std::string comment = "Backup of the letters and reports.\r\nMade on the office machine.\r\n";
  ok &= Shoot(out, "archive_comment_dialog",
              [&]() { RunArchiveComment(nullptr, "C:\\DATA\\PHOTOS.ZIP", comment, Font(), "C:\\DATA"); });
  std::string chosen;
  ok &= Shoot(out, "select_file_dialog", [&]() { SelectImportFile(nullptr, chosen, "C:\\DATA"); });
  ok &= Shoot(out, "drop_dialog", [&]() { RunDropActionDialog(nullptr, "Captured 3 dropped files."); });
  fs::remove_all(drive);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) { return csk::Run(argc, argv); }
