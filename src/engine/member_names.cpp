// Member names between their stored bytes and UTF-8: the code page 437 table, the Unicode path extra field
// and the writer's header names.
#include "engine/member_names.h"

#include "engine/crc32.h"
#include "engine/directory.h"
#include "engine/zip_format.h"
#include "platform/files/ansi_text.h"

namespace csk {

namespace {

// Code points of the bytes 0x80 to 0xFF of code page 437.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes one to three bytes and has no four-byte form, so cp must stay below 0x10000; the 16-bit
// entries of kCp437High do. For example 0x2592 becomes E2 96 92.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    // Without the cast a signed char of 0x80 or more would be negative and pass as ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string out;
  // Only an estimate: the accented letters take two bytes, the box-drawing characters three, and
  // the string grows if needed.
  out.reserve(text.size() * 2);
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    AppendUtf8(out, u < 0x80 ? u : kCp437High[u - 0x80]);
  }
  return out;
}

std::string CleanUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char u = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one, which is a
    // stray continuation byte or 0xF8 and above.
    size_t length = u < 0x80 ? 1 : (u & 0xE0) == 0xC0 ? 2 : (u & 0xF0) == 0xE0 ? 3 : (u & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t cp = length == 1 ? u : length == 2 ? (u & 0x1Fu) : length == 3 ? (u & 0x0Fu) : (u & 0x07u);
    // The length test must come before the loop below, which reads text[i + k] without a check of
    // its own.
    bool ok = length != 0 && i + length <= text.size();
    for (size_t k = 1; ok && k < length; ++k) {
      unsigned char v = static_cast<unsigned char>(text[i + k]);
      ok = (v & 0xC0) == 0x80;
      cp = (cp << 6) | (v & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are broken sequences too.
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Example: C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach, so it is refused.
    if (ok && (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
    if (!ok) {
      out += "\xEF\xBF\xBD";
      // Only the lead byte is dropped, so that a valid character right behind it survives: E2 82
      // 41 gives two replacement characters and then "A".
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

// Walks the extra field's records, each a 2-byte id, a 2-byte size and the data. utf8 is written
// only when the result is true.
bool FindUnicodePath(const uint8_t* extra, uint16_t extraLength, std::string_view name, std::string& utf8) {
  if (!extra) return false;
  uint32_t at = 0;
  while (at + 4 <= extraLength) {
    uint16_t id = Get16(extra + at);
    uint16_t size = Get16(extra + at + 2);
    if (at + 4 + size > extraLength) return false;
    // The data holds a version byte, a 4-byte CRC and the name. At least 5 bytes keep the CRC read
    // inside the record and size - 5 from wrapping; exactly 5 yields an empty name. Records of
    // another version are passed over.
    if (id == kUnicodePathExtra && size >= 5 && extra[at + 4] == 1) {
      uint32_t nameCrc = ~UpdateCrc(kCrcPreset, reinterpret_cast<const uint8_t*>(name.data()),
                                    static_cast<uint32_t>(name.size()));
      // The CRC ties the record to the stored name. A mismatch means it describes a different
      // name, and the search ends without trying later records.
      if (Get32(extra + at + 5) != nameCrc) return false;
      utf8 = CleanUtf8(std::string_view(reinterpret_cast<const char*>(extra + at + 9), size - 5u));
      return true;
    }
    at += 4u + size;
  }
  return false;
}

// A non-empty Unicode name wins over the stored bytes, whose encoding is then chosen by the flag.
std::string MemberNameUtf8(const ZipEntry& entry) {
  std::string_view unicode = entry.UnicodeName();
  if (!unicode.empty()) return std::string(unicode);
  if (entry.central.Flags() & kFlagUtf8Name) return CleanUtf8(entry.Name());
  return Cp437ToUtf8(entry.Name());
}

std::string AnsiName(uint16_t flags, std::string_view stored, std::string_view unicodeName) {
  // The shortcut needs an empty unicodeName, because an ASCII stored name may stand beside a
  // different Unicode one.
  if (unicodeName.empty() && IsAscii(stored)) return std::string(stored);
  std::string utf8 = !unicodeName.empty()           ? std::string(unicodeName)
                     : (flags & kFlagUtf8Name) != 0 ? CleanUtf8(stored)
                                                    : Cp437ToUtf8(stored);
  return Utf8ToAnsiLossy(utf8, '_');
}

std::string MemberNameAnsi(const ZipEntry& entry) {
  return AnsiName(entry.central.Flags(), entry.Name(), entry.UnicodeName());
}

// utf8 is set on both paths and tells how the returned bytes are encoded; pure ASCII comes back
// unchanged with utf8 false.
std::string HeaderNameFromAnsi(const std::string& ansi, bool& utf8) {
  utf8 = !IsAscii(ansi);
  return utf8 ? AnsiToUtf8(ansi) : ansi;
}

}  // namespace csk
