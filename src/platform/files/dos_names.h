// The DOS view of host names: which host names are valid 8.3 names, the BASE~N.EXT aliases given to the
// others, FindFirst pattern matching on DOS names, and the lookup of a typed path component in a
// directory (by DOS name first, then by long name, both without regard to case).
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace csk {

// A character DOS allows in an 8.3 name (1252 byte): letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and the
// defined characters from 0x80 up (not the no-break space).
bool IsShortNameChar(char c);

// A valid 8.3 name: 1 to 8 name characters, optionally a dot and 1 to 3 more; any case.
bool IsValidShortName(const std::string& ansi);

// One host directory entry and the name DOS sees it under.
struct DosDirEntry {
  std::string hostName;  // UTF-8 (as the host stores it)
  std::string dosName;   // 1252
};

// Gives every entry its DOS name. Valid 8.3 names (as 1252) keep their own spelling and case, unless an
// earlier host name (in byte order) already has the same name in upper case; every other name gets an
// upper-case alias BASE~N.EXT, the first free N for its base, assigned in byte order of the host names.
// The entries are sorted by host name first.
void AssignDosNames(std::vector<DosDirEntry>& entries);

// Reads the names of a host directory (without "." and ".."); false with errno set on failure.
bool ReadHostDirectory(const std::string& hostDir, std::vector<std::string>& names);

// Removes the trailing dots and blanks DOS ignores in a typed name ("README." names README); "." and ".."
// stay as they are.
std::string StripTrailingDots(const std::string& component);

// A typed name may contain any character but controls and  " * / : < > ? \ |.
bool IsAcceptableLongName(const std::string& ansi);

// The names of one directory, indexed so that a typed component is found without naming every entry,
// and kept up to date one name at a time as entries come and go. DOS names are assigned (AssignDosNames)
// only when an alias is needed.
class DosNameIndex {
 public:
  void Clear();
  void Add(const std::string& hostName);
  void Remove(const std::string& hostName);
  size_t Size() const { return hosts_.size(); }

  // The host name a typed component (1252) names: the entry whose DOS name it is (case-insensitive), else
  // the entry whose host name is its UTF-8 form exactly, else the first in byte order whose long name
  // matches it without regard to case. nullptr when none does.
  const std::string* Find(const std::string& typed);

  // The DOS name of an entry; empty when there is no such entry.
  std::string DosNameOf(const std::string& hostName);

  // Every entry in host byte order with its DOS name.
  const std::vector<DosDirEntry>& Entries();

 private:
  void AssignNames();

  std::unordered_set<std::string> hosts_;
  // Upper-case 1252 form of every representable host name, with the host names that have it, in byte order.
  std::unordered_map<std::string, std::set<std::string>> byUpper_;
  bool named_ = false;
  std::vector<DosDirEntry> entries_;
  std::unordered_map<std::string, size_t> byHost_;     // host name -> index in entries_
  std::unordered_map<std::string, size_t> byDosName_;  // upper-case DOS name -> index in entries_
};

// FindFirst's rule: pattern and name are laid out as 8 + 3 fields; '*' fills the rest of its field with '?',
// '?' matches any character (also the padding), everything else compares in upper case.
bool MatchDosPattern(const std::string& pattern, const std::string& dosName);
bool HasWildcards(const std::string& text);

}  // namespace csk
