// The name indexes of recently used host directories. Resolving a path needs the DOS names of each
// directory on it; reading and naming a large directory for every open would make work on many files
// quadratic. A cached index is kept exact by the host's change notifications (inotify), applied one name
// at a time before every use; a directory whose modification time moved without a notification (a
// network file system) is read again. Without notifications nothing is cached.
// Notifications are set up only once a process has read a number of directories: tearing an inotify
// instance down costs the kernel several milliseconds at exit, more than a short run (one `csk t`) spends
// reading the few directories on its paths.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/files/dos_internal.h"
#include "platform/files/dos_names.h"

namespace csk::dos {
namespace {

constexpr size_t kMaxCached = 64;
constexpr uint32_t kReadsBeforeWatching = 32;  // directory reads served uncached before notifications start
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct CachedDir {
  int wd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime = {};
  bool valid = false;    // the index mirrors the directory
  bool changed = false;  // notifications were applied since the last use
  uint64_t lastUse = 0;
  DosNameIndex index;
};

struct Cache {
  int fd = -2;  // -2: not tried yet; -1: notifications unavailable
  uint32_t uncachedReads = 0;
  uint64_t clock = 0;
  std::vector<std::unique_ptr<CachedDir>> dirs;
  DosNameIndex scratch;  // for directories that cannot be cached
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // lives for the whole process
  return *cache;
}

CachedDir* ByWatch(Cache& c, int wd) {
  for (auto& d : c.dirs) {
    if (d->wd == wd) return d.get();
  }
  return nullptr;
}

// Applies every queued notification to the cached indexes.
void Drain(Cache& c) {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(c.fd, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more queued
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {  // events were lost: trust nothing
        for (auto& d : c.dirs) d->valid = false;
        continue;
      }
      CachedDir* d = ByWatch(c, e->wd);
      if (d == nullptr) continue;
      if (e->mask & IN_IGNORED) {  // the watch is gone (directory removed, or evicted)
        d->wd = -1;
        d->valid = false;
        continue;
      }
      if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        d->valid = false;
        continue;
      }
      if (e->len == 0) continue;
      std::string name(e->name);  // the name is zero-padded
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) d->index.Add(name);
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) d->index.Remove(name);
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

}  // namespace

DosNameIndex* DirectoryIndex(const std::string& hostDir) {
  Cache& c = TheCache();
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
    }
  }
  if (d == nullptr) {
    if (c.dirs.size() >= kMaxCached) {  // evict the least recently used
      size_t oldest = 0;
      for (size_t i = 1; i < c.dirs.size(); ++i) {
        if (c.dirs[i]->lastUse < c.dirs[oldest]->lastUse) oldest = i;
      }
      if (c.dirs[oldest]->wd >= 0) inotify_rm_watch(c.fd, c.dirs[oldest]->wd);
      c.dirs.erase(c.dirs.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    int wd = inotify_add_watch(c.fd, hostDir.c_str(), kWatchMask);
    if (wd < 0) return Fill(c.scratch, hostDir) ? &c.scratch : nullptr;
    d = ByWatch(c, wd);  // the same directory reached by another path shares its watch
    if (d == nullptr) {
      c.dirs.push_back(std::make_unique<CachedDir>());
      d = c.dirs.back().get();
      d->wd = wd;
    }
    d->dev = st.st_dev;
    d->ino = st.st_ino;
    d->valid = false;
  }
  if (!d->valid) {
    // The watch is in place before reading, so no change after this point goes unseen.
    Drain(c);
    if (!Fill(d->index, hostDir)) return nullptr;
    d->mtime = st.st_mtim;
    d->changed = false;
    d->valid = true;
  }
  d->lastUse = ++c.clock;
  return &d->index;
}

void ForgetDirectories() {
  Cache& c = TheCache();
  for (auto& d : c.dirs) {
    if (d->wd >= 0 && c.fd >= 0) inotify_rm_watch(c.fd, d->wd);
  }
  c.dirs.clear();
  if (c.fd >= 0) Drain(c);
}

}  // namespace csk::dos
