// Windows-1252 ("ANSI") texts and their conversion to and from UTF-8. Texts pass through the windowing
// layer as 1252 bytes; the toolkit speaks Unicode. Undefined 1252 codes map to the C1 controls of the
// same number, so that every byte survives a round trip.
#pragma once

#include <string>

#include "platform/files/ansi_text.h"  // AnsiToUtf8, shared with the file services

namespace csk {

// Characters without a 1252 code become '?'. Invalid UTF-8 bytes become '?' too.
std::string Utf8ToAnsi(const std::string& utf8);

// The Unicode code point of a 1252 byte, and the byte of a code point (-1 when there is none).
char32_t AnsiToCodePoint(unsigned char c);
int CodePointToAnsi(char32_t cp);

}  // namespace csk
