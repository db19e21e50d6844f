// The in-memory central directory: one ZipEntry per member, in directory order, in an EntryList.
// Entries, their comment and extra blocks come from the engine's EngineMemory and are released with
// Engine::FreeEntryList (the reading and writing operations live on Engine, see engine.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/zip_format.h"

namespace csk {

// One member. An entry and its name are one engine block (the name's bytes follow the entry), so that a
// directory of 65535 members stays small.
struct ZipEntry {
  ZipEntry* next = nullptr;
  CentralFields central;       // as stored, so that it can be written back unchanged
  uint8_t nameSize = 0;        // characters in name: the stored name cut to 79 (it may hold zero bytes)
  uint8_t selected = 1;        // extraction takes only selected entries
  uint8_t* comment = nullptr;  // central fields' comment length bytes, or none
  uint8_t* extra = nullptr;    // central fields' extra length bytes, or none
  char* name = nullptr;        // nameSize characters and a zero byte, separators as stored

  std::string_view Name() const { return std::string_view(name, nameSize); }
};

constexpr uint16_t kMaxEntries = 0xFFFF;  // an EntryList's count is 16 bits

struct EntryList {
  ZipEntry* head = nullptr;
  ZipEntry* tail = nullptr;
  uint16_t count = 0;
};

}  // namespace csk
