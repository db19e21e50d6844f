// The name indexes of recently used host directories. Resolving a path needs the DOS names of each
// directory on it; reading and naming a large directory for every open would make work on many files
// quadratic. A cached index is kept exact by the host's change notifications (inotify), applied one name
// at a time before every use; a directory whose modification time moved without a notification (a
// network file system) is read again. Without notifications nothing is cached.
// Notifications are set up only once a process has read a number of directories: tearing an inotify
// instance down costs the kernel several milliseconds at exit, more than a short run (one `csk t`) spends
// reading the few directories on its paths.
// On file systems whose notifications are complete (local disks), a directory path reached from a drive
// root through cached directories is also remembered as trusted: while no directory below the root is
// removed, renamed or replaced (each of which notifies its parent) and the root itself is the same
// directory (checked by the caller), the path names the same directory, and resolving it needs no call
// to the host. A move away from a name is checked against the directory, since an exchange of two names
// (which a rewrite makes) is reported as two moves.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <unordered_map>

#include "platform/files/dos_internal.h"
#include "platform/files/dos_names.h"

namespace csk::dos {
namespace {

constexpr size_t kMaxCached = 1024;
constexpr uint32_t kReadsBeforeWatching = 32;  // directory reads served uncached before notifications start
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct CachedDir {
  int wd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime = {};
  bool valid = false;    // the index mirrors the directory
  bool complete = false;  // its file system notifies every change made on this host
  bool changed = false;  // notifications were applied since the last use
  uint64_t lastUse = 0;
  std::string path;  // a host path it was last read by
  DosNameIndex index;
};

// A directory path known to lead to a cached directory, and the drive whose root it was reached from.
struct TrustedPath {
  CachedDir* dir = nullptr;
  int drive = -1;
};

struct Cache {
  int fd = -2;  // -2: not tried yet; -1: notifications unavailable
  uint32_t uncachedReads = 0;
  // Moves on with every change to a cached index and every loss of trust: a result worked out from trusted
  // directories holds while it stands still.
  uint64_t generation = 1;
  uint64_t clock = 0;
  std::vector<std::unique_ptr<CachedDir>> dirs;
  std::unordered_map<int, CachedDir*> byWatch;
  std::unordered_map<std::string, TrustedPath> trusted;
  bool rootKnown[26] = {};
  dev_t rootDev[26] = {};
  ino_t rootIno[26] = {};
  DosNameIndex scratch;  // for directories that cannot be cached
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // lives for the whole process
  return *cache;
}

CachedDir* ByWatch(Cache& c, int wd) {
  auto it = c.byWatch.find(wd);
  return it == c.byWatch.end() ? nullptr : it->second;
}

// File systems whose notifications report every change made on this host: local disks and memory. A
// network file system is changed by other hosts without a word.
bool NotifiesEveryChange(const std::string& hostDir) {
  struct statfs fs;
  if (statfs(hostDir.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // f2fs
      return true;
    default:
      return false;
  }
}

// Applies every queued notification to the cached indexes.
void Drain(Cache& c) {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(c.fd, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more queued
    ++c.generation;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {  // events were lost: trust nothing
        for (auto& d : c.dirs) d->valid = false;
        c.trusted.clear();
        continue;
      }
      CachedDir* d = ByWatch(c, e->wd);
      if (d == nullptr) continue;
      if (e->mask & IN_IGNORED) {  // the watch is gone (directory removed, or evicted)
        c.byWatch.erase(d->wd);
        d->wd = -1;
        d->valid = false;
        c.trusted.clear();
        continue;
      }
      if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        d->valid = false;
        c.trusted.clear();
        continue;
      }
      if (e->len == 0) continue;
      // A directory removed, renamed or replaced ends every path through it. Files coming and going
      // change no directory path.
      if ((e->mask & IN_ISDIR) && (e->mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))) c.trusted.clear();
      std::string name(e->name);  // the name is zero-padded
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) d->index.Add(name);
      if (e->mask & IN_DELETE) d->index.Remove(name);
      // An exchange of two names reports two moves, each to a name that stays: a name moved away is gone
      // only when nothing has it now (its later events, queued behind, bring the index to the same state).
      struct stat st;
      if ((e->mask & IN_MOVED_FROM) && (d->path.empty() || lstat((d->path + "/" + name).c_str(), &st) != 0)) {
        d->index.Remove(name);
      }
      d->changed = true;
    }
  }
}

bool Fill(DosNameIndex& index, const std::string& hostDir) {
  std::vector<std::string> names;
  if (!ReadHostDirectory(hostDir, names)) return false;
  index.Clear();
  for (const std::string& n : names) index.Add(n);
  return true;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::string ParentOf(const std::string& path, std::string& name) {
  size_t slash = path.rfind('/');
  name = path.substr(slash + 1);
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

void CheckRoot(int drive, const struct stat& st) {
  Cache& c = TheCache();
  if (c.fd >= 0) Drain(c);
  if (drive < 0 || drive >= 26) return;
  if (!c.rootKnown[drive] || c.rootDev[drive] != st.st_dev || c.rootIno[drive] != st.st_ino) {
    // Another directory now stands at the root (or it is checked for the first time): the paths
    // reached from it may lead elsewhere.
    ++c.generation;
    for (auto it = c.trusted.begin(); it != c.trusted.end();) {
      it = it->second.drive == drive ? c.trusted.erase(it) : std::next(it);
    }
    c.rootKnown[drive] = true;
    c.rootDev[drive] = st.st_dev;
    c.rootIno[drive] = st.st_ino;
  }
}

bool TrustedDirectory(const std::string& hostDir, int drive) {
  Cache& c = TheCache();
  if (drive < 0) return false;
  auto it = c.trusted.find(hostDir);
  return it != c.trusted.end() && it->second.drive == drive && it->second.dir->valid;
}

DosNameIndex* DirectoryIndex(const std::string& hostDir, int drive, const std::string* root) {
  Cache& c = TheCache();
  if (drive >= 0) {
    auto it = c.trusted.find(hostDir);
    if (it != c.trusted.end() && it->second.drive == drive && it->second.dir->valid) {
      it->second.dir->lastUse = ++c.clock;
      return &it->second.dir->index;
    }
  }
  if (c.fd == -2) {
    if (++c.uncachedReads <= kReadsBeforeWatching) return Fill(c.scratch, hostDir) ? &c.scratch : nullptr;
    c.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  if (c.fd < 0) return Fill(c.scratch, hostDir) ? &c.scratch : nullptr;
  Drain(c);
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) return nullptr;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  CachedDir* d = nullptr;
  for (auto& e : c.dirs) {
    if (e->dev == st.st_dev && e->ino == st.st_ino && e->wd >= 0) d = e.get();
  }
  if (d != nullptr && d->valid) {
    if (d->changed) {
      d->mtime = st.st_mtim;  // the notifications account for the new time
      d->changed = false;
    } else if (!SameTime(d->mtime, st.st_mtim)) {
      d->valid = false;  // changed without a notification
      c.trusted.clear();
      ++c.generation;
    }
  }
  if (d == nullptr) {
    if (c.dirs.size() >= kMaxCached) {  // evict the least recently used
      size_t oldest = 0;
      for (size_t i = 1; i < c.dirs.size(); ++i) {
        if (c.dirs[i]->lastUse < c.dirs[oldest]->lastUse) oldest = i;
      }
      if (c.dirs[oldest]->wd >= 0) {
        c.byWatch.erase(c.dirs[oldest]->wd);
        inotify_rm_watch(c.fd, c.dirs[oldest]->wd);
      }
      c.dirs.erase(c.dirs.begin() + static_cast<std::ptrdiff_t>(oldest));
      c.trusted.clear();
      ++c.generation;
    }
    int wd = inotify_add_watch(c.fd, hostDir.c_str(), kWatchMask);
    if (wd < 0) return Fill(c.scratch, hostDir) ? &c.scratch : nullptr;
    d = ByWatch(c, wd);  // the same directory reached by another path shares its watch
    if (d == nullptr) {
      c.dirs.push_back(std::make_unique<CachedDir>());
      d = c.dirs.back().get();
      d->wd = wd;
      d->complete = NotifiesEveryChange(hostDir);
      c.byWatch[wd] = d;
    }
    d->dev = st.st_dev;
    d->ino = st.st_ino;
    d->valid = false;
  }
  if (!d->valid) {
    // The watch is in place before reading, so no change after this point goes unseen.
    Drain(c);
    ++c.generation;
    if (!Fill(d->index, hostDir)) return nullptr;
    d->path = hostDir;
    d->mtime = st.st_mtim;
    d->changed = false;
    d->valid = true;
  }
  d->lastUse = ++c.clock;
  // Trusted from now on when it is the checked root, or an entry of a trusted directory of the same drive.
  if (drive >= 0 && d->complete && d->valid && c.rootKnown[drive]) {
    bool anchored = root != nullptr && *root == hostDir && c.rootDev[drive] == st.st_dev &&
                    c.rootIno[drive] == st.st_ino;
    if (!anchored && hostDir.size() > 1) {
      std::string name;
      std::string parent = ParentOf(hostDir, name);
      auto p = c.trusted.find(parent);
      anchored = p != c.trusted.end() && p->second.drive == drive && p->second.dir->valid &&
                 p->second.dir->dev == st.st_dev && !p->second.dir->index.DosNameOf(name).empty();
    }
    if (anchored) c.trusted[hostDir] = TrustedPath{d, drive};
  }
  return &d->index;
}

uint64_t NameGeneration() { return TheCache().generation; }

void ForgetTrust() {
  Cache& c = TheCache();
  ++c.generation;
  c.trusted.clear();
  for (bool& known : c.rootKnown) known = false;
}

}  // namespace csk::dos
