// File helpers over the DOS file services: an existence test and a copy that keeps stamp and attributes.
// The environment lookup of start-up is declared in util/environment.h.
#pragma once

#include <cstdint>
#include <string>

#include "util/environment.h"

namespace csk {

bool FileExists(const std::string& path);

// A name in the directory dir that nothing has: prefix, then a number that fills the name to eight
// characters, then ".$$$"; empty when every number is taken.
std::string FreeWorkName(const std::string& dir, const std::string& prefix);

// Result codes of CopyFile.
constexpr int kCopyOk = 0;
constexpr int kCopySourceFailed = 1;       // attributes unreadable or cannot be opened; nothing changed
constexpr int kCopyCreateFailed = 2;       // destination cannot be created; nothing changed
constexpr int kCopyReadFailed = 3;         // destination deleted
constexpr int kCopyWriteFailed = 4;        // destination deleted
constexpr int kCopyGetStampFailed = 5;     // destination deleted
constexpr int kCopySetStampFailed = 6;     // destination deleted
constexpr int kCopyCloseFailed = 7;        // destination left, attributes copied
constexpr int kCopyDiskFull = 8;           // destination deleted
int CopyFile(const std::string& source, const std::string& destination, uint8_t* buffer, uint32_t size);

}  // namespace csk
