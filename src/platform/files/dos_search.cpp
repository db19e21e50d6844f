// Directory search: FindFirst and FindNext over the DOS names of a directory, with DOS's pattern and
// attribute mask rules. The matching names are taken when the search starts; each entry's size, stamp and
// attributes are read when it is returned.
#include "platform/files/dos_files.h"
#include "platform/files/dos_internal.h"
#include "platform/files/dos_names.h"

namespace csk {

uint16_t DosFindFirst(const std::string& pattern, uint8_t attributeMask, DosFindData& found) {
  found = DosFindData();
  found.mask = attributeMask;
  size_t sep = pattern.find_last_of("\\/:");
  std::string dirText = sep == std::string::npos ? "." : pattern.substr(0, sep + 1);
  std::string filePart = sep == std::string::npos ? pattern : pattern.substr(sep + 1);
  found.pattern = filePart;
  if (dirText.size() == 2 && dirText[1] == ':') dirText += '.';  // "C:" is drive C's current directory
  dos::Resolved r;
  if (uint16_t rc = dos::Resolve(dirText, r)) return rc;
  if (!r.exists) return kDosPathNotFound;
  if (!dos::TrustedDirectory(r.hostPath, r.drive)) {
    dos::HostAttributes dir = dos::ReadAttributes(r.hostPath, r.name);
    if (!dir.ok || !dir.isDirectory) return kDosPathNotFound;
  }
  found.directory = r.hostPath;
  // Volume labels are never found, and a search for them alone finds nothing.
  if (filePart.empty() || attributeMask == kAttrVolume) return kDosNoMoreFiles;

  const std::string& root = dos::Drives().drives[r.drive].root;
  DosNameIndex* names = dos::DirectoryIndex(r.hostPath, r.drive, &root);
  if (names == nullptr) return dos::FromErrno(errno, dos::ErrorContext::kPath);
  // Below a root, "." and ".." come first, as DOS keeps them in every subdirectory.
  std::vector<DosDirEntry> candidates;
  if (!r.IsRoot()) {
    candidates.push_back({".", "."});
    candidates.push_back({"..", ".."});
  }
  if (HasWildcards(filePart)) {
    const std::vector<DosDirEntry>& entries = names->Entries();
    candidates.insert(candidates.end(), entries.begin(), entries.end());
    for (const DosDirEntry& e : candidates) {
      if (!MatchDosPattern(filePart, e.dosName)) continue;
      found.pending.push_back(e.hostName);
      found.pendingNames.push_back(e.dosName);
    }
  } else {
    std::string name = StripTrailingDots(filePart);
    if (name == "." || name == "..") {
      if (!r.IsRoot()) {
        found.pending.push_back(name);
        found.pendingNames.push_back(name);
      }
    } else {
      if (const std::string* host = names->Find(name)) {
        found.pending.push_back(*host);
        found.pendingNames.push_back(names->DosNameOf(found.pending.back()));
      }
    }
  }
  return DosFindNext(found);
}

uint16_t DosFindNext(DosFindData& found) {
  while (found.nextIndex < found.pending.size()) {
    size_t i = found.nextIndex++;
    const std::string& hostName = found.pending[i];
    const bool dotEntry = hostName == "." || hostName == "..";
    std::string hostPath = found.directory + (found.directory.back() == '/' ? "" : "/") + hostName;
    dos::HostAttributes a = dos::ReadAttributes(hostPath, dotEntry ? std::string() : hostName);
    if (!a.ok) continue;  // gone since the search started
    // Normal files always match; hidden, system and directory entries only when the mask has their bit.
    uint8_t special = a.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
    if ((special & ~found.mask) != 0) continue;
    found.name = found.pendingNames[i];
    found.size = static_cast<uint32_t>(std::min<uint64_t>(a.size, UINT32_MAX));
    found.stamp = DosStampFromHostTime(a.mtime);
    found.attributes = a.attributes;
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

}  // namespace csk
