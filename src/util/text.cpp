// Text operations on Windows-1252 texts and the settings file's number reader. The operations mirror the
// fixed-buffer routines the dialogs and lists were written against, so their edge rules (indexes past the
// end, empty patterns) are kept exactly; std::string takes care of the storage.
#include "util/text.h"

#include <cstring>

namespace csk {
namespace {

constexpr size_t kMaxNumberText = 255;

bool IsHexDigit(char c, int& digit) {
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else {
    return false;
  }
  return true;
}

// Parses text in which the hexadecimal marker is '$'. On failure returns false with failAt set to the
// index of the first character that cannot be read.
bool ParseNumber(const std::string& text, int& value, size_t& failAt) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  // Largest magnitude the 16-bit result can take in this form.
  const long limit = hex ? (negative ? 0x8000L : 0xFFFFL) : (negative ? 32768L : 32767L);
  const int base = hex ? 16 : 10;
  long magnitude = 0;
  size_t first = i;
  for (; i < text.size(); ++i) {
    int digit = 0;
    if (!IsHexDigit(text[i], digit) || digit >= base) break;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) {
      failAt = i;
      return false;
    }
  }
  if (i == first || i != text.size()) {
    failAt = i;
    return false;
  }
  long result = negative ? -magnitude : magnitude;
  if (result > 32767) result -= 0x10000;  // a hexadecimal bit pattern with the sign bit set
  value = static_cast<int>(result);
  return true;
}

}  // namespace

std::string SubText(const std::string& src, size_t start, size_t count) {
  if (start >= src.size()) return {};
  return src.substr(start, count);
}

int CharIndex(const std::string& text, char c) {
  size_t at = text.find(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int TextIndex(const std::string& sub, const std::string& text) {
  if (sub.empty()) return -1;
  size_t at = text.find(sub);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

void InsertChar(std::string& text, char c, size_t index) {
  if (index > text.size()) return;
  text.insert(text.begin() + static_cast<std::ptrdiff_t>(index), c);
}

void DeleteChars(std::string& text, size_t index, size_t count) {
  if (index >= text.size()) return;
  text.erase(index, count);
}

void PadRight(std::string& text, char c, size_t width) {
  if (text.size() < width) text.append(width - text.size(), c);
}

void PadLeft(std::string& text, char c, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), c);
}

void TrimRight(std::string& text) {
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  text.resize(end);
}

char UpperChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 0x20);
  // Windows-1252 letters with accents: a grave (E0) to thorn (FE) map 20 down, except the division sign
  // (F7); the sharp s (DF) and the micro sign (B5) have no upper-case form in the code page.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 0x20);
  switch (u) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: return c;
  }
}

std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return out;
}

std::string AnsiUpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = UpperChar(c);
  return out;
}

void FillRight(std::string& text, char c, size_t width) { PadRight(text, c, width); }

int FindBytes(const uint8_t* buffer, size_t n, const uint8_t* pattern, size_t m) {
  if (m == 0 || m > n || buffer == nullptr || pattern == nullptr) return -1;
  for (size_t i = 0; i + m <= n; ++i) {
    if (buffer[i] == pattern[0] && std::memcmp(buffer + i, pattern, m) == 0) return static_cast<int>(i);
  }
  return -1;
}

NumberResult TextToNumber(const std::string& text) {
  if (text.size() > kMaxNumberText) return {false, -1};
  std::string work = text;
  TrimRight(work);
  size_t marker = work.find("0x");
  if (marker != std::string::npos) work = work.substr(0, marker) + '$' + work.substr(marker + 2);
  int value = 0;
  size_t failAt = 0;
  if (ParseNumber(work, value, failAt)) return {true, value};
  // Report the index in the caller's text: the marker stands for two characters there.
  if (marker != std::string::npos && failAt >= marker) ++failAt;
  return {false, static_cast<int>(failAt)};
}

}  // namespace csk
