// The environment lookup of start-up (the work directory comes from "TMP="). The DOS master environment
// stands for the process environment here; the lookup keeps the DOS rule: the name is upper-cased and
// matched against the entries as they are stored, so an entry "tmp=..." is never found for "TMP=".
#pragma once

#include <string>

namespace csk {

constexpr size_t kEnvValueLimit = 255;

struct MasterEnvironment {
  bool found = false;
  char* const* entries = nullptr;  // "NAME=value" texts, ended by a null pointer
};
// The process environment.
MasterEnvironment GetMasterEnvironment();

// name is upper-cased (Windows ANSI) and gets a trailing '=' when it lacks one; the first entry that
// begins with it, character for character, gives the rest of that entry, cut to 255 characters. Empty
// when nothing matches, when the environment was not found or the name is empty.
std::string GetEnvValue(const MasterEnvironment& env, const std::string& name);

}  // namespace csk
