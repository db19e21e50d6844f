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

namespace fs = std::filesystem;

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

bool warnDeepPaths = true;  // see WarnOfDeepStoredPaths

}  // namespace

void WarnOfDeepStoredPaths(bool on) { warnDeepPaths = on; }

bool HostToDos(const std::string& hostPath, bool isDirectory, std::string& dosPath, std::string& error) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec).lexically_normal();
  if (ec) {
    error = "The path " + hostPath + " cannot be resolved.";
    return false;
  }
  std::string host = absolute.string();
  if (host.size() > 1 && host.back() == '/') host.pop_back();

  // A directory reaches the engine through a drive letter mapped onto it or onto one of its ancestors
  // that csk (or the user, in CSK_DRIVES) mapped already: the working directory, the archive's directory,
  // an earlier argument's. Its DOS path then keeps its structure below that root (DOCS\A.TXT under W:) and
  // never goes through the generated aliases of the directories above it, which other programs can
  // renumber by adding entries beside them. A directory with no such root, or too deep below it for a
  // 79-character DOS path, gets a drive letter of its own.
  std::string dir = isDirectory ? host : absolute.parent_path().string();
  if (dir.empty()) dir.push_back('/');
  const char* current = std::getenv("CSK_DRIVES");
  std::string map = current && *current ? current : "C=/";
  bool underRoot = false;  // an ancestor (or dir itself) is mapped by a letter D to Z
  bool exact = false;      // dir itself is mapped
  std::string used;
  for (const std::string& e : MapEntries(map)) {
    if (e.size() < 2 || e[1] != '=') continue;
    used.push_back(static_cast<char>(e[0] & ~0x20));
    std::string root = e.substr(2);
    if ((e[0] & ~0x20) < 'D' || root == "/") continue;
    if (dir == root) exact = true;
    if (dir == root || (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 &&
                        dir[root.size()] == '/')) {
      underRoot = true;
    }
  }
  auto fits = [&]() {
    return HostToDosPath(host, dosPath) == 0 && !dosPath.empty() && dosPath.size() <= kMaxDosPath;
  };
  if (underRoot && fits()) return true;
  bool expressible = dir.find(';') == std::string::npos && dir.find(':') == std::string::npos;
  for (char letter = 'Z'; letter >= 'D' && !exact && expressible; --letter) {
    if (used.find(letter) != std::string::npos) continue;
    std::string extended = map;
    extended.push_back(';');
    extended.push_back(letter);
    extended.push_back('=');
    extended += dir;
    setenv("CSK_DRIVES", extended.c_str(), 1);
    DosResetDrives();
    if (underRoot && warnDeepPaths) {
      std::fprintf(stderr, "csk: warning: %s lies too deep for a DOS path; it is reached as %c:\\ and its "
                   "stored path starts there.\n", dir.c_str(), letter);
    }
    break;
  }
  if (fits()) return true;
  error = "The path " + hostPath + " cannot be expressed as a DOS path of at most 79 characters.";
  return false;
}

std::string DosToHost(const std::string& dosPath) {
  std::string host;
  if (DosToHostPath(dosPath, host) == 0 && !host.empty()) return host;
  return dosPath;
}

bool ArchiveDosPath(const std::string& hostArchive, std::string& dosPath, std::string& error) {
  fs::path absolute = fs::absolute(hostArchive).lexically_normal();
  std::string dir, dirError;
  std::string name = absolute.filename().string();
  // The directory through a drive of its own or of an ancestor (as HostToDos gives it), so that the path
  // does not depend on the generated names of the directories above.
  if (HostToDos(absolute.parent_path().string(), true, dir, dirError)) {
    std::string candidate = AddBackslash(dir) + name;
    std::string back;
    if (candidate.size() <= kMaxDosPath && name.find_first_of(" +,;=[]") == std::string::npos &&
        (!fs::exists(absolute) || (DosToHostPath(candidate, back) == 0 && fs::path(back) == absolute))) {
      dosPath = candidate;
      return true;
    }
  }
  return HostToDos(absolute.string(), false, dosPath, error);
}

void WarnIfRewriteInterrupted(const std::string& dosArchive, const std::string& hostArchive) {
  // A rewrite replaces the file a symbolic link of the archive's name leads to, beside which its ".!!!"
  // file lies.
  std::string target;
  if (DosFollowLinks(dosArchive, target) != 0) target = dosArchive;
  std::string work = Engine::TemporaryPath(target);
  // An archive named NAME.!!! is its own temporary name; the engine's refusal says enough there.
  if (work == target || !Engine::TemporaryCopyExists(target)) return;
  std::string hostWork = DosToHost(work);
  std::fprintf(stderr,
               "csk: warning: %s lies beside the archive: an earlier rewrite of %s was interrupted.\n"
               "csk: If the archive is missing or damaged, rename %s back to %s to recover the old archive;\n"
               "csk: otherwise delete it. No rewrite of the archive starts while it is there.\n",
               hostWork.c_str(), hostArchive.c_str(), hostWork.c_str(), fs::path(hostArchive).filename().c_str());
}

std::string ShareConflictText(const std::string& dosArchivePath) {
  return DosBeingChanged(dosArchivePath) ? "is being changed by another program"
                                         : "is being read by another program";
}

bool OpenArchiveArg(Engine& engine, const std::string& hostPath) {
  std::string dosPath, error;
  if (!ArchiveDosPath(hostPath, dosPath, error)) {
    std::fprintf(stderr, "csk: %s\n", error.c_str());
    return false;
  }
  WarnIfRewriteInterrupted(dosPath, hostPath);
  engine.OpenArchive(dosPath);
  if (engine.LastEngineError() == kDosSharingViolation) {
    std::fprintf(stderr, "csk: %s %s; try again when it has finished.\n", hostPath.c_str(),
                 ShareConflictText(dosPath).c_str());
    return false;
  }
  if (engine.LastEngineError() != 0) {
    std::fprintf(stderr, "csk: cannot open %s: %s\n", hostPath.c_str(),
                 ResultMessage(engine.LastEngineError()).c_str());
    return false;
  }
  return true;
}

}  // namespace csk::cli
