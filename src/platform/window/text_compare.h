// Comparing Windows-1252 texts without regard to letter case, as the platform's sorted lists do.
#pragma once

#include <string>

namespace csk {

// < 0, 0 or > 0; letters compare by their upper-case forms (a-z and the accented letters of 1252).
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace csk
