// The master list: the files the user has marked for the next zip or copy, move and delete, one entry per
// file with its size and stamp as they were when it was marked. Entries stay in ascending order of their
// names compared with only a-z folded to A-Z, a name that compares equal to one on the list is refused
// (the first one stays), and the list holds at most 16380 entries. One list per process, owned by the main
// window; it is never saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"

namespace csk {

constexpr size_t kMasterListLimit = 16380;  // entries the list holds
constexpr size_t kMasterListInitial = 20;   // room for entries at first
constexpr size_t kMasterListGrowth = 5;     // entries of room added each time the room is used up
constexpr size_t kMasterNameLength = 79;    // characters of a marked file's path

// The search that looks marked and dropped files up: read-only, hidden, archive and directory entries
// (no system files, no volume labels).
constexpr uint8_t kMarkSearchAttributes = kAttrReadOnly | kAttrHidden | kAttrArchive | kAttrDirectory;

// One marked file.
struct MasterEntry {
  MasterEntry(std::string name, int32_t size, DosDateTime time);
  std::string Name;  // the full path as it was marked, in its own case, at most 79 characters
  int32_t Size;      // bytes when marked; 0 when the file was not found then
  DosDateTime Time;  // stamp when marked; 0 when the file was not found then
  // The host file the name led to when marked (empty when none): the alias of a long name can pass to
  // another file of its short form later, as such files come and go, and the operations go by this.
  std::string Host;
};

// Byte order of names after folding a-z to A-Z (no other letter is folded); a prefix sorts first.
int CompareMasterNames(const std::string& a, const std::string& b);

enum class InsertResult {
  kInserted,   // the entry joined the list
  kDuplicate,  // an entry of an equal name is there already; it keeps its size and stamp
  kFull,       // the list holds kMasterListLimit entries; nothing changed
};

class MasterList {
 public:
  MasterList();

  // Takes the entry into its place; a refused entry is released.
  InsertResult Insert(std::unique_ptr<MasterEntry> entry);
  InsertResult Insert(const std::string& name, int32_t size, DosDateTime time);

  size_t Count() const { return entries_.size(); }
  bool IsFull() const { return entries_.size() >= kMasterListLimit; }
  // The room the list has for entries before it grows.
  size_t Capacity() const { return capacity_; }
  // The entry at index 0 to Count() - 1 in list order; callers keep none beyond the next change.
  const MasterEntry& At(size_t index) const { return *entries_.at(index); }
  // The index of the entry of an equal name, or -1.
  int IndexOf(const std::string& name) const;

  void ForEach(const std::function<void(const MasterEntry&)>& visit) const;
  // The first entry in list order for which the test holds, or nullptr.
  const MasterEntry* FirstThat(const std::function<bool(const MasterEntry&)>& test) const;

  // Removes and releases the entry (one of this list's); false when it is not on the list.
  bool Remove(const MasterEntry* entry);
  // Releases every entry.
  void Clear();

  // The sum of the entries' sizes (32-bit, as the dialogs show it); 0 for an empty list.
  int32_t ListBytes() const { return listBytes_; }

 private:
  // The index where an entry of this name goes, and whether one of an equal name is there.
  size_t Position(const std::string& name, bool& found) const;

  std::vector<std::unique_ptr<MasterEntry>> entries_;
  size_t capacity_ = kMasterListInitial;
  int32_t listBytes_ = 0;
};

// What adding files did.
struct AddResult {
  int added = 0;       // entries that joined the list
  int duplicates = 0;  // files already on it
  int notFound = 0;    // names the search did not find (left out)
  int refused = 0;     // files left out because the list was full
};

// The size and stamp of a file as the mark search finds it; false when it is not found.
bool LookUpMarkedFile(const std::string& path, int32_t& size, DosDateTime& time);

// Dropped files: each name, in order, that the search finds joins the list under the name exactly as
// given, with its size and stamp; names not found are left out.
AddResult AddDroppedFiles(MasterList& list, const std::vector<std::string>& names);

// One line of the mark dialog's file list: currentDir joined with the line's name; a file not found (it
// vanished since it was listed) joins with size 0 and stamp 0.
InsertResult AddMarkedFile(MasterList& list, const std::string& currentDir, const std::string& fileName);

}  // namespace csk
