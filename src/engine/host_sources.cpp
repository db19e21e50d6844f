// Host names in the writer: the host paths of arguments expanded into sources with the names zip-style tools
// store (the argument's path as given, made relative), and the add pass over those sources. A directory
// becomes a member "NAME/" of no data, a symbolic link kept as a link a stored member holding its target
// text; every member is marked made by Unix, its mode word in the high 16 bits of the external attributes
// beside the DOS attribute byte. Sources are read through the file services' host-tree calls, so that no
// path length limit applies.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/implode.h"
#include "engine/write_ahead.h"

namespace csk {

namespace {

constexpr uint16_t kMadeByUnix = (3 << 8) | 20;  // host system Unix, format 2.0

bool DeviceError(uint16_t error) { return error >= 100 && error <= 163; }

// The duplicate test's key. Host names are told apart as the host tells them, letter case included
// ("Index.html" beside "index.html" are two files there, and two members here); only the folder separator
// is made one.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = c == '\\' ? '/' : c;
  return key;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The stored form of an argument: its components without empty and "." ones, and without ".." before the
// first other one.
std::string StoredArgument(const std::string& argument) {
  std::string stored;
  size_t start = 0;
  while (start <= argument.size()) {
    size_t end = argument.find('/', start);
    if (end == std::string::npos) end = argument.size();
    std::string part = argument.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == "." || (part == ".." && stored.empty())) continue;
    if (!stored.empty()) stored += '/';
    stored += part;
  }
  return stored;
}

std::string BareName(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// One expansion: where sources go, the rules, the directories being walked (device and inode), and the
// first failure.
struct Walk {
  std::vector<HostSource>& sources;
  HostFileId archive;  // the current archive, never one of its own sources
  bool nameOnly;
  bool storeLinks;
  std::vector<std::pair<uint64_t, uint64_t>> walking;
  uint16_t error = 0;
  std::string failedPath;
};

void AddSource(Walk& walk, const std::string& path, std::string name, const HostEntry& entry) {
  HostSource source;
  source.path = path;
  source.storedName = std::move(name);
  source.kind = entry.kind;
  source.mode = entry.mode;
  source.attributes = entry.attributes;
  source.stamp = entry.stamp;
  walk.sources.push_back(std::move(source));
}

// Entry: entry describes path (a link already followed unless links are stored). False once the walk fails.
bool Visit(Walk& walk, const std::string& path, const std::string& name, const HostEntry& entry) {
  switch (entry.kind) {
    case HostKind::kFile:
      if (HostIsFile(entry, walk.archive)) return true;
      AddSource(walk, path, walk.nameOnly ? BareName(name) : name, entry);
      return true;
    case HostKind::kLink:
      AddSource(walk, path, walk.nameOnly ? BareName(name) : name, entry);
      return true;
    case HostKind::kOther:  // devices, pipes and sockets hold no file data to store
      return true;
    case HostKind::kDirectory:
      break;
  }
  const std::pair<uint64_t, uint64_t> id(entry.device, entry.inode);
  for (const auto& w : walk.walking) {
    if (w == id) return true;  // a link back to a directory above: its files are already being taken
  }
  if (!walk.nameOnly && !name.empty()) AddSource(walk, path, name + "/", entry);
  std::vector<std::string> names;
  if (uint16_t rc = HostListDirectory(path, names)) {
    walk.error = rc;
    walk.failedPath = path;
    return false;
  }
  walk.walking.push_back(id);
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  for (const std::string& n : names) {
    const std::string child = prefix + n;
    HostEntry e;
    if (HostLookAtEntry(child, e) != 0) continue;  // gone since the listing
    if (e.kind == HostKind::kLink && !walk.storeLinks && HostLookAt(child, e) != 0)
      continue;  // leads nowhere
    if (!Visit(walk, child, name.empty() ? n : name + "/" + n, e)) return false;
  }
  walk.walking.pop_back();
  return true;
}

}  // namespace

void Engine::ExpandHostArguments(const std::vector<std::string>& arguments, std::vector<HostSource>& sources,
                                 std::string& failedPath) {
  lastError = 0;
  failedPath.clear();
  try {
    Walk walk{sources, HostIdOf(archive), TestOptions(kOptNameOnly), storeLinks, {}, 0, {}};
    for (const std::string& argument : arguments) {
      HostEntry entry;
      uint16_t rc = HostLookAtEntry(argument, entry);
      if (rc == 0 && entry.kind == HostKind::kLink && !storeLinks) rc = HostLookAt(argument, entry);
      if (rc != 0) {
        lastError = rc;
        failedPath = argument;
        return;
      }
      if (!Visit(walk, argument, StoredArgument(argument), entry)) {
        lastError = walk.error;
        failedPath = walk.failedPath;
        return;
      }
    }
  } catch (...) {
    lastError = kErrNoMemory;
  }
}

bool Engine::OpenHostSource(const HostSource& from, bool& skip) {
  skip = false;
  sourceIsText = false;
  sourceText.clear();
  memberMethod = kMethodStored;
  switch (from.kind) {
    case HostKind::kFile:
      // Already followed when the walk decided what it is.
    {
      DosFileInfo info;
      HostFileId id;
      lastError = HostOpenReadInfo(from.path, source, true, info, id);
      // The archive being written, and the old one under its temporary name, are never added.
      if (HostSameId(id, outputId) || HostSameId(id, archiveId)) {
        lastError = 0;
        skip = true;
        return true;
      }
      if (lastError != 0) return false;
      sourceSize = info.size64;
      sourceStamp = info.stamp;
      sourceAttributes = info.attributes;
      memberMethod = PreferredMethod();
      return true;
    }
    case HostKind::kDirectory:
      sourceSize = 0;
      sourceStamp = from.stamp;
      sourceAttributes = from.attributes;
      return true;
    case HostKind::kLink:
      lastError = HostReadLink(from.path, sourceText);
      if (lastError != 0) return false;
      sourceIsText = true;
      sourceSize = sourceText.size();
      sourceStamp = from.stamp;
      sourceAttributes = from.attributes;
      return true;
    case HostKind::kOther:
      lastError = kDosAccessDenied;
      return false;
  }
  return false;
}

void Engine::PrepareHostAhead(const std::vector<HostSource>& sources, uint64_t index,
                              const std::unordered_set<std::string>& names) {
  WriteAhead& a = *ahead;
  for (auto it = a.FirstDeferred(); it != a.items.end(); ++it) {
    if (!StartAheadJob(*it)) return;
  }
  if (a.nextIndex <= index) a.nextIndex = index + 1;
  const size_t maxItems = a.maxItems;
  while (a.nextIndex < sources.size() && a.items.size() < maxItems) {
    const uint64_t at = a.nextIndex++;
    const HostSource& from = sources[at];
    // Only files: folders and links cost nothing to store when their turn comes.
    const std::string key = NameKey(from.storedName);
    if (from.kind != HostKind::kFile || from.storedName.empty() || names.count(key) || a.keys.count(key)) continue;
    AheadItem item;
    item.index = at;
    item.storedKey = key;
    HostFileId id;
    item.result = HostOpenReadInfo(from.path, item.file, true, item.info, id);
    if (HostSameId(id, outputId) || HostSameId(id, archiveId)) {
      item.result = 0;
      item.skip = true;
    }
    item.deferred = item.result == 0 && !item.skip && GetsAheadJobs(item.info.size64);
    const bool room = !item.deferred || StartAheadJob(item);
    a.keys.insert(key);
    a.items.push_back(std::move(item));
    if (!room) break;
  }
}

void Engine::AddHostFiles(const std::vector<HostSource>& sources, EntryList& list) {
  std::unordered_set<std::string> names;
  for (const ZipEntry* e = list.head; e; e = e->next) names.insert(NameKey(e->Name()));
  outputId = HostIdOf(output);
  archiveId = HostIdOf(archive);

  for (uint64_t index = 0; index < sources.size(); ++index) {
    const HostSource& from = sources[index];
    if (lastError != 0) break;
    const std::string& stored = from.storedName;
    const std::string storedKey = NameKey(stored);
    if (stored.empty() || names.count(storedKey)) continue;
    if (list.count == kMaxEntries) {  // a list counts its members in 32 bits
      lastError = kErrTooLarge;
      break;
    }
    CentralFields blank;
    if (!AppendEntry(list, blank, stored, nullptr, nullptr)) {
      lastError = kErrNoMemory;
      break;
    }
    ZipEntry* entry = list.tail;
    bool skip = false;
    bool opened = false;
    // With workers, a file may have been opened, looked at and handed over already.
    if (ahead && from.kind == HostKind::kFile && TakePrepared(index, skip)) {
      sourceIsText = false;
      sourceText.clear();
      memberMethod = PreferredMethod();
      opened = lastError == 0;
    } else {
      memberJob = nullptr;
      memberReadResult = 0;
      sourceWasRead = false;
      opened = OpenHostSource(from, skip);
    }
    if (ahead) PrepareHostAhead(sources, index, names);
    if (!opened) {
      if (ahead) ahead->DropCurrent();  // first: its worker may still be reading the source
      if (source.IsOpen()) DosClose(source);
      memberJob = nullptr;
      if (callbacks.afterMember && callbacks.afterMember(entry->central, from.path, lastError) &&
          !DeviceError(lastError)) {
        lastError = 0;
        RemoveEntry(list, entry);
        continue;
      }
      break;
    }
    std::string replacement;
    if (skip || (callbacks.replaceQuery && !callbacks.replaceQuery(from.path, replacement, entry->central))) {
      if (ahead) ahead->DropCurrent();  // first: its worker may still be reading the source
      if (source.IsOpen()) DosClose(source);
      memberJob = nullptr;
      RemoveEntry(list, entry);
      continue;
    }

    uint64_t start = archiveOutput.Position();
    nameFlags = IsAscii(stored) ? 0 : kFlagUtf8Name;
    CompressMember(*entry);
    if (ahead) ahead->DropCurrent();
    memberJob = nullptr;
    sourceIsText = false;
    CentralFields& c = entry->central;
    Put16(c.bytes + central::kVersionMadeBy, kMadeByUnix);
    c.SetCommentLength(0);
    Put16(c.bytes + central::kDiskStart, 0);
    Put16(c.bytes + central::kInternalAttr, textFlag);
    if (source.IsOpen()) DosClose(source);
    Put32(c.bytes + central::kExternalAttr, (from.mode & 0xFFFFu) << 16 | sourceAttributes);
    bool failed = lastError != 0;
    if (callbacks.afterMember && callbacks.afterMember(c, from.path, lastError) && !DeviceError(lastError)) {
      lastError = 0;
    }
    if (lastError != 0) break;
    if (failed) {
      // The caller chose to go on without this file: nothing of the attempt stays in the archive.
      RemoveEntry(list, entry);
      lastError = archiveOutput.Seek(start);
      if (lastError == 0) lastError = archiveOutput.Truncate();
      continue;
    }
    names.insert(storedKey);
    if (callbacks.memberComment) {
      uint8_t* comment = entry->comment;
      uint16_t length = c.CommentLength();
      if (callbacks.memberComment(c, stored, comment, length)) TakeComment(*entry, comment, length);
    }
  }
}

}  // namespace csk
