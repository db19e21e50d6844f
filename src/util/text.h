// Small text operations on Windows-1252 texts, and the settings file's number reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace csk {

std::string SubText(const std::string& src, size_t start, size_t count);
int CharIndex(const std::string& text, char c);                  // -1 when absent
int TextIndex(const std::string& sub, const std::string& text);  // -1 when absent or sub empty
void InsertChar(std::string& text, char c, size_t index);        // nothing when index is past the end
void DeleteChars(std::string& text, size_t index, size_t count);
void PadRight(std::string& text, char c, size_t width);
void PadLeft(std::string& text, char c, size_t width);
void TrimRight(std::string& text);                               // removes trailing codes 0 to 32
char UpperChar(char c);                                          // Windows ANSI upper case
std::string UpperCase(const std::string& text);                  // a to z only
std::string AnsiUpperCase(const std::string& text);              // UpperChar over every character
void FillRight(std::string& text, char c, size_t width);
int FindBytes(const uint8_t* buffer, size_t n, const uint8_t* pattern, size_t m);  // -1 when absent

struct NumberResult {
  bool ok = false;
  int value = 0;  // the number, or the index of the first character that cannot be read
};
NumberResult TextToNumber(const std::string& text);

}  // namespace csk
