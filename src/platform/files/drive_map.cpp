// The drive map: drive letters over host directories (CSK_DRIVES), optional capacities, the current drive
// and each drive's current directory, the resolution of DOS paths onto host paths and back, free space.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/files/ansi_text.h"
#include "platform/files/dos_internal.h"
#include "platform/files/dos_names.h"

namespace csk {
namespace dos {
namespace {

std::string NormalRoot(const std::string& path) {
  if (IsNormalAbsolutePath(path)) return path;
  std::string root = std::filesystem::path(path).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// Host components of path below root, when path lies at or below root (both normalised, absolute).
bool BelowRoot(const std::string& root, const std::string& path, std::vector<std::string>& components) {
  components.clear();
  std::string rest;
  if (root == "/") {
    rest = path.substr(1);
  } else if (path == root) {
    return true;
  } else if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
             path[root.size()] == '/') {
    rest = path.substr(root.size() + 1);
  } else {
    return false;
  }
  size_t start = 0;
  while (start < rest.size()) {
    size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    if (slash > start) components.push_back(rest.substr(start, slash - start));
    start = slash + 1;
  }
  return true;
}

// The drive whose root contains a normalised absolute host path (the longest root wins), or -1.
int DriveOfHostPath(const State& s, const std::string& path, std::vector<std::string>& components,
                    bool canonicalRoots) {
  int best = -1;
  std::string bestRoot;
  for (int i = 0; i < 26; ++i) {
    const Drive& d = s.drives[i];
    if (!d.mapped) continue;
    std::string canonicalRoot;
    if (canonicalRoots) {
      std::error_code ec;
      auto canonical = std::filesystem::weakly_canonical(d.root, ec);
      if (ec) continue;
      canonicalRoot = NormalRoot(canonical.string());
    }
    const std::string& root = canonicalRoots ? canonicalRoot : d.root;
    bool below = root == "/" || path == root ||
                 (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
    if (below && (best < 0 || root.size() > bestRoot.size())) {
      best = i;
      bestRoot = root;
    }
  }
  if (best >= 0) BelowRoot(bestRoot, path, components);
  return best;
}

// Reads CSK_DRIVES: entries "L=/host/dir" or "L=/host/dir:BYTES" separated by ';'. Entries that are not of
// that form are skipped; with none left, C: is the host root.
void Load(State& s) {
  s = State();
  s.loaded = true;
  int first = -1;
  const char* env = std::getenv("CSK_DRIVES");
  std::string text = env ? env : "";
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    start = end + 1;
    size_t b = entry.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    entry = entry.substr(b, entry.find_last_not_of(" \t") - b + 1);
    if (entry.size() < 3 || entry[1] != '=') continue;
    char letter = AnsiUpperChar(entry[0]);
    if (letter < 'A' || letter > 'Z') continue;
    std::string root = entry.substr(2);
    Drive d;
    size_t colon = root.rfind(':');
    if (colon != std::string::npos && colon + 1 < root.size() &&
        root.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
      d.hasCapacity = true;
      d.capacity = std::strtoull(root.c_str() + colon + 1, nullptr, 10);
      root.resize(colon);
    }
    if (root.empty() || root[0] != '/') continue;
    d.mapped = true;
    d.root = NormalRoot(root);
    s.drives[letter - 'A'] = d;
    if (first < 0) first = letter - 'A';
  }
  if (first < 0) {
    first = 2;
    s.drives[2].mapped = true;
    s.drives[2].root.assign(1, '/');  // C: is the host root
  }
  // The current drive and directory are those holding the host's working directory, when a drive does.
  s.current = first;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) {
    std::vector<std::string> below;
    int index = DriveOfHostPath(s, NormalRoot(cwd), below, false);
    if (index < 0) index = DriveOfHostPath(s, NormalRoot(cwd), below, true);
    if (index >= 0) {
      s.current = index;
      s.drives[index].current = below;
    }
  }
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint64_t CountBytes(const std::string& dir) {
  uint64_t total = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir == "/" ? "/" + name : dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_size);
    if (S_ISDIR(st.st_mode)) total += CountBytes(path);
  }
  closedir(d);
  return total;
}

}  // namespace

State& Drives() {
  static State* state = new State;  // lives for the whole process
  if (!state->loaded) Load(*state);
  return *state;
}

uint16_t CheckDrive(int drive, int& index) {
  State& s = Drives();
  index = drive == 0 ? s.current : drive - 1;
  if (index < 0 || index >= 26 || !s.drives[index].mapped) return kDosInvalidDrive;
  struct stat st;
  if (stat(s.drives[index].root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosDriveNotReady;
  CheckRoot(index, st);
  return kDosOk;
}

std::string HostPath(int index, const std::vector<std::string>& components) {
  std::string path = Drives().drives[index].root;
  for (const std::string& c : components) {
    if (path.back() != '/') path += '/';
    path += c;
  }
  return path;
}

namespace {

// The directory part of the last path resolved through trusted directories alone, with what it resolved
// to. The files of one directory are usually named one after another; while NameGeneration stands still
// (and the drive, its current directory and the text are the same), their directory resolves the same way.
struct DirectoryMemo {
  uint64_t generation = 0;  // 0: empty
  int index = -1;
  bool rooted = false;
  std::vector<std::string> current;  // the drive's current directory, for a path that is not rooted
  std::string text;                  // the path up to its last component, as given
  std::vector<std::string> components;
  std::vector<std::string> typed;
  bool typedKnown = false;  // typed holds the current directory's names too
  std::string hostDir;      // the directory's host path
  DosNameIndex* names = nullptr;  // its cached index (kept while the generation stands)
};

DirectoryMemo& TheDirectoryMemo() {
  static DirectoryMemo* memo = new DirectoryMemo;  // lives for the whole process
  return *memo;
}

}  // namespace

uint16_t Resolve(const std::string& dosPath, Resolved& out, bool wantFull) {
  out = Resolved();
  if (dosPath.empty() || dosPath.size() > kMaxDosPath) return kDosPathNotFound;
  State& s = Drives();
  size_t pos = 0;
  int drive = 0;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    char letter = AnsiUpperChar(dosPath[0]);
    if (letter < 'A' || letter > 'Z') return kDosInvalidDrive;
    drive = letter - 'A' + 1;
    pos = 2;
  }
  int index = 0;
  if (uint16_t rc = CheckDrive(drive, index)) return rc;
  out.drive = index;
  const std::string& root = s.drives[index].root;

  std::vector<std::string> parts;
  size_t lastStart = pos;  // where the last part begins
  bool rooted = pos < dosPath.size() && (dosPath[pos] == '\\' || dosPath[pos] == '/');
  for (size_t k = pos; k <= dosPath.size();) {
    size_t sep = dosPath.find_first_of("\\/", k);
    if (sep == std::string::npos) sep = dosPath.size();
    if (sep > k) {
      parts.push_back(dosPath.substr(k, sep - k));
      lastStart = k;
    }
    k = sep + 1;
  }

  std::vector<std::string> components;
  // The typed path made absolute, component by component, for naming open files.
  std::vector<std::string> typed;
  // A relative path names its directory through the DOS names of the current directory; they are only
  // looked up when the full text is wanted.
  const bool typedKnown = rooted || wantFull;
  size_t first = 0;  // the first part still to walk
  bool trustedWalk = false;  // every directory walked so far was trusted
  bool memoHit = false;
  DirectoryMemo& memo = TheDirectoryMemo();
  const std::string_view text = std::string_view(dosPath).substr(0, lastStart);
  if (parts.size() > 1 && memo.generation == NameGeneration() && memo.index == index && memo.rooted == rooted &&
      memo.text == text && (rooted || memo.current == s.drives[index].current) &&
      (memo.typedKnown || !typedKnown)) {
    components = memo.components;
    typed = memo.typed;
    first = parts.size() - 1;
    memoHit = true;
  } else {
    components = rooted ? std::vector<std::string>() : s.drives[index].current;
    if (!rooted && wantFull) {
      std::string current;
      if (DosPathOf(index, components, current, true) == kDosOk && current.size() > 3) {
        for (size_t k = 3; k <= current.size();) {
          size_t sep = current.find('\\', k);
          if (sep == std::string::npos) sep = current.size();
          typed.push_back(current.substr(k, sep - k));
          k = sep + 1;
        }
      }
    }
    trustedWalk = parts.size() > 1 && TrustedDirectory(HostPath(index, components), index);
  }
  const auto finish = [&]() {
    if (!typedKnown) return;
    out.dosFull = std::string(1, static_cast<char>('A' + index)) + ":\\";
    for (size_t k = 0; k < typed.size(); ++k) out.dosFull += (k ? "\\" : "") + typed[k];
  };
  const uint64_t generation = NameGeneration();
  bool storeMemo = false;
  for (size_t i = first; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (last && trustedWalk && generation == NameGeneration()) {
      // Complete, and valid, once the directory's index is known below.
      storeMemo = true;
      memo.generation = 0;
      memo.index = index;
      memo.rooted = rooted;
      memo.current = rooted ? std::vector<std::string>() : s.drives[index].current;
      memo.text = text;
      memo.components = components;
      memo.typed = typed;
      memo.typedKnown = typedKnown;
    }
    const std::string& part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (components.empty()) return kDosPathNotFound;
      components.pop_back();
      if (!typed.empty()) typed.pop_back();
      continue;
    }
    std::string name = StripTrailingDots(part);
    if (!IsAcceptableLongName(name)) return kDosPathNotFound;
    typed.push_back(name);
    const bool fromMemo = last && memoHit;
    std::string dirPath = fromMemo ? memo.hostDir : HostPath(index, components);
    DosNameIndex* names = fromMemo ? memo.names : DirectoryIndex(dirPath, index, &root);
    if (names == nullptr) {
      return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : FromErrno(errno, ErrorContext::kPath);
    }
    if (last && storeMemo && generation == NameGeneration()) {
      memo.hostDir = dirPath;
      memo.names = names;
      memo.generation = generation;
    }
    const std::string* found = names->Find(name);
    if (last) {
      out.parent = components;
      out.hostParent = dirPath;
      out.exists = found != nullptr;
      out.typed = AnsiToUtf8(name);
      out.name = found ? *found : out.typed;
      out.hostPath = dirPath + (dirPath.back() == '/' ? "" : "/") + out.name;
      finish();
      return kDosOk;
    }
    if (found == nullptr) return kDosPathNotFound;
    components.push_back(*found);
    std::string inner = HostPath(index, components);
    bool trusted = TrustedDirectory(inner, index);
    trustedWalk = trustedWalk && trusted;
    if (!trusted && !IsDirectory(inner)) return kDosPathNotFound;
  }
  // The path names a directory itself (a root, ".", "..", a trailing separator or a bare drive).
  std::string named = HostPath(index, components);
  if (!TrustedDirectory(named, index) && !IsDirectory(named)) return kDosPathNotFound;
  out.exists = true;
  out.hostPath = HostPath(index, components);
  if (!components.empty()) {
    out.name = components.back();
    out.typed = out.name;
    components.pop_back();
  }
  out.parent = components;
  out.hostParent = HostPath(index, components);
  finish();
  return kDosOk;
}

uint16_t DosPathOf(int index, const std::vector<std::string>& components, std::string& dosPath,
                   bool rootChecked) {
  std::string path(1, static_cast<char>('A' + index));
  path += ":\\";
  const std::string& root = Drives().drives[index].root;
  int checked = index;
  if (!rootChecked && !components.empty()) {
    struct stat st;
    if (stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      CheckRoot(index, st);
    } else {
      checked = -1;
    }
  }
  // The DOS path of the directory above the last component, as the last call through trusted directories
  // worked it out: the files of one directory usually come one after another.
  struct Memo {
    uint64_t generation = 0;  // 0: empty
    int index = -1;
    std::vector<std::string> above;
    std::string path;
    DosNameIndex* names = nullptr;  // the directory's cached index (kept while the generation stands)
  };
  static Memo* memo = new Memo;  // lives for the whole process
  // A component's DOS name in the index of its directory; a component that is gone gets its long name,
  // converted.
  const auto dosName = [](DosNameIndex* names, const std::string& hostName) {
    std::string name = names ? names->DosNameOf(hostName) : std::string();
    return name.empty() ? Utf8ToAnsiLossy(hostName, '_') : name;
  };
  bool trustedWalk = checked >= 0 && components.size() > 1;
  if (trustedWalk && memo->generation == NameGeneration() && memo->index == index &&
      memo->above.size() + 1 == components.size() &&
      std::equal(memo->above.begin(), memo->above.end(), components.begin())) {
    // The directory above the last component, as before: only that component is looked up.
    path = memo->path + '\\' + dosName(memo->names, components.back());
  } else {
    std::vector<std::string> above;
    const uint64_t generation = NameGeneration();
    std::string hostDir = HostPath(index, above);
    for (size_t i = 0; i < components.size(); ++i) {
      if (trustedWalk) trustedWalk = TrustedDirectory(hostDir, checked);
      const bool storeMemo = i + 1 == components.size() && trustedWalk && generation == NameGeneration();
      if (storeMemo) {
        memo->generation = 0;  // complete once the index is known
        memo->index = index;
        memo->above = above;
        memo->path = path;
      }
      DosNameIndex* names = DirectoryIndex(hostDir, checked, &root);
      if (storeMemo && names && generation == NameGeneration()) {
        memo->names = names;
        memo->generation = generation;
      }
      if (i > 0) path += '\\';
      path += dosName(names, components[i]);
      above.push_back(components[i]);
      if (hostDir.back() != '/') hostDir += '/';
      hostDir += components[i];
    }
  }
  if (path.size() > kMaxDosPath) return kDosPathNotFound;
  dosPath = path;
  return kDosOk;
}

std::recursive_mutex& UsageLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;  // lives for the whole process
  return *lock;
}

uint64_t DriveUsage(int index) {
  std::lock_guard<std::recursive_mutex> guard(UsageLock());
  Drive& d = Drives().drives[index];
  if (d.usage < 0) d.usage = static_cast<int64_t>(CountBytes(d.root));
  return static_cast<uint64_t>(d.usage);
}

void ForgetUsage(int index) {
  std::lock_guard<std::recursive_mutex> guard(UsageLock());
  Drives().drives[index].usage = -1;
}

void AddUsage(int index, int64_t delta) {
  std::lock_guard<std::recursive_mutex> guard(UsageLock());
  Drive& d = Drives().drives[index];
  if (d.usage >= 0) d.usage = std::max<int64_t>(0, d.usage + delta);
}

}  // namespace dos

void DosResetDrives() {
  dos::Drives().loaded = false;
  dos::ForgetTrust();
}

bool DosDriveExists(int drive) {
  dos::State& s = dos::Drives();
  int index = drive == 0 ? s.current : drive - 1;
  return index >= 0 && index < 26 && s.drives[index].mapped;
}

int DosCurrentDrive() { return dos::Drives().current + 1; }

uint16_t DosSetCurrentDrive(int drive) {
  if (drive == 0 || !DosDriveExists(drive)) return kDosInvalidDrive;
  dos::Drives().current = drive - 1;
  return kDosOk;
}

uint16_t DosGetCurrentDir(int drive, std::string& dir) {
  if (!DosDriveExists(drive)) return kDosInvalidDrive;
  dos::State& s = dos::Drives();
  int index = drive == 0 ? s.current : drive - 1;
  return dos::DosPathOf(index, s.drives[index].current, dir);
}

uint16_t DosChangeDir(const std::string& path) {
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  struct stat st;
  if (!r.exists) return kDosPathNotFound;
  if (!dos::TrustedDirectory(r.hostPath, r.drive) && (stat(r.hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
    return kDosPathNotFound;
  }
  std::vector<std::string> components = r.parent;
  if (!r.IsRoot()) components.push_back(r.name);
  std::string dosPath;
  if (uint16_t rc = dos::DosPathOf(r.drive, components, dosPath, true)) return rc;
  dos::State& s = dos::Drives();
  s.drives[r.drive].current = components;
  s.current = r.drive;
  return kDosOk;
}

uint16_t DosFreeSpace(int drive, uint64_t& bytes) {
  bytes = 0;
  int index = 0;
  if (uint16_t rc = dos::CheckDrive(drive, index)) return rc;
  const dos::Drive& d = dos::Drives().drives[index];
  if (d.hasCapacity) {
    dos::ForgetUsage(index);
    uint64_t used = dos::DriveUsage(index);
    bytes = used < d.capacity ? d.capacity - used : 0;
    return kDosOk;
  }
  struct statvfs vfs;
  if (statvfs(d.root.c_str(), &vfs) != 0) return dos::FromErrno(errno, dos::ErrorContext::kPath);
  bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return kDosOk;
}

bool IsNormalAbsolutePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  for (size_t start = 1; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    size_t n = slash - start;
    if (n == 0 || (n == 1 && path[start] == '.') || (n == 2 && path[start] == '.' && path[start + 1] == '.')) {
      return false;
    }
    start = slash + 1;
  }
  return true;
}

uint16_t HostToDosPath(const std::string& hostPath, std::string& dosPath) {
  if (hostPath.empty()) return kDosPathNotFound;
  std::string absolute = hostPath;
  if (absolute[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return kDosPathNotFound;
    absolute = std::string(cwd) + "/" + absolute;
  }
  absolute = dos::NormalRoot(absolute);
  dos::State& s = dos::Drives();
  std::vector<std::string> components;
  int index = dos::DriveOfHostPath(s, absolute, components, false);
  if (index < 0) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(absolute, ec);
    if (!ec) index = dos::DriveOfHostPath(s, dos::NormalRoot(canonical.string()), components, true);
  }
  if (index < 0) return kDosInvalidDrive;
  return dos::DosPathOf(index, components, dosPath);
}

uint16_t DosToHostPath(const std::string& dosPath, std::string& hostPath) {
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(dosPath, r)) return rc;
  hostPath = r.hostPath;
  return kDosOk;
}

uint16_t DosFullPath(const std::string& path, std::string& full) {
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(path, r)) return rc;
  std::vector<std::string> components = r.parent;
  if (!r.IsRoot()) components.push_back(r.name);
  return dos::DosPathOf(r.drive, components, full, true);
}

}  // namespace csk
