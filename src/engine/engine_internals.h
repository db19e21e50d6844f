// The engine tests' view of an Engine's working state: the few internal steps and fields that a test of the
// directory reader, the extractor or the writer must see or arrange and that no program operation needs (the
// open archive file and its remembered end record, the writer's settings after an open, stored names, the
// entry pool). Only the engine's own tests include this; the program and csk use engine.h alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace csk {

class EngineInternals {
 public:
  // The current archive's file: its read position after an operation, or a file put in its place.
  static DosFile& ArchiveFile(Engine& engine) { return engine.archive; }
  static bool ArchiveReadOnly(const Engine& engine) { return engine.archiveReadOnly; }
  static int64_t EndRecordPos(const Engine& engine) { return engine.endRecordPos; }
  static uint16_t FindEndRecord(Engine& engine) { return engine.FindEndRecord(); }
  static const std::string& DestinationDir(const Engine& engine) { return engine.destinationDir; }

  // What OpenArchive and CreateArchive set for the writer.
  struct WriterSettings {
    MethodPreference methodPreference;
    uint8_t deflateLevel;
    uint16_t implodeLazy;
    uint16_t implodeChain;
    bool archiveIsNew;
  };
  static WriterSettings Writer(const Engine& engine) {
    return {engine.methodPreference, engine.deflateLevel, engine.implodeLazy, engine.implodeChain,
            engine.archiveIsNew};
  }
  static std::string StoredName(const Engine& engine, const std::string& fullPath) {
    return engine.StoredName(fullPath);
  }

  // Entries one by one, as the writer and maintenance add and remove them, and the pool they come from.
  static bool AppendEntry(Engine& engine, EntryList& list, const CentralFields& central, std::string_view name) {
    return engine.AppendEntry(list, central, name, nullptr, nullptr);
  }
  static void ReleaseEntry(Engine& engine, ZipEntry* entry) { engine.ReleaseEntry(entry); }
  static uint32_t EntryBlocksInUse(const Engine& engine) { return engine.entryPool.BlocksInUse(); }
};

}  // namespace csk
