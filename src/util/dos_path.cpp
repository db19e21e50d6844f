// DOS path splitting and joining. A path's file part follows its last separator (':' , '\' or a zero
// character); its directory precedes it, with the DOS twist that "C:" (not "C:\") is the directory of a
// file in the root of drive C, which names the drive's current directory when joined again.
#include "util/dos_path.h"

#include <cstddef>

namespace csk {
namespace {

constexpr size_t kShortNameLimit = 64;
constexpr size_t kExtensionLimit = 3;

size_t LastSeparator(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (c == ':' || c == '\\' || c == '\0') return i - 1;
  }
  return std::string::npos;
}

// The position of the last dot when no backslash follows it, else npos.
size_t ExtensionDot(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return dot;
  if (path.find('\\', dot + 1) != std::string::npos) return std::string::npos;
  return dot;
}

}  // namespace

std::string FileNamePart(const std::string& path) {
  size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return path;
  return path.substr(sep + 1);
}

std::string ShortFileNamePart(const std::string& path) {
  return FileNamePart(path).substr(0, kShortNameLimit);
}

std::string BaseName(const std::string& path) {
  std::string name = FileNamePart(path);
  return name.substr(0, name.find('.'));
}

std::string ExtensionPart(const std::string& path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return {};
  return path.substr(dot + 1, kExtensionLimit);
}

bool HasExtension(const std::string& path) { return ExtensionDot(path) != std::string::npos; }

std::string DirectoryPart(const std::string& path) {
  size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return {};
  if (sep == 0) return path.substr(0, 1);
  if (path[sep] == ':') return path.substr(0, sep + 1);
  // A backslash: the directory without it, so C:\A.TXT gives "C:".
  return path.substr(0, sep);
}

std::string AddBackslash(const std::string& dir) {
  if (dir.empty() || dir.back() == ':' || dir.back() == '\\') return dir;
  return dir + '\\';
}

std::string DefaultExtension(const std::string& path, const std::string& ext) {
  if (path.empty()) return {};
  if (HasExtension(path)) return path;
  return path + '.' + ext.substr(0, kExtensionLimit);
}

std::string ChangeExtension(const std::string& path, const std::string& ext) {
  if (path.empty()) return {};
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return path + '.' + ext;
  return path.substr(0, dot + 1) + ext;
}

}  // namespace csk
