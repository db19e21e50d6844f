// Small text operations on Windows-1252 texts, and the settings file's number reader.
// Indexes count from 0; operations that take an index past the end of the text leave it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace csk {

// count characters of src from start, fewer when src ends first; empty when start is past the end.
std::string SubText(const std::string& src, size_t start, size_t count);
int CharIndex(const std::string& text, char c);                  // -1 when absent
int TextIndex(const std::string& sub, const std::string& text);  // -1 when absent or sub empty
void InsertChar(std::string& text, char c, size_t index);        // nothing when index is past the end
void DeleteChars(std::string& text, size_t index, size_t count); // to the end when fewer remain
void PadRight(std::string& text, char c, size_t width);          // append c up to width characters
void PadLeft(std::string& text, char c, size_t width);           // prepend c up to width characters
void TrimRight(std::string& text);                               // removes trailing codes 0 to 32
char UpperChar(char c);                                          // Windows ANSI upper case
std::string UpperCase(const std::string& text);                  // a to z only
std::string AnsiUpperCase(const std::string& text);              // UpperChar over every character
void FillRight(std::string& text, char c, size_t width);         // PadRight, for 8.3 name fields
int FindBytes(const uint8_t* buffer, size_t n, const uint8_t* pattern, size_t m);  // -1 when absent

// Reads a signed 16-bit number of the settings file: decimal, or hexadecimal after "0x" (lower-case x)
// or "$". Leading blanks and one sign are allowed; trailing codes 0 to 32 are ignored. Texts longer than
// 255 characters fail with value -1; otherwise a failure gives the index, in the text as passed, of the
// first character that cannot be read (the text's length when it ends too early). A number outside the
// 16-bit range fails at the digit that takes it out; hexadecimal accepts the bit patterns 0 to 0xFFFF
// (0xFFFF reads as -1).
struct NumberResult {
  bool ok = false;
  int value = 0;  // the number, or the index of the first character that cannot be read
};
NumberResult TextToNumber(const std::string& text);

}  // namespace csk
