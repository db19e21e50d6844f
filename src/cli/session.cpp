// Archive paths from the command line and the checks made when an archive is opened.
#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "cli/messages.h"
#include "platform/files/dos_files.h"
#include "util/dos_path.h"

namespace csk::cli {

namespace {

// The entries of a drive map text "C=/;D=/srv".
std::vector<std::string> MapEntries(const std::string& map) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= map.size()) {
    size_t end = map.find(';', start);
    if (end == std::string::npos) end = map.size();
    if (end > start) entries.push_back(map.substr(start, end - start));
    start = end + 1;
  }
  return entries;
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

  // Every directory named on the command line gets a drive letter of its own, mapped onto exactly that
  // directory, so that its DOS path is short and does not go through the generated aliases of the
  // directories above it (which other programs can renumber by adding entries beside them). Letters the
  // user mapped in CSK_DRIVES stay as they are.
  std::string dir = isDirectory ? host : absolute.parent_path().string();
  if (dir.empty()) dir.push_back('/');
  const char* current = std::getenv("CSK_DRIVES");
  std::string map = current && *current ? current : "C=/";
  std::vector<std::string> entries = MapEntries(map);
  bool mapped = false;
  std::string used;
  for (const std::string& e : entries) {
    if (e.size() < 2 || e[1] != '=') continue;
    used.push_back(static_cast<char>(e[0] & ~0x20));
    // A directory that csk mapped already (an earlier argument's, or the working directory) also serves
    // the directories below it, so that paths keep their relative structure (DOCS\A.TXT under W:).
    std::string root = e.substr(2);
    if (e[0] >= 'D' && root != "/" &&
        (dir == root || (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 &&
                         dir[root.size()] == '/'))) {
      mapped = true;
    }
  }
  bool expressible = dir.find(';') == std::string::npos && dir.find(':') == std::string::npos;
  for (char letter = 'Z'; letter >= 'D' && !mapped && expressible; --letter) {
    if (used.find(letter) != std::string::npos) continue;
    std::string extended = map;
    extended.push_back(';');
    extended.push_back(letter);
    extended.push_back('=');
    extended += dir;
    setenv("CSK_DRIVES", extended.c_str(), 1);
    DosResetDrives();
    mapped = true;
  }
  if (HostToDosPath(host, dosPath) == 0 && !dosPath.empty() && dosPath.size() <= kMaxDosPath) return true;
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
