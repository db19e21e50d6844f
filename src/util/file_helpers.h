// File helpers over the DOS file services: existence test, a copy that keeps stamp and attributes, and
// the environment lookup of start-up.
#pragma once

#include <cstdint>
#include <string>

namespace csk {

bool FileExists(const std::string& path);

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

// The master environment stands for the process environment here.
struct MasterEnvironment {
  bool found = false;
};
MasterEnvironment GetMasterEnvironment();
// name ends in '='; it is upper-cased (Windows ANSI) and matched against entries as stored. At most 255
// characters are returned; empty when absent.
std::string GetEnvValue(const MasterEnvironment& env, const std::string& name);

}  // namespace csk
