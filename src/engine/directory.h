// The in-memory central directory: one ZipEntry per member, in directory order, in an EntryList.
// Entries, their comment and extra blocks come from the engine's EngineMemory and are released with
// Engine::FreeEntryList (the reading and writing operations live on Engine, see engine.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/engine_memory.h"
#include "engine/zip_format.h"

namespace csk {

// One member. An entry and its whole stored name lie together (the name's bytes follow the entry) in a block
// of the engine's EntryPool, so that a directory of many members stays small.
struct ZipEntry {
  ZipEntry* next = nullptr;
  CentralFields central;       // as stored, so that it can be written back unchanged
  uint16_t nameSize = 0;       // bytes of the whole stored name (it may hold zero bytes)
  uint8_t selected = 1;        // extraction takes only selected entries
  uint8_t hasUnicodeName = 0;  // a Unicode path field's name (UTF-8) follows the stored one
  uint16_t poolBlock = 0;      // the EntryPool block holding the entry (its number, from 1)
  uint8_t* comment = nullptr;  // central fields' comment length bytes, or none
  uint8_t* extra = nullptr;    // central fields' extra length bytes, or none

  // After the entry: the stored name and a zero byte, separators as stored; then, with hasUnicodeName, the
  // Unicode name's length (2 bytes), the name and a zero byte.
  char* NameBytes() { return reinterpret_cast<char*>(this + 1); }
  const char* NameBytes() const { return reinterpret_cast<const char*>(this + 1); }
  std::string_view Name() const { return std::string_view(NameBytes(), nameSize); }
  // The name of a Unicode path field whose CRC matched the stored name; empty when there was none.
  std::string_view UnicodeName() const {
    if (!hasUnicodeName) return std::string_view();
    const char* at = NameBytes() + nameSize + 1;
    uint16_t n = static_cast<uint16_t>(static_cast<uint8_t>(at[0]) | (static_cast<uint8_t>(at[1]) << 8));
    return std::string_view(at + 2, n);
  }
};

// An EntryList's count: past 65,535 members the archive's counts are in its Zip64 end record.
constexpr uint32_t kMaxEntries = 0xFFFFFFFFu;

struct EntryList {
  ZipEntry* head = nullptr;
  ZipEntry* tail = nullptr;
  uint32_t count = 0;
};

// Memory for entries: blocks of kBlockSize bytes from EngineMemory, cut into entries one after the other, so
// that a large directory pays the allocator's overhead once per block rather than once per entry. A block
// is released when the last entry cut from it is, and the table of blocks when no block is left.
class EntryPool {
 public:
  static constexpr uint32_t kBlockSize = 65536;

  EntryPool() = default;
  EntryPool(const EntryPool&) = delete;
  EntryPool& operator=(const EntryPool&) = delete;

  // bytes (a multiple of alignof(ZipEntry)) for one entry, and the number of the block
  // that holds them; nullptr when the memory cannot be had.
  // A request larger than kBlockSize (an entry with a very long name) gets a block of its own.
  void* Take(EngineMemory& memory, size_t bytes, uint16_t& block);
  // One entry of the block is no longer used.
  void Give(EngineMemory& memory, uint16_t block);
  // Blocks that hold entries in use.
  uint32_t BlocksInUse() const { return blocksInUse_; }

 private:
  struct Block {
    uint8_t* bytes = nullptr;  // none: a free slot
    uint32_t size = 0;         // bytes in the block
    uint32_t used = 0;         // bytes handed out, from the start
    uint32_t live = 0;         // entries not yet given back
  };
  bool NewBlock(EngineMemory& memory, size_t size);

  Block* blocks_ = nullptr;  // the table, from EngineMemory
  uint32_t slots_ = 0;       // slots of the table in use (free ones among them)
  uint32_t capacity_ = 0;
  uint16_t current_ = 0;     // the block new entries are cut from; 0: none
  uint32_t blocksInUse_ = 0;
};

}  // namespace csk
