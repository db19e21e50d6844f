// Font files added to the program's font table for the life of the program (or until removed): their
// faces can then be named in font descriptions.
#include "platform/window/fonts.h"

#include <QFontDatabase>
#include <map>

#include "platform/files/dos_files.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

std::map<std::string, int>& Added() {
  static std::map<std::string, int> added;  // DOS path as given -> the toolkit's font id
  return added;
}

}  // namespace

int AddFontFile(const std::string& dosPath) {
  std::string host;
  if (DosToHostPath(dosPath, host) != kDosOk) return 0;
  Application::Ensure();
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(host));
  if (id < 0) return 0;
  const int faces = static_cast<int>(QFontDatabase::applicationFontFamilies(id).size());
  if (faces == 0) {
    QFontDatabase::removeApplicationFont(id);
    return 0;
  }
  Added()[dosPath] = id;
  return faces;
}

bool RemoveFontFile(const std::string& dosPath) {
  const auto it = Added().find(dosPath);
  if (it == Added().end()) return false;
  const bool removed = QFontDatabase::removeApplicationFont(it->second);
  Added().erase(it);
  return removed;
}

}  // namespace csk
