// The DOS view of host names: which host names are valid 8.3 names, the BASE~N.EXT aliases given to the
// others, FindFirst pattern matching on DOS names, and the lookup of a typed path component in a
// directory (by DOS name first, then by long name, both without regard to case).
#pragma once

#include <string>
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

// Reads a host directory (without "." and "..") and names its entries; false with errno set on failure.
bool ListDosDirectory(const std::string& hostDir, std::vector<DosDirEntry>& entries);

// Removes the trailing dots and blanks DOS ignores in a typed name ("README." names README); "." and ".."
// stay as they are.
std::string StripTrailingDots(const std::string& component);

// A typed name may contain any character but controls and  " * / : < > ? \ |.
bool IsAcceptableLongName(const std::string& ansi);

// Index of the entry a typed component (1252) names: the entry whose DOS name it is (case-insensitive),
// else the entry whose host name is its UTF-8 form exactly, else one whose long name matches it without
// regard to case. -1 when none does.
int FindDosComponent(const std::vector<DosDirEntry>& entries, const std::string& component);

// FindFirst's rule: pattern and name are laid out as 8 + 3 fields; '*' fills the rest of its field with '?',
// '?' matches any character (also the padding), everything else compares in upper case.
bool MatchDosPattern(const std::string& pattern, const std::string& dosName);
bool HasWildcards(const std::string& text);

}  // namespace csk
