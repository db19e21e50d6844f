// The two ways a call-back can fail by throwing, for the tests that an exception never leaves the engine:
// out of memory while it builds a text (std::bad_alloc), or anything else (std::runtime_error). Every test
// that installs a throwing call-back runs it both ways.
#pragma once

#include <new>
#include <stdexcept>

namespace csk::test {

inline constexpr int kThrowKinds[] = {0, 1};

// Throws std::bad_alloc for kind 0, std::runtime_error for any other kind.
[[noreturn]] inline void ThrowFromCallback(int kind) {
  if (kind == 0) throw std::bad_alloc();
  throw std::runtime_error("call-back failed");
}

inline const char* ThrowKindName(int kind) { return kind == 0 ? "bad_alloc" : "other exception"; }

}  // namespace csk::test
