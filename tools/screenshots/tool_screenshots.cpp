// Pictures of the tools: the text viewer over a sample file (with a line found), its Find dialog, and
// the copy, move and delete dialog over three marked files, drawn offscreen and saved as PNG files into
// the folder given first; the list font file TARN_VEL.FON is given second.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_values.h"
#include "files/copy_move_dialog.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/fonts.h"
#include "platform/window/window_qt.h"
#include "resources/program_resources.h"
#include "ui/kit_state.h"
#include "viewer/find_dialog.h"
#include "viewer/text_viewer.h"

namespace csk {
namespace {

std::string gDir;
int gSaved = 0;

// The window with a caption bar drawn above it, as the screen of the era shows it.
void SaveWithCaption(Window& w, const std::string& name) {
  PumpAll();
  const QImage body = WidgetOf(w)->grab().toImage();
  const int captionH = 20;
  QImage img(body.width() + 4, body.height() + captionH + 4, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  p.setPen(Qt::black);
  p.drawRect(0, 0, img.width() - 1, img.height() - 1);
  p.fillRect(2, 2, img.width() - 4, captionH - 1, QColor(0, 0, 128));
  QFont f = SurfaceOf(w)->font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(2, 2, img.width() - 4, captionH - 1), Qt::AlignCenter, ToQ(w.Title()));
  p.drawImage(2, captionH + 2, body);
  p.end();
  if (img.save(QString::fromStdString(gDir + "/" + name + ".png"))) ++gSaved;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void UseListFont(const std::string& fontFile) {
  FontSpec spec;
  spec.weight = 700;
  if (!fontFile.empty() && AddFontFile(fontFile) > 0) {
    spec.faceName = "HelvFixed9";
  } else {
    spec.height = 12;
    spec.width = 8;
    spec.pitchAndFamily = kFixedPitch;
    spec.faceName = "Courier";
  }
  Program().listFont = CreateFontFrom(spec);
}

void ShootViewer(const std::filesystem::path& root) {
  std::string text;
  for (int n = 1; n <= 60; ++n) {
    text += "Line " + std::to_string(n) + ":\tthe archive member list";
    if (n == 23) text += " holds README.TXT";
    text += "\r\n";
  }
  Write(root / "c" / "notes.txt", text);
  TextViewer viewer(nullptr, "C:\\NOTES.TXT");
  viewer.Attr().width = 640;
  viewer.Attr().height = 400;
  viewer.Create();
  viewer.Show(ShowState::kNormal);
  viewer.Move(MakeRect(0, 0, 640, 400));
  viewer.List().SetCurrent(1);
  SaveWithCaption(viewer, "viewer_text");
  FindSettings settings{false, true, "readme"};
  FindDialog find(&viewer, settings);
  find.Create();
  find.Show(ShowState::kNormal);
  SaveWithCaption(find, "viewer_find_dialog");
  find.Destroy();
  viewer.List().SetTop(18);
  viewer.List().SetCurrent(23);
  SaveWithCaption(viewer, "viewer_found");
  viewer.Destroy();
}

void ShootCopyMove(const std::filesystem::path& root) {
  Program().currentDir = "C:\\DOCS";
  Program().settings.destDir = "D:\\BACKUP";
  Program().settings.copyOverWritePrompt = true;
  std::vector<MarkedFile> files = {
      {"C:\\DOCS\\LETTER.TXT", 12873, (((1994 - 1980) << 9 | 3 << 5 | 7) << 16)},
      {"C:\\DOCS\\BUDGET.XLS", 1048576, (((1993 - 1980) << 9 | 11 << 5 | 21) << 16)},
      {"C:\\DOCS\\README", 0, (((1992 - 1980) << 9 | 1 << 5 | 2) << 16)},
  };
  (void)root;
  CopyMoveDialog dialog(nullptr, files, {});
  dialog.Create();
  dialog.Show(ShowState::kNormal);
  SaveWithCaption(dialog, "copy_move_dialog");
  dialog.Destroy();
}

}  // namespace
}  // namespace csk

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tool_screenshots DIR [TARN_VEL.FON]\n");
    return 2;
  }
  csk::gDir = argv[1];
  std::filesystem::create_directories(csk::gDir);
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "csk_tool_shots";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "c");
  std::filesystem::create_directories(root / "d");
  const std::string drives = "C=" + (root / "c").string() + ";D=" + (root / "d").string();
  setenv("CSK_DRIVES", drives.c_str(), 1);
  csk::DosResetDrives();
  csk::Application::Ensure("Caskell tool screenshots");
  csk::InitKit();
  csk::InstallProgramResources();
  csk::UseListFont(argc > 2 ? argv[2] : "");
  csk::ShootViewer(root);
  csk::ShootCopyMove(root);
  std::filesystem::remove_all(root);
  std::printf("tool screenshots: %d saved in %s\n", csk::gSaved, csk::gDir.c_str());
  return csk::gSaved == 4 ? 0 : 1;
}
