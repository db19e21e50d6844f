// How a harness stops on a failed check: it names the harness, the check and the values involved on stderr,
// then aborts. The fuzzer's crash report and a failing replay then say what went wrong, not only where.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace csk::fuzz {

// Prints "<file>:<line>: check failed: <check>" and a line of details made from format, then aborts.
[[noreturn]] __attribute__((format(printf, 4, 5))) inline void CheckFailed(const char* file, int line,
                                                                            const char* check,
                                                                            const char* format, ...) {
  const char* base = std::strrchr(file, '/');
  std::fprintf(stderr, "%s:%d: check failed: %s\n  ", base ? base + 1 : file, line, check);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

// The offset of the first byte where a and b (both n bytes) differ; n when they are equal.
inline size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace csk::fuzz

// CSK_FUZZ_CHECK(condition, format, ...): when condition is false, stops the harness with the condition
// and the details (a printf format and its values: the sizes, results and settings involved).
#define CSK_FUZZ_CHECK(condition, ...)                                            \
  do {                                                                            \
    if (!(condition)) ::csk::fuzz::CheckFailed(__FILE__, __LINE__, #condition, __VA_ARGS__); \
  } while (0)
