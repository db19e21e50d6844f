// Shared set-up of the writer tests: a temporary directory mapped as drive T: (and, on demand, a small drive
// S: with a capacity), source files written into it, archives written and read back through an Engine of
// the test's own, and snapshots of a directory to show that a failed rewrite left nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_internals.h"
#include "engine/engine_errors.h"
#include "platform/files/dos_files.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {

struct ReadMember {
  std::string name;
  CentralFields central;
  std::string comment;
  Bytes extra;
};

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(temp_.path() / "t");
    std::filesystem::create_directory(temp_.path() / "s");
    Map(0);
    SetOptionWord(kOptStripParent | kOptNameOnly);  // file names only, as csk stores them by default
  }
  void TearDown() override {
    engine_.CloseArchive();
    DosClearFaults();
    unsetenv("CSK_DRIVES");
    DosResetDrives();
  }

  void SetOptionWord(uint16_t word) {
    engine_.ClearOptions(0xFFFF);
    engine_.SetOptions(word);
  }

  // T: is unlimited; S: holds capacity bytes (0: unlimited).
  void Map(uint64_t capacity) {
    std::string map = "C=/;T=" + (temp_.path() / "t").string() + ";S=" + (temp_.path() / "s").string();
    if (capacity) map += ":" + std::to_string(capacity);
    setenv("CSK_DRIVES", map.c_str(), 1);
    DosResetDrives();
  }

  std::filesystem::path Host(const std::string& relative, char drive = 'T') const {
    return temp_.path() / (drive == 'S' ? "s" : "t") / relative;
  }
  // Writes a source file below T: (or S:) and returns its DOS path.
  std::string Source(const std::string& relative, const Bytes& data, char drive = 'T') {
    std::filesystem::path p = Host(relative, drive);
    std::filesystem::create_directories(p.parent_path());
    WriteFile(p, data);
    std::string dos = std::string(1, drive) + ":\\" + relative;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    return dos;
  }

  // Opens or creates the archive and adds the files (exact names), with the given method and level.
  uint16_t Zip(const std::string& archive, const std::vector<std::string>& files,
               MethodPreference preference = MethodPreference::kDeflate, int level = 5) {
    engine_.OpenArchive(archive);
    if (engine_.LastEngineError() == kDosFileNotFound) engine_.CreateArchive(archive);
    if (engine_.LastEngineError() != 0) return engine_.LastEngineError();
    engine_.SetMethodPreference(preference);
    engine_.SetDeflateLevel(level);
    ScopedSpecList specs(engine_);
    for (const std::string& f : files) EXPECT_TRUE(engine_.AddExactName(specs, f));
    engine_.ZipFiles(specs);
    uint16_t result = engine_.LastEngineError();
    engine_.CloseArchive();
    return result;
  }

  // The archive's members as our reader sees them (with comments and extra fields).
  std::vector<ReadMember> Members(const std::string& archive) {
    std::vector<ReadMember> out;
    Engine reader;
    reader.OpenArchive(archive);
    EXPECT_EQ(reader.LastEngineError(), 0) << archive;
    if (reader.LastEngineError() != 0 || reader.MemberCount() == 0) return out;
    reader.SetOptions(kOptKeepComments | kOptKeepExtras);
    ScopedEntryList list(reader);
    SpecList none;
    reader.ReadDirectory(list, none);
    EXPECT_EQ(reader.LastEngineError(), 0);
    for (const ZipEntry* e = list.head; e; e = e->next) {
      ReadMember m;
      m.name = std::string(e->Name());
      m.central = e->central;
      if (e->comment) m.comment.assign(reinterpret_cast<const char*>(e->comment), e->central.CommentLength());
      if (e->extra) m.extra.assign(e->extra, e->extra + e->central.ExtraLength());
      out.push_back(m);
    }
    list.Free();
    reader.CloseArchive();
    return out;
  }

  // Extracts every member into a fresh directory below T: and returns bare name -> bytes; every member
  // must extract without error (CRC-32 and size checked by the extractor).
  std::map<std::string, Bytes> Extract(const std::string& archive) {
    std::map<std::string, Bytes> out;
    std::filesystem::path dir = Host("OUT" + std::to_string(++extractRuns_));
    std::filesystem::create_directory(dir);
    Engine reader;
    reader.OpenArchive(archive);
    EXPECT_EQ(reader.LastEngineError(), 0);
    if (reader.LastEngineError() != 0) return out;
    reader.SetDestination("T:\\OUT" + std::to_string(extractRuns_));
    reader.SetAfterExtract([&](const CentralFields&, const std::string& path, uint16_t error) {
      EXPECT_EQ(error, 0) << path;
      return true;
    });
    SpecList none;
    reader.ExtractMatching(none);
    EXPECT_EQ(reader.LastEngineError(), 0);
    reader.CloseArchive();
    for (auto& e : std::filesystem::directory_iterator(dir)) out[e.path().filename().string()] = ReadFile(e.path());
    return out;
  }

  // Every file below a host directory with its bytes.
  static std::map<std::string, Bytes> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) out[std::filesystem::relative(e.path(), dir).string()] = ReadFile(e.path());
    }
    return out;
  }

  TempDir temp_;
  Engine engine_;
  int extractRuns_ = 0;
};

inline ZipMember Stored(const std::string& name, const std::string& data) {
  ZipMember m;
  m.name = name;
  m.data = ToBytes(data);
  return m;
}

inline Bytes TextBytes(size_t n, unsigned seed = 1) {
  static const char* words[] = {"archive ", "member ", "deflate ", "the ", "of ", "window ", "\n", "block "};
  Bytes out;
  unsigned x = seed;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    const char* w = words[(x >> 16) & 7];
    for (const char* p = w; *p && out.size() < n; ++p) out.push_back(static_cast<uint8_t>(*p));
  }
  return out;
}

inline Bytes RandomBytes(size_t n, unsigned seed = 7) {
  Bytes out(n);
  unsigned x = seed;
  for (auto& b : out) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

}  // namespace csk::test
