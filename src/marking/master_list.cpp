// The master list kept sorted in a vector of owned entries: a binary search finds each new entry's place
// (and an equal name), so a whole directory of 16380 files goes in with about 14 comparisons each and one
// move of the pointers after the place. The room grows by five entries at a time, as the list always has.
#include "marking/master_list.h"

#include <algorithm>

#include "util/dos_path.h"

namespace csk {
namespace {

unsigned char Fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

// Sums of sizes wrap as the 32-bit counter does; the arithmetic is unsigned so that it is defined.
int32_t AddBytes(int32_t total, int32_t size) {
  return static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(size));
}

int32_t SubtractBytes(int32_t total, int32_t size) {
  return static_cast<int32_t>(static_cast<uint32_t>(total) - static_cast<uint32_t>(size));
}

}  // namespace

MasterEntry::MasterEntry(std::string name, int32_t size, DosDateTime time)
    : Name(std::move(name)), Size(size), Time(time) {
  if (Name.size() > kMasterNameLength) Name.resize(kMasterNameLength);
  if (DosToHostPath(Name, Host) != kDosOk) Host.clear();
}

int CompareMasterNames(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = Fold(a[i]);
    const unsigned char cb = Fold(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

MasterList::MasterList() { entries_.reserve(capacity_); }

size_t MasterList::Position(const std::string& name, bool& found) const {
  size_t low = 0;
  size_t high = entries_.size();
  found = false;
  // Invariant: every entry before low sorts before name, every entry from high on sorts after it.
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const int c = CompareMasterNames(entries_[mid]->Name, name);
    if (c == 0) {
      found = true;
      return mid;
    }
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

InsertResult MasterList::Insert(std::unique_ptr<MasterEntry> entry) {
  if (entry == nullptr) return InsertResult::kDuplicate;
  bool found = false;
  const size_t at = Position(entry->Name, found);
  if (found) return InsertResult::kDuplicate;
  if (IsFull()) return InsertResult::kFull;
  if (entries_.size() == capacity_) {
    capacity_ = std::min(capacity_ + kMasterListGrowth, kMasterListLimit);
    entries_.reserve(capacity_);
  }
  listBytes_ = AddBytes(listBytes_, entry->Size);
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  return InsertResult::kInserted;
}

InsertResult MasterList::Insert(const std::string& name, int32_t size, DosDateTime time) {
  return Insert(std::make_unique<MasterEntry>(name, size, time));
}

int MasterList::IndexOf(const std::string& name) const {
  bool found = false;
  const size_t at = Position(name, found);
  return found ? static_cast<int>(at) : -1;
}

void MasterList::ForEach(const std::function<void(const MasterEntry&)>& visit) const {
  for (const auto& e : entries_) visit(*e);
}

const MasterEntry* MasterList::FirstThat(const std::function<bool(const MasterEntry&)>& test) const {
  for (const auto& e : entries_) {
    if (test(*e)) return e.get();
  }
  return nullptr;
}

bool MasterList::Remove(const MasterEntry* entry) {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [entry](const std::unique_ptr<MasterEntry>& e) { return e.get() == entry; });
  if (it == entries_.end()) return false;
  listBytes_ = SubtractBytes(listBytes_, (*it)->Size);
  entries_.erase(it);
  return true;
}

void MasterList::Clear() {
  entries_.clear();
  listBytes_ = 0;
}

bool LookUpMarkedFile(const std::string& path, int32_t& size, DosDateTime& time) {
  DosFindData found;
  if (DosFindFirst(path, kMarkSearchAttributes, found) != kDosOk) return false;
  size = static_cast<int32_t>(found.size);
  time = found.stamp;
  return true;
}

AddResult AddDroppedFiles(MasterList& list, const std::vector<std::string>& names) {
  AddResult result;
  for (const std::string& name : names) {
    int32_t size = 0;
    DosDateTime time = 0;
    if (!LookUpMarkedFile(name, size, time)) {
      ++result.notFound;
      continue;
    }
    switch (list.Insert(name, size, time)) {
      case InsertResult::kInserted:
        ++result.added;
        break;
      case InsertResult::kDuplicate:
        ++result.duplicates;
        break;
      case InsertResult::kFull:
        ++result.refused;
        break;
    }
  }
  return result;
}

InsertResult AddMarkedFile(MasterList& list, const std::string& currentDir, const std::string& fileName) {
  const std::string path = AddBackslash(currentDir) + fileName;
  int32_t size = 0;
  DosDateTime time = 0;
  if (!LookUpMarkedFile(path, size, time)) {
    size = 0;
    time = 0;
  }
  return list.Insert(path, size, time);
}

}  // namespace csk
