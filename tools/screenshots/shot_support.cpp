// What every screenshot tool shares (see the header).
#include "shot_support.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/window_qt.h"

namespace csk::shots {

namespace fs = std::filesystem;

// Turns widgets into PNG files and keeps the two tallies of what was written and what failed. Each
// way of saving ends in Count, directly or through Save or SaveImage, so a picture is tallied
// once. The scratch drives work through the process environment: the constructor sets CSK_DRIVES
// and resets the file services to it, and the destructor puts the earlier value back, so a
// ScratchDrives has to outlive the use of its paths.
ShotFolder::ShotFolder(std::string dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }

bool ShotFolder::Count(bool ok, const std::string& path) {
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  ++(ok ? saved_ : failed_);
  return ok;
}

bool ShotFolder::Save(QWidget* w, const std::string& name) {
  const std::string path = dir_ + "/" + name + ".png";
  return Count(w != nullptr && w->grab().save(QString::fromStdString(path)), path);
}

bool ShotFolder::SaveImage(const QImage& image, const std::string& name) {
  const std::string path = dir_ + "/" + name + ".png";
  return Count(image.save(QString::fromStdString(path)), path);
}

bool ShotFolder::SaveWithCaption(Window& w, const std::string& name) {
  PumpAll();
  const QImage body = WidgetOf(w)->grab().toImage();
  const int captionH = 20;
  // A body of 640 x 400 gives an image of 644 x 424: two pixels on each side and 20 rows for the
  // caption. The blue bar fills rows 2 to 20, row 21 stays gray and the body starts at row 22.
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
  return SaveImage(img, name);
}

bool ShotFolder::SaveModal(const std::string& name, const std::function<void()>& run,
                           const std::function<void(Dialog&)>& arrange) {
  bool saved = false;
  bool opened = false;
  // Posted before run is called, since run does not return while its dialog is up. The task refers
  // to locals of this call, so it has to be handled before run returns.
  Application::Instance()->Post([&]() {
    auto* modal = dynamic_cast<Dialog*>(Application::Instance()->ActiveModal());
    if (modal == nullptr) return;
    opened = true;
    if (arrange) arrange(*modal);
    PumpAll();
    saved = Save(WidgetOf(*modal), name);
    modal->EndDialog(kIdCancel);
  });
  run();
  // Once the dialog has opened, Save has counted the picture, written or not; counting it here as
  // well would tally it twice.
  if (!opened) Count(false, dir_ + "/" + name + ".png");
  return saved;
}

ScratchDrives::ScratchDrives(const std::string& name, const std::string& letters)
    : root_(fs::temp_directory_path() / name) {
  // Read before setenv replaces it. An unset variable leaves oldMap_ without a value, which tells
  // the destructor to unset it again.
  if (const char* old = std::getenv("CSK_DRIVES")) oldMap_ = old;
  fs::remove_all(root_);
  std::string map;
  for (char letter : letters) {
    fs::create_directories(Host(letter));
    // The letters "CD" give C=ROOT/c;D=ROOT/d, with no separator before the first drive.
    if (!map.empty()) map += ";";
    map += std::string(1, letter) + "=" + Host(letter).string();
  }
  setenv("CSK_DRIVES", map.c_str(), 1);
  DosResetDrives();
}

ScratchDrives::~ScratchDrives() {
  if (oldMap_) {
    setenv("CSK_DRIVES", oldMap_->c_str(), 1);
  } else {
    unsetenv("CSK_DRIVES");
  }
  DosResetDrives();
  std::error_code ec;
  fs::remove_all(root_, ec);
}

fs::path ScratchDrives::Host(char letter, const std::string& relative) const {
  const fs::path folder = root_ / std::string(1, static_cast<char>(std::tolower(letter)));
  return relative.empty() ? folder : folder / relative;
}

void ScratchDrives::Write(char letter, const std::string& relative, const std::string& bytes) const {
  const fs::path path = Host(letter, relative);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace csk::shots
