// Sentences for the engine's and the file services' result numbers, so that csk never shows a bare number.
#pragma once

#include <cstdint>
#include <string>

namespace csk::cli {

// A full sentence describing the result (for 0: "No error.").
std::string ResultMessage(uint16_t result);

}  // namespace csk::cli
