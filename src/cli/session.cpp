// Archive paths from the command line and the checks made when an archive is opened.
#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/messages.h"
#include "platform/files/dos_files.h"
#include "util/dos_path.h"

namespace csk::cli {

namespace {

// Letters named in a drive map text "C=/;D=/srv".
bool LetterInMap(const std::string& map, char letter) {
  size_t start = 0;
  while (start < map.size()) {
    size_t end = map.find(';', start);
    if (end == std::string::npos) end = map.size();
    if (end > start + 1 && map[start + 1] == '=' && (map[start] == letter || map[start] == letter + 32)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool HostToDos(const std::string& hostPath, bool isDirectory, std::string& dosPath, std::string& error) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec).lexically_normal();
  if (ec) {
    error = "The path " + hostPath + " cannot be resolved.";
    return false;
  }
  std::string host = absolute.string();
  if (host.size() > 1 && host.back() == '/') host.pop_back();
  if (HostToDosPath(host, dosPath) == 0 && !dosPath.empty() && dosPath.size() <= kMaxDosPath) return true;

  // Give the directory a drive letter of its own, keeping the map the user set.
  std::filesystem::path dir = isDirectory ? std::filesystem::path(host) : absolute.parent_path();
  const char* current = std::getenv("CSK_DRIVES");
  std::string map = current && *current ? current : "C=/";
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    if (LetterInMap(map, letter)) continue;
    std::string extended = map + ";" + letter + "=" + dir.string();
    setenv("CSK_DRIVES", extended.c_str(), 1);
    DosResetDrives();
    if (HostToDosPath(host, dosPath) == 0 && !dosPath.empty() && dosPath.size() <= kMaxDosPath) return true;
    break;
  }
  error = "The path " + hostPath + " cannot be expressed as a DOS path of at most 79 characters.";
  return false;
}

std::string DosToHost(const std::string& dosPath) {
  std::string host;
  if (DosToHostPath(dosPath, host) == 0 && !host.empty()) return host;
  return dosPath;
}

std::string InterruptedRewritePath(const std::string& dosArchivePath) {
  return ChangeExtension(dosArchivePath, "!!!");
}

bool OpenArchiveArg(Engine& engine, const std::string& hostPath) {
  std::string dosPath, error;
  if (!HostToDos(hostPath, false, dosPath, error)) {
    std::fprintf(stderr, "csk: %s\n", error.c_str());
    return false;
  }
  std::string work = InterruptedRewritePath(dosPath);
  uint8_t attributes = 0;
  if (work != dosPath && DosGetAttributes(work, attributes) == 0 && !(attributes & kAttrDirectory)) {
    std::string hostWork = DosToHost(work);
    std::fprintf(stderr,
                 "csk: warning: %s lies beside the archive: an earlier rewrite of %s was interrupted.\n"
                 "csk: If the archive is missing or damaged, rename %s back to %s to recover the old archive.\n",
                 hostWork.c_str(), hostPath.c_str(), hostWork.c_str(),
                 std::filesystem::path(hostWork).replace_extension(".ZIP").filename().string().c_str());
  }
  engine.OpenArchive(dosPath);
  if (engine.lastError != 0) {
    std::fprintf(stderr, "csk: cannot open %s: %s\n", hostPath.c_str(), ResultMessage(engine.lastError).c_str());
    return false;
  }
  return true;
}

}  // namespace csk::cli
