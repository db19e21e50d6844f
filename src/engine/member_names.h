// The character sets of member names: a name whose general-purpose flag bit 11 is set is UTF-8, so is the
// name of a Unicode path extra field (0x7075) whose CRC-32 matches the header's name; every other name is
// code page 437, as DOS-era writers stored it. Here names become UTF-8 (for the host and for printing) and
// the writer's 1252 names become header names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace csk {

struct ZipEntry;

constexpr uint16_t kUnicodePathExtra = 0x7075;  // extra field: version 1, CRC-32 of the header's name, UTF-8

// Code page 437 bytes as UTF-8 (bytes below 0x80 are ASCII and stay as they are).
std::string Cp437ToUtf8(std::string_view text);
// UTF-8 as it is, with every byte of a broken sequence replaced by U+FFFD.
std::string CleanUtf8(std::string_view text);
// The UTF-8 name of a Unicode path extra field in an extra block whose CRC-32 matches name; false when the
// block holds none (or the CRC is another name's, as after a program renamed the member without mending it).
bool FindUnicodePath(const uint8_t* extra, uint16_t extraLength, std::string_view name, std::string& utf8);

// A name in the program's 1252 texts from its header's flags, stored bytes and Unicode path name (empty:
// none); characters 1252 cannot hold become '_'. Plain ASCII names come back as they are.
std::string AnsiName(uint16_t flags, std::string_view stored, std::string_view unicodeName);
// The member's name as UTF-8: the Unicode path field's, else the stored name read by flag bit 11.
std::string MemberNameUtf8(const ZipEntry& entry);
// The same in the program's 1252 texts: characters 1252 cannot hold become '_'.
std::string MemberNameAnsi(const ZipEntry& entry);
// A 1252 name as it goes into a header: plain ASCII byte for byte (utf8 false); anything else as UTF-8, for
// which the header's flag bit 11 is set (utf8 true).
std::string HeaderNameFromAnsi(const std::string& ansi, bool& utf8);

}  // namespace csk
