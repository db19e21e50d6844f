// DOS names over host names: 8.3 validity, alias generation in byte order, pattern matching and the
// lookup of typed path components.
#include "platform/files/dos_names.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/files/ansi_text.h"

namespace csk {

bool IsShortNameChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 0x80) return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D && c != 0xA0;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of the list, so without the second test a zero byte
  // would count as a name character.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

bool IsValidShortName(const std::string& name) {
  // The split is at the first dot. For "A.B.C" the extension is "B.C", which passes the length
  // test and is refused only by the character loop; ".TXT" already fails on its empty base.
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string::npos && (ext.empty() || ext.size() > 3)) return false;
  for (char c : base) {
    if (!IsShortNameChar(c)) return false;
  }
  for (char c : ext) {
    if (!IsShortNameChar(c)) return false;  // also refuses a second dot
  }
  return true;
}

namespace {

// Base and extension fields of an alias: the long name in 1252 (unconvertible characters become '_'),
// blanks and leading dots dropped, split at the last dot, characters DOS refuses replaced by '_', upper case.
void AliasFields(const std::string& hostName, std::string& base, std::string& ext) {
  // "My long file.text" is compacted to "Mylongfile.text" and gives "MYLONGFI" and "TEX".
  // ".bashrc" loses its leading dot before the split, so it gives the base "BASHRC" and no
  // extension.
  std::string ansi = Utf8ToAnsiLossy(hostName, '_');
  std::string compact;
  for (char c : ansi) {
    if (c != ' ') compact += c;
  }
  size_t start = compact.find_first_not_of('.');
  compact = start == std::string::npos ? std::string() : compact.substr(start);
  size_t dot = compact.rfind('.');
  std::string rawBase = compact.substr(0, dot);
  std::string rawExt = dot == std::string::npos ? std::string() : compact.substr(dot + 1);
  const auto clean = [](const std::string& raw, size_t limit) {
    std::string out;
    for (char c : raw) {
      if (out.size() == limit) break;
      if (c == '.') continue;  // inner dots of the base are dropped
      out += IsShortNameChar(c) ? AnsiUpperChar(c) : '_';
    }
    return out;
  };
  base = clean(rawBase, 8);
  ext = clean(rawExt, 3);
  // A name made of dots and blanks alone leaves nothing for the base; the underscore turns it into
  // an alias such as "_~1".
  if (base.empty()) base = "_";
}

}  // namespace

// Works in two passes so that real 8.3 names are all claimed before the first alias is made. With
// "LONGNA~1.TXT" on the host, "longname1.txt" finds that alias taken and becomes "LONGNA~2.TXT".
void AssignDosNames(std::vector<DosDirEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) { return a.hostName < b.hostName; });
  std::unordered_set<std::string> taken;  // upper-case DOS names given out so far
  std::vector<size_t> needAlias;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string ansi;
    entries[i].dosName.clear();
    // The insertion comes last in the condition, so a name that fails the earlier tests claims
    // nothing. Of "README" and "Readme" the first in byte order keeps its name, and the other
    // becomes "README~1".
    if (Utf8ToAnsi(entries[i].hostName, ansi) && IsValidShortName(ansi) &&
        taken.insert(AnsiUpper(ansi)).second) {
      entries[i].dosName = ansi;
    } else {
      needAlias.push_back(i);
    }
  }
  for (size_t i : needAlias) {
    std::string base, ext;
    AliasFields(entries[i].hostName, base, ext);
    for (unsigned n = 1;; ++n) {
      std::string tail = "~" + std::to_string(n);
      // The base gives way as the number grows: "LONGNAME" yields "LONGNA~9" and then "LONGN~10".
      // The cap of 7 keeps the subtraction from going below one, so at least one character of the
      // base remains.
      std::string name = base.substr(0, 8 - std::min<size_t>(tail.size(), 7)) + tail;
      if (!ext.empty()) name += "." + ext;
      if (taken.insert(name).second) {
        entries[i].dosName = name;
        break;
      }
    }
  }
}

bool ReadHostDirectory(const std::string& hostDir, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return false;
  // readdir returns null both at the end and on an error; only errno tells them apart, so it has
  // to be zero before the loop.
  errno = 0;
  while (dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    names.emplace_back(d->d_name);
  }
  // Saved before closedir, which may change errno. On an error the names read so far stay in the
  // list, so the caller must go by the return value.
  int err = errno;
  closedir(dir);
  if (err != 0) {
    errno = err;
    return false;
  }
  return true;
}

std::string StripTrailingDots(const std::string& component) {
  if (component == "." || component == "..") return component;
  // Text of dots and blanks alone, such as "...", becomes empty here; only the one-dot and two-dot
  // names are exempt.
  size_t end = component.find_last_not_of(". ");
  return end == std::string::npos ? std::string() : component.substr(0, end + 1);
}

bool IsAcceptableLongName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || std::strchr("\"*/:<>?\\|", c) != nullptr) return false;
  }
  return true;
}

void DosNameIndex::Clear() {
  hosts_.clear();
  byUpper_.clear();
  named_ = false;
  entries_.clear();
  byHost_.clear();
  byDosName_.clear();
}

// A name already present returns early and leaves the assigned DOS names valid. A name with no
// 1252 form gets no group in byUpper_, so a match without regard to case cannot reach it, but its
// alias can.
void DosNameIndex::Add(const std::string& hostName) {
  if (!hosts_.insert(hostName).second) return;
  std::string ansi;
  if (Utf8ToAnsi(hostName, ansi)) byUpper_[AnsiUpper(ansi)].insert(hostName);
  named_ = false;
}

void DosNameIndex::Remove(const std::string& hostName) {
  if (hosts_.erase(hostName) == 0) return;
  std::string ansi;
  if (Utf8ToAnsi(hostName, ansi)) {
    auto it = byUpper_.find(AnsiUpper(ansi));
    if (it != byUpper_.end()) {
      it->second.erase(hostName);
      // Empty groups must go, because Find and DosNameOf take the first element of a group without
      // testing for one.
      if (it->second.empty()) byUpper_.erase(it);
    }
  }
  named_ = false;
}

void DosNameIndex::AssignNames() {
  if (named_) return;
  entries_.clear();
  entries_.reserve(hosts_.size());
  for (const std::string& h : hosts_) entries_.push_back({h, {}});
  AssignDosNames(entries_);
  byHost_.clear();
  byDosName_.clear();
  // Positions are recorded only after AssignDosNames, because it sorts entries_. The sort also
  // makes the aliases independent of the hash order of hosts_.
  for (size_t i = 0; i < entries_.size(); ++i) {
    byHost_[entries_[i].hostName] = i;
    byDosName_[AnsiUpper(entries_[i].dosName)] = i;
  }
  named_ = true;
}

// The pointer returned leads into the index's own containers. Copy the name before Remove or
// Clear, and before anything that rebuilds entries_, where an alias match points.
const std::string* DosNameIndex::Find(const std::string& typed) {
  const std::string upper = AnsiUpper(typed);
  auto group = byUpper_.find(upper);
  if (IsValidShortName(typed)) {
    // Valid 8.3 host names of one upper-case form: the first in byte order has it as its DOS name.
    // (Case does not change validity, so the group holds valid names only.)
    if (group != byUpper_.end()) return &*group->second.begin();
    if (typed.find('~') != std::string::npos) {  // only aliases contain '~' beyond real 8.3 names
      AssignNames();
      auto it = byDosName_.find(upper);
      if (it != byDosName_.end()) return &entries_[it->second].hostName;
    }
  }
  // Exact spelling goes before the group: with "LONG NAME.TXT" and "Long Name.txt" both present,
  // typing the second finds the second, while "long name.txt" finds the first in byte order.
  auto exact = hosts_.find(AnsiToUtf8(typed));
  if (exact != hosts_.end()) return &*exact;
  if (group != byUpper_.end()) return &*group->second.begin();
  return nullptr;
}

std::string DosNameIndex::DosNameOf(const std::string& hostName) {
  std::string ansi;
  // Follows the rule of AssignDosNames for one entry: the first valid name of its group keeps its
  // spelling. This avoids naming the whole directory when no alias is needed.
  if (Utf8ToAnsi(hostName, ansi) && IsValidShortName(ansi)) {
    auto group = byUpper_.find(AnsiUpper(ansi));
    if (group != byUpper_.end() && *group->second.begin() == hostName) return ansi;
  }
  AssignNames();
  auto it = byHost_.find(hostName);
  return it == byHost_.end() ? std::string() : entries_[it->second].dosName;
}

const std::vector<DosDirEntry>& DosNameIndex::Entries() {
  AssignNames();
  return entries_;
}

namespace {

// The 11 FindFirst fields of a pattern or name: 8 name characters and 3 extension characters, blank-padded.
// "." and ".." are laid out literally.
std::string Fields(const std::string& text) {
  std::string out(11, ' ');
  if (text == "." || text == "..") {
    out.replace(0, text.size(), text);
    return out;
  }
  size_t dot = text.find('.');
  const auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t k = 0; k < part.size() && k < width; ++k) {
      if (part[k] == '*') {
        for (size_t j = k; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + k] = AnsiUpperChar(part[k]);
    }
  };
  fill(text.substr(0, dot), 0, 8);
  if (dot != std::string::npos) {
    std::string ext = text.substr(dot + 1);
    fill(ext.substr(0, ext.find('.')), 8, 3);
  }
  return out;
}

}  // namespace

// A pattern without a dot has a blank extension field, so "*" matches "README" but not
// "README.TXT", while "*.*" matches both.
bool MatchDosPattern(const std::string& pattern, const std::string& dosName) {
  std::string p = Fields(pattern);
  std::string n = Fields(dosName);
  for (size_t k = 0; k < 11; ++k) {
    if (p[k] != '?' && p[k] != n[k]) return false;
  }
  return true;
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

}  // namespace csk
