// Extraction with host paths against failures, and without them: a member that fails leaves nothing behind
// (a file whose write failed is deleted, a link whose CRC-32 is wrong is never made), and the program's
// extraction, which keeps to DOS paths, neither makes folders nor gives stored modes or links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "core_fixture.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

using HostExtraction = EngineTest;

constexpr uint16_t kMadeByUnix = 0x031E;

ZipMember UnixMember(const std::string& name, const std::string& data, uint32_t mode) {
  ZipMember m = Stored(name, data);
  m.versionMadeBy = kMadeByUnix;
  m.externalAttributes = mode << 16;
  return m;
}

// Runs ExtractSelected over the whole archive; the results AfterExtract saw, by output path.
std::map<std::string, uint16_t> ExtractAllWithResults(Engine& engine, const std::string& archive) {
  std::map<std::string, uint16_t> results;
  engine.SetAfterExtract([&](const CentralFields&, const std::string& path, uint16_t error) {
    results[path] = error;
    return true;
  });
  engine.OpenArchive(archive);
  ScopedEntryList list(engine);
  engine.ReadDirectory(list, SpecList{});
  engine.ExtractSelected(list);
  engine.CloseArchive();
  return results;
}

TEST_F(HostExtraction, AFailedMemberLeavesNoFileAndNoLink) {
  ZipArchive a;
  a.members = {UnixMember("sub/ro.bin", std::string(30000, 'r'), 0100444),
               UnixMember("sub/link", "ro.bin", 0120777), UnixMember("sub/ok.txt", "fine", 0100640)};
  a.members[1].crc = 0x12345678;  // the target's CRC-32 is wrong
  std::string archive = PutZip("X.ZIP", a);
  fs::create_directories(Host("out"));
  engine_.SetHostPaths(true);
  engine_.SetDestination(Host("out").string());
  ASSERT_EQ(engine_.LastEngineError(), 0);
  DosInjectFault(DosFaultOp::kWrite, 2, kDosWriteError);  // inside ro.bin's data
  std::map<std::string, uint16_t> results = ExtractAllWithResults(engine_, archive);
  DosClearFaults();
  const std::string out = Host("out").string() + "/sub/";
  EXPECT_EQ(results[out + "ro.bin"], kDosWriteError);
  EXPECT_EQ(results[out + "link"], kErrCrcMismatch);
  EXPECT_EQ(results[out + "ok.txt"], 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("out/sub/ro.bin"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("out/sub/link"))));
  struct stat st;
  ASSERT_EQ(lstat(Host("out/sub/ok.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(HostExtraction, TheProgramsExtractionKeepsDosPathsAndNoModesOrLinks) {
  ZipArchive a;
  a.members = {UnixMember("dir/", "", 040700), UnixMember("dir/TOOL", "run", 0100700),
               UnixMember("dir/LINK", "TOOL", 0120777)};
  std::string archive = PutZip("X.ZIP", a);
  fs::create_directories(Host("OUT"));
  engine_.SetDestination("T:\\OUT");
  std::map<std::string, uint16_t> results = ExtractAllWithResults(engine_, archive);
  EXPECT_EQ(results.size(), 2u);  // the directory entry is passed over
  EXPECT_EQ(results["T:\\OUT\\TOOL"], 0);
  EXPECT_EQ(results["T:\\OUT\\LINK"], 0);
  EXPECT_FALSE(fs::exists(Host("OUT/dir")));
  EXPECT_EQ(ReadText(Host("OUT/LINK")), "TOOL");  // a file holding the target text
  EXPECT_FALSE(fs::is_symlink(Host("OUT/LINK")));
  struct stat st;
  ASSERT_EQ(lstat(Host("OUT/TOOL").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0100, 0u);  // no execute bit from the stored mode
}

}  // namespace
}  // namespace csk::test
