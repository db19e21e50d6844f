// Drive maps for tests (see the header).
#include "support/drive_map.h"

#include <cctype>
#include <cstdlib>

#include "platform/files/dos_files.h"

namespace csk::test {

namespace {

// Temporary folders stand in for DOS drives: the map goes as text into CSK_DRIVES, and the file
// services are reset after each change of it. ScopedEnv keeps the value found at construction for
// Restore. TempDrives makes its folders, sets the variable and then resets; its destructor
// restores the variable and resets before the folders go.
std::optional<std::string> Current(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

void Put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

void ResetServices() {
  DosClearFaults();
  DosResetDrives();
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), old_(Current(name_)) {
  Put(name_, value);
}

ScopedEnv::~ScopedEnv() { Restore(); }

void ScopedEnv::Set(const std::optional<std::string>& value) {
  // A Set after Restore arms the destructor again; old_ is still the value from construction.
  restored_ = false;
  Put(name_, value);
}

void ScopedEnv::Restore() {
  if (restored_) return;
  Put(name_, old_);
  restored_ = true;
}

TempDrives::TempDrives(std::vector<MappedDrive> drives, bool hostRootOnC)
    : drives_(std::move(drives)), hostRootOnC_(hostRootOnC), env_("CSK_DRIVES", std::nullopt) {
  for (const MappedDrive& d : drives_) std::filesystem::create_directory(Host(d.letter));
  env_.Set(MapText());
  ResetServices();
}

TempDrives::~TempDrives() {
  // Restored before the reset, so that the services are not left on a map of folders about to be
  // removed.
  env_.Restore();
  ResetServices();
}

std::filesystem::path TempDrives::Host(char letter, const std::string& relative) const {
  std::filesystem::path folder = temp_.path() / std::string(1, static_cast<char>(std::tolower(letter)));
  return relative.empty() ? folder : folder / relative;
}

std::string TempDrives::MapText() const {
  // Drives C without a capacity and A with 1000 give "C=<temp>/c;A=<temp>/a:1000".
  std::string map = hostRootOnC_ ? "C=/" : "";
  for (const MappedDrive& d : drives_) {
    if (!map.empty()) map += ";";
    map += std::string(1, d.letter) + "=" + Host(d.letter).string();
    if (d.capacity != 0) map += ":" + std::to_string(d.capacity);
  }
  return map;
}

void TempDrives::SetCapacity(char letter, uint64_t capacity) {
  for (MappedDrive& d : drives_) {
    // Letters are compared as given, though Host lower-cases them; an unmapped letter changes no
    // capacity.
    if (d.letter == letter) d.capacity = capacity;
  }
  Map(MapText());
}

void TempDrives::Map(const std::optional<std::string>& map) {
  env_.Set(map);
  ResetServices();
}

}  // namespace csk::test
