// Sentences for the engine's and the file services' result numbers, so that csk never shows a bare number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace csk::cli {

// A full sentence describing the result (for 0: "No error.").
std::string ResultMessage(uint16_t result);

// Archive texts (names, comments) as they may be shown on a terminal: every control character becomes '?'
// (C0, DEL, the C1 bytes 128 to 159 and the UTF-8 forms of U+0080 to U+009F), so that an archive cannot
// send escape sequences. multiline keeps line feeds and tabs, and shows CR LF as a line end (a lone CR
// becomes '?' like every other control character).
std::string Printable(std::string_view text, bool multiline = false);

}  // namespace csk::cli
