// Environment lookup over the process environment with the DOS matching rule.
#include "util/environment.h"

#include <cstring>

#include "util/text.h"

// The entries pointer borrows the live environ array without copying it, so a MasterEnvironment is
// only good while that array stays unchanged.
extern char** environ;

namespace csk {

MasterEnvironment GetMasterEnvironment() {
  MasterEnvironment env;
  env.entries = environ;
  env.found = environ != nullptr;
  return env;
}

std::string GetEnvValue(const MasterEnvironment& env, const std::string& name) {
  if (!env.found || env.entries == nullptr || name.empty()) return {};
  std::string key = AnsiUpperCase(name);
  // With '=' in the key, "TMP" becomes "TMP=" and cannot match "TMPDIR=...".
  if (key.back() != '=') key += '=';
  for (char* const* entry = env.entries; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, key.c_str(), key.size()) == 0) {
      return std::string(*entry + key.size()).substr(0, kEnvValueLimit);
    }
  }
  return {};
}

}  // namespace csk
