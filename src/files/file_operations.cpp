// Copy, move and delete of the marked files over the DOS file services.
#include "files/file_operations.h"

#include "util/dos_path.h"
#include "util/file_helpers.h"
#include "util/text.h"

namespace csk {
namespace {

// The directory as the file services name it, for comparing two spellings of one directory; the text
// upper-cased when it cannot be resolved.
std::string CanonicalDir(const std::string& dir) {
  std::string full;
  if (!dir.empty() && DosFullPath(dir, full) == kDosOk) return UpperCase(full);
  return UpperCase(dir);
}

// A name in the destination directory that no file has, for a copy in progress.
std::string WorkName(const std::string& destDir) {
  std::string name = FreeWorkName(destDir, "~CSK");
  return name.empty() ? AddBackslash(destDir) + "~CSK0000.$$$" : name;
}

void Remove(const std::string& path) {
  DosSetAttributes(path, 0);
  DosDelete(path);
}

// The file copy into a work name, which then replaces the target. Every failure removes the work file,
// and the target is touched only once the copy is complete and closed.
int CopyIntoPlace(const std::string& source, const std::string& target, const std::string& destDir,
                  std::vector<uint8_t>& buffer) {
  uint8_t attributes = 0;
  const bool exists = DosGetAttributes(target, attributes) == kDosOk;
  if (exists && (attributes & (kAttrReadOnly | kAttrDirectory)) != 0) return kCopyCreateFailed;
  const std::string work = WorkName(destDir);
  const int code = CopyFile(source, work, buffer.data(), static_cast<uint32_t>(buffer.size()));
  if (code != kCopyOk) {
    if (code == kCopyCloseFailed) Remove(work);
    return code;
  }
  if ((exists && DosDelete(target) != kDosOk) || DosRename(work, target) != kDosOk) {
    Remove(work);
    return kCopyCreateFailed;
  }
  return kCopyOk;
}

int Percent(int64_t part, int64_t whole) { return whole > 0 ? static_cast<int>(part * 100 / whole) : 100; }

// The host file behind each marked DOS path, as it was marked, else as found before anything is changed:
// deleting or moving one file renumbers the aliases of the others of its short form, so that a marked path
// could name an unmarked file by the time its turn comes. Empty where the path leads to nothing.
std::vector<std::string> HostFiles(const std::vector<MarkedFile>& files) {
  std::vector<std::string> hosts;
  hosts.reserve(files.size());
  for (const MarkedFile& f : files) {
    std::string host = f.host;
    if (host.empty() && DosToHostPath(f.name, host) != kDosOk) host.clear();
    hosts.push_back(host);
  }
  return hosts;
}

// The DOS path of a marked file at its turn: the one that names its host file now, or the marked path
// itself when the file was not found at the start (the operation then fails on it as before). False when
// the file found at the start is named by no path any more.
bool PathAtItsTurn(const MarkedFile& f, const std::string& host, std::string& path) {
  if (host.empty()) {
    path = f.name;
    return true;
  }
  return DosPathNow(host, path);
}

}  // namespace

std::string CopyTarget(const std::string& source, const std::string& destDir) {
  return AddBackslash(destDir) + FileNamePart(source);
}

namespace {

// The overwrite rules and the copy of source to target in destDir.
int CopyToTarget(const std::string& source, const std::string& target, const std::string& destDir,
                 bool overwritePrompt, std::vector<uint8_t>& buffer, const FileOperationHooks& hooks) {
  if (CanonicalDir(DirectoryPart(source)) == CanonicalDir(DirectoryPart(target))) return kCopySameDir;
  if (overwritePrompt && FileExists(target) &&
      !(hooks.askYesNo && hooks.askYesNo(FileNamePart(target) + " exists.  Overwrite it?"))) {
    return kCopyDeclined;
  }
  return CopyIntoPlace(source, target, destDir, buffer);
}

}  // namespace

int CopyWithOverwriteRules(const std::string& source, const std::string& destDir, bool overwritePrompt,
                           std::vector<uint8_t>& buffer, const FileOperationHooks& hooks) {
  return CopyToTarget(source, CopyTarget(source, destDir), destDir, overwritePrompt, buffer, hooks);
}

CopyMoveOutcome CopyOrMoveFiles(const std::vector<MarkedFile>& files, const std::string& destDir, bool copy,
                                bool overwritePrompt, const FileOperationHooks& hooks) {
  CopyMoveOutcome out;
  std::vector<uint8_t> buffer(kCopyBufferSize);
  int64_t total = 0;
  for (const MarkedFile& f : files) total += f.size;
  int64_t handled = 0;
  auto progress = [&](size_t index) {
    if (!hooks.showProgress) return;
    hooks.showProgress(total > 0 ? Percent(handled, total)
                                 : Percent(static_cast<int64_t>(index) + 1, static_cast<int64_t>(files.size())));
  };
  auto say = [&](const std::string& text) {
    if (hooks.message) hooks.message(text);
  };
  const std::vector<std::string> hosts = HostFiles(files);
  for (size_t i = 0; i < files.size() && !out.stopped; ++i) {
    const MarkedFile& f = files[i];
    if (hooks.addLine) hooks.addLine(f.name);
    handled += f.size;
    std::string source;
    if (!PathAtItsTurn(f, hosts[i], source)) {
      say("Error copying file!");
      continue;
    }
    const std::string target = CopyTarget(f.name, destDir);
    const bool sameDrive = !f.name.empty() && !destDir.empty() && UpperChar(f.name[0]) == UpperChar(destDir[0]);
    if (!copy && sameDrive && !FileExists(target)) {
      if (DosRename(source, target) != kDosOk) {
        say("Error copying file!");
        continue;
      }
      ++out.copied;
      if (hooks.fileDone) hooks.fileDone(i);
      ++out.moved;
      progress(i);
      continue;
    }
    // The target keeps the name the file was marked under: the marked names are distinct, the names the
    // files have now need not stay so.
    const int code = CopyToTarget(source, target, destDir, overwritePrompt, buffer, hooks);
    switch (code) {
      case kCopyOk:
        ++out.copied;
        progress(i);
        if (!copy) {
          // The copy is complete and closed under the target's name: only now does the source go (the copy
          // made nothing in the source's folder, so its path still names it).
          Remove(source);
          if (hooks.fileDone) hooks.fileDone(i);
          ++out.moved;
        }
        break;
      case kCopyDeclined: break;
      case kCopySameDir: say("Cannot copy to same dir!"); break;
      case kCopyDiskFull:
        say("Destination disk is full!");
        out.stopped = true;
        break;
      default: say("Error copying file!"); break;
    }
  }
  return out;
}

int DeleteFiles(const std::vector<MarkedFile>& files, const FileOperationHooks& hooks) {
  int deleted = 0;
  const std::vector<std::string> hosts = HostFiles(files);
  for (size_t i = 0; i < files.size(); ++i) {
    const MarkedFile& f = files[i];
    std::string path;
    if (!PathAtItsTurn(f, hosts[i], path)) continue;
    DosSetAttributes(path, 0);
    if (DosDelete(path) != kDosOk) continue;
    if (hooks.fileDone) hooks.fileDone(i);
    ++deleted;
    if (hooks.addLine) hooks.addLine(f.name);
    if (hooks.showProgress) hooks.showProgress(Percent(deleted, static_cast<int64_t>(files.size())));
  }
  return deleted;
}

}  // namespace csk
