// Pictures of the tools: the text viewer over a sample file (with a line found), its Find dialog, and
// the copy, move and delete dialog over three marked files, drawn offscreen and saved as PNG files into
// the folder given first; the list font file TARN_VEL.FON is given second.
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/program_values.h"
#include "files/copy_move_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/fonts.h"
#include "platform/window/window_qt.h"
#include "resources/program_resources.h"
#include "shot_support.h"
#include "ui/kit_state.h"
#include "viewer/find_dialog.h"
#include "viewer/text_viewer.h"

namespace csk {
namespace {

// The result lands in Program().listFont, so main calls this before either picture function.
// Without a file name, or when AddFontFile adds no font, an 8 by 12 fixed-pitch Courier stands in.
void UseListFont(const std::string& fontFile) {
  FontSpec font;
  font.weight = 700;
  if (!fontFile.empty() && AddFontFile(fontFile) > 0) {
    font.faceName = "HelvFixed9";
  } else {
    font.height = 12;
    font.width = 8;
    font.pitchAndFamily = kFixedPitch;
    font.faceName = "Courier";
  }
  Program().listFont = CreateFontFrom(font);
}

void ShootViewer(shots::ShotFolder& out, const shots::ScratchDrives& drives) {
  std::string text;
  for (int n = 1; n <= 60; ++n) {
    text += "Line " + std::to_string(n) + ":\tthe archive member list";
    if (n == 23) text += " holds README.TXT";
    text += "\r\n";
  }
  drives.Write('C', "notes.txt", text);
  TextViewer viewer(nullptr, "C:\\NOTES.TXT");
  viewer.Attr().width = 640;
  viewer.Attr().height = 400;
  viewer.Create();
  viewer.Show(ShowState::kNormal);
  viewer.Move(MakeRect(0, 0, 640, 400));
  viewer.List().SetCurrent(1);
  out.SaveWithCaption(viewer, "viewer_text");
  FindSettings settings{false, true, "readme"};
  // The viewer is the dialog's parent, so the dialog is destroyed first, before the viewer is used
  // again.
  FindDialog find(&viewer, settings);
  find.Create();
  find.Show(ShowState::kNormal);
  out.SaveWithCaption(find, "viewer_find_dialog");
  find.Destroy();
  // No search runs here: the found state is staged by scrolling and by making 23 current, the
  // number given README.TXT in the loop above. Change the two together.
  viewer.List().SetTop(18);
  viewer.List().SetCurrent(23);
  out.SaveWithCaption(viewer, "viewer_found");
  viewer.Destroy();
}

void ShootCopyMove(shots::ShotFolder& out) {
  Program().currentDir = "C:\\DOCS";
  Program().settings.destDir = "D:\\BACKUP";
  Program().settings.copyOverWritePrompt = true;
  // These records alone describe the files; this function writes none of them to the drives. Each
  // stamp is a DOS date in the high word over a zero time, midnight: 7 March 1994 gives 14 << 9 |
  // 3 << 5 | 7 = 7271, or 0x1C67, then shifted left by 16.
  std::vector<MarkedFile> files = {
      {"C:\\DOCS\\LETTER.TXT", 12873, (((1994 - 1980) << 9 | 3 << 5 | 7) << 16), {}},
      {"C:\\DOCS\\BUDGET.XLS", 1048576, (((1993 - 1980) << 9 | 11 << 5 | 21) << 16), {}},
      {"C:\\DOCS\\README", 0, (((1992 - 1980) << 9 | 1 << 5 | 2) << 16), {}},
  };
  CopyMoveDialog dialog(nullptr, files, {});
  dialog.Create();
  dialog.Show(ShowState::kNormal);
  out.SaveWithCaption(dialog, "copy_move_dialog");
  dialog.Destroy();
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tool_screenshots DIR [TARN_VEL.FON]\n");
    return 2;
  }
  csk::shots::ShotFolder out(argv[1]);
  // Drive D is mapped as well because the copy dialog's destination is D:\BACKUP.
  const csk::shots::ScratchDrives drives("csk_tool_shots", "CD");
  csk::Application::Ensure("Caskell tool screenshots");
  csk::InitKit();
  csk::InstallProgramResources();
  csk::UseListFont(argc > 2 ? argv[2] : "");
  csk::ShootViewer(out, drives);
  csk::ShootCopyMove(out);
  std::printf("tool screenshots: %d saved in %s\n", out.Saved(), out.Dir().c_str());
  // Three viewer pictures and one copy dialog make 4; adding or dropping a picture must change
  // this number.
  return out.Saved() == 4 ? 0 : 1;
}
