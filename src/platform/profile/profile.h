// Profile (INI) files read and written through the DOS file services, with the classic platform's rules:
// sections and keys found without regard to case, blanks around values removed, lines starting with ';'
// ignored, values cut to the caller's buffer size less one, and the default when anything is missing.
#pragma once

#include <cstddef>
#include <string>

namespace csk {

// The value of key in section of the file named by a DOS path, cut to size - 1 characters; the default
// (without its trailing blanks, cut the same way) when the file, the section or the key is missing. Only
// the first section of a name is searched, and in it the first line of the key.
std::string GetProfileString(const std::string& dosFile, const std::string& section, const std::string& key,
                             const std::string& defaultValue, size_t size);

// The leading decimal number of the value (an optional sign, then digits: "102abc" gives 102, "abc" 0);
// the default when the key is missing.
int GetProfileInt(const std::string& dosFile, const std::string& section, const std::string& key,
                  int defaultValue);

// Sets key in section to value, keeping every other line of the file as it was; adds the key at the end of
// its section, or the section at the end of the file, or creates the file. The new text is written to a
// work file beside it first, so that a failed write leaves the old file. False when the file cannot be
// written, or when a name or the value would break the file's lines (line breaks, '=' in a key, ']' in a
// section name, empty names).
bool WriteProfileString(const std::string& dosFile, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace csk
