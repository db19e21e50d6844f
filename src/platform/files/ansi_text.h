// Windows-1252 ("ANSI") texts and the host's UTF-8 names.
// The program's texts are 1252 bytes; host file names are UTF-8. The five bytes that 1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code points of the same value, so every 1252 text has a
// UTF-8 form and converting back gives the same bytes.
#pragma once

#include <string>

namespace csk {

// Every 1252 text converts; the result is valid UTF-8.
std::string AnsiToUtf8(const std::string& ansi);

// False when the text is not valid UTF-8 or holds a character that 1252 cannot represent; ansi is then
// left empty.
bool Utf8ToAnsi(const std::string& utf8, std::string& ansi);

// As Utf8ToAnsi, but every character that cannot be converted (and every byte of a broken sequence)
// becomes the replacement byte.
std::string Utf8ToAnsiLossy(const std::string& utf8, char replacement);

// Windows ANSI upper case of one 1252 character (a-z, the accented letters, and the few pairs in 0x80-0x9F).
char AnsiUpperChar(char c);
std::string AnsiUpper(const std::string& text);

}  // namespace csk
