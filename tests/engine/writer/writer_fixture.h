// Shared set-up of the writer tests: temporary folders mapped as drives T: and S: (S: with a capacity on
// demand), source files written into them, archives written, maintained and read back through an Engine of
// the test's own, and snapshots of a folder to show that a failed rewrite left nothing behind.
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
#include "support/drive_map.h"
#include "support/host_files.h"
#include "support/sample_data.h"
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
    SetOptionWord(kOptStripParent | kOptNameOnly);  // file names only, as csk stores them by default
    engine_.SetCompressionWorkers(TestWorkers());
  }

  // The compression workers of the tests' engines: CSK_TEST_WORKERS, so that the whole suite runs again with
  // workers (ctest does, under the prefix "workers8."); 1 without it.
  static int TestWorkers() {
    const char* text = std::getenv("CSK_TEST_WORKERS");
    return text ? std::atoi(text) : 1;
  }
  void TearDown() override { engine_.CloseArchive(); }

  void SetOptionWord(uint16_t word) {
    engine_.ClearOptions(0xFFFF);
    engine_.SetOptions(word);
  }

  // T: is unlimited; S: holds capacity bytes (0: unlimited).
  void Map(uint64_t capacity) { drives_.SetCapacity('S', capacity); }

  std::filesystem::path Host(const std::string& relative, char drive = 'T') const {
    return drives_.Host(drive, relative);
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

  // Opens the archive and deletes the members that match spec; the result of the first step that failed.
  uint16_t DeleteFrom(const std::string& archive, const std::string& spec) {
    return Maintain(archive, spec, [](Engine& e, const SpecList& specs) { e.DeleteMembers(specs); });
  }
  // Opens the archive and rewrites the comments of the members that match spec (the MemberComment
  // call-back gives them); the result of the first step that failed.
  uint16_t RewriteCommentsIn(const std::string& archive, const std::string& spec) {
    return Maintain(archive, spec, [](Engine& e, const SpecList& specs) { e.RewriteComments(specs); });
  }

  // Every file below a host directory with its bytes.
  static std::map<std::string, Bytes> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) out[std::filesystem::relative(e.path(), dir).string()] = ReadFile(e.path());
    }
    return out;
  }

  TempDrives drives_{{{'T'}, {'S'}}, true};
  Engine engine_;
  int extractRuns_ = 0;

 private:
  uint16_t Maintain(const std::string& archive, const std::string& spec,
                    void (*step)(Engine&, const SpecList&)) {
    engine_.OpenArchive(archive);
    if (engine_.LastEngineError() != 0) return engine_.LastEngineError();
    ScopedSpecList specs(engine_);
    EXPECT_TRUE(engine_.AddSpec(specs, spec)) << spec;
    step(engine_, specs);
    specs.Free();
    uint16_t result = engine_.LastEngineError();
    engine_.CloseArchive();
    return result;
  }
};

}  // namespace csk::test
