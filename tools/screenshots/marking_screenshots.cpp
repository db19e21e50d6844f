// Renders the marking dialogs and the kit's comment, select-file and drop dialogs offscreen into PNG files:
// the mark dialog with three files selected and two on the master list, the destination directory
// dialog, the member and archive comment dialogs, the select-file dialog and the drop dialog. The files
// they show sit on a drive C: of their own.
// Usage: marking_screenshots OUTPUT_DIRECTORY
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/program_values.h"
#include "engine/engine.h"
#include "marking/dest_dir_dialog.h"
#include "marking/mark_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/window_qt.h"
#include "shot_support.h"
#include "ui/archive_comment_dialog.h"
#include "ui/comment_dialog.h"
#include "ui/drop_dialog.h"
#include "ui/kit_state.h"
#include "ui/select_import_file.h"

namespace csk {
namespace {

int Run(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: marking_screenshots OUTPUT_DIRECTORY\n");
    return 2;
  }
  shots::ShotFolder out(argv[1]);
  const shots::ScratchDrives drives("csk_marking_screenshots");
  const std::pair<const char*, int> files[] = {{"BUDGET.TXT", 18231},
                                               {"LETTER.TXT", 4210},
                                               {"NOTES.TXT", 977},
                                               {"PHOTOS.ZIP", 1482113},
                                               {"REPORT.TXT", 66020}};
  fs::create_directories(drives.Host('C', "DATA/OLD"));
  fs::create_directories(drives.Host('C', "BACKUP"));
  for (const auto& [name, size] : files)
    drives.Write('C', std::string("DATA/") + name, std::string(size, 'x'));
  Application::Ensure("Caskell screenshots");
  InitKit();
  DosChangeDir("C:\\DATA");
  Program().currentDir = "C:\\DATA";

  MasterList list;
  list.Insert("C:\\BACKUP\\OLD.TXT", 1200, 0);
  list.Insert("C:\\DATA\\NOTES.TXT", 977, 0);
  Engine engine;
  bool ok = true;
  ok &= out.SaveModal(
      "mark_dialog",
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
  ok &= out.SaveModal("destination_dialog", [&]() { ChooseDestinationDir(nullptr); });
  MemberCommentBuffer buffer{};
  SetBufferText(buffer, "Figures for the third quarter");
  ok &= out.SaveModal("member_comment_dialog",
                      [&]() { RunMemberComment(nullptr, "Adding C:\\DATA\\BUDGET.TXT", buffer); });
  std::string comment = "Backup of the letters and reports.\r\nMade on the office machine.\r\n";
  ok &= out.SaveModal("archive_comment_dialog", [&]() {
    RunArchiveComment(nullptr, "C:\\DATA\\PHOTOS.ZIP", comment, Font(), "C:\\DATA");
  });
  std::string chosen;
  ok &= out.SaveModal("select_file_dialog", [&]() { SelectImportFile(nullptr, chosen, "C:\\DATA"); });
  ok &= out.SaveModal("drop_dialog", [&]() { RunDropActionDialog(nullptr, "Captured 3 dropped files."); });
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) { return csk::Run(argc, argv); }
