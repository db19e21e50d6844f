// Reading a directory a part at a time (ReadDirectoryInParts): the parts together are what ReadDirectory
// reads, each part is released before the next, a stop ends the reading, and a directory at fault or out of
// offset order is read whole with ReadDirectory's result; every failed allocation is 8.
#include <gtest/gtest.h>

#include <algorithm>

#include "core_fixture.h"
#include "engine/engine_errors.h"

namespace csk::test {
namespace {

class DirectoryParts : public EngineTest {
 protected:
  // 2500 stored members M0000 to M2499 of one byte each, as the bytes of an archive.
  static Bytes Archive() {
    ZipArchive a;
    for (int i = 0; i < 2500; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "M%04d", i);
      a.members.push_back(Stored(name, "x"));
    }
    return BuildZip(a);
  }

  struct Seen {
    std::vector<uint32_t> parts;       // the count of each part
    std::vector<std::string> names;    // every member's name, in the order handed over
    std::vector<uint16_t> results;     // LastEngineError while each part was handed over
  };

  // Opens the archive and reads it in parts of partSize; stopAfter parts are taken (0: all).
  Seen ReadParts(const std::string& path, uint32_t partSize, const SpecList& specs, size_t stopAfter = 0) {
    Seen seen;
    engine_.OpenArchive(path);
    EXPECT_EQ(engine_.LastEngineError(), 0);
    ScopedEntryList list(engine_);
    engine_.ReadDirectoryInParts(list, specs, partSize, [&] {
      seen.parts.push_back(list.count);
      seen.results.push_back(engine_.LastEngineError());
      for (const ZipEntry* e = list.head; e; e = e->next) seen.names.emplace_back(e->Name());
      return stopAfter == 0 || seen.parts.size() < stopAfter;
    });
    return seen;
  }

  // The names ReadDirectory reads, and its result.
  std::vector<std::string> WholeNames(const std::string& path, const SpecList& specs, uint16_t& result) {
    engine_.OpenArchive(path);
    ScopedEntryList list(engine_);
    engine_.ReadDirectory(list, specs);
    result = engine_.LastEngineError();
    std::vector<std::string> names;
    for (const ZipEntry* e = list.head; e; e = e->next) names.emplace_back(e->Name());
    return names;
  }
};

TEST_F(DirectoryParts, PartsTogetherAreTheWholeDirectory) {
  const std::string path = Put("P.ZIP", Archive());
  uint16_t wholeResult = 1;
  SpecList none;
  const std::vector<std::string> whole = WholeNames(path, none, wholeResult);
  ASSERT_EQ(wholeResult, 0);
  ASSERT_EQ(whole.size(), 2500u);

  Seen seen = ReadParts(path, 1000, none);
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(seen.parts, (std::vector<uint32_t>{1000, 1000, 500}));
  EXPECT_EQ(seen.results, (std::vector<uint16_t>{0, 0, 0}));
  EXPECT_EQ(seen.names, whole);
  EXPECT_EQ(engine_.TotalUncompressed(), 2500u);
  EXPECT_EQ(EngineInternals::EntryBlocksInUse(engine_), 0u);  // no part outlives the reading

  // A count that the parts divide: no empty part at the end. A directory no larger than a part: one part.
  EXPECT_EQ(ReadParts(path, 500, none).parts, std::vector<uint32_t>(5, 500));
  EXPECT_EQ(ReadParts(path, 2500, none).parts, std::vector<uint32_t>{2500});

  // Parts count the members that match.
  ScopedSpecList specs(engine_);
  ASSERT_TRUE(engine_.AddSpec(specs, "M1*"));
  Seen matching = ReadParts(path, 400, specs);
  EXPECT_EQ(matching.parts, (std::vector<uint32_t>{400, 400, 200}));
  EXPECT_EQ(matching.names, WholeNames(path, specs, wholeResult));
  // No match at all: no part, and ReadDirectory's result.
  ScopedSpecList nothing(engine_);
  ASSERT_TRUE(engine_.AddSpec(nothing, "NONE*"));
  EXPECT_TRUE(ReadParts(path, 400, nothing).parts.empty());
  EXPECT_EQ(engine_.LastEngineError(), kErrNothingSelected);
}

// Testing each part as it comes (as csk t does) reads the archive between parts; the reading goes on after.
TEST_F(DirectoryParts, PartsCanBeTestedAsTheyCome) {
  engine_.OpenArchive(Put("P.ZIP", Archive()));
  ASSERT_EQ(engine_.LastEngineError(), 0);
  uint32_t tested = 0, failed = 0;
  engine_.SetTestOnly(true);
  engine_.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t error) {
    ++(error == 0 ? tested : failed);
    return true;
  });
  ScopedEntryList list(engine_);
  SpecList none;
  engine_.ReadDirectoryInParts(list, none, 700, [&] {
    engine_.ExtractSelected(list);
    return engine_.LastEngineError() == 0;
  });
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(tested, 2500u);
  EXPECT_EQ(failed, 0u);
}

TEST_F(DirectoryParts, StopEndsTheReading) {
  SpecList none;
  Seen seen = ReadParts(Put("P.ZIP", Archive()), 1000, none, 1);
  EXPECT_EQ(seen.parts, std::vector<uint32_t>{1000});
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(EngineInternals::EntryBlocksInUse(engine_), 0u);
}

// A broken directory, or one out of offset order (which needs the sorted overlap check), is read whole: one
// part of what ReadDirectory leaves, handed over with its result.
TEST_F(DirectoryParts, DirectoryAtFaultOrOutOfOrderIsReadWhole) {
  const Bytes good = Archive();
  const uint32_t directory = Get32(good.data() + good.size() - kEndRecordSize + kSignatureSize + endrec::kDirectoryOffset);
  const size_t header = kCentralHeaderSize + 5;  // every name has 5 characters
  Bytes broken = good;
  broken[directory + 1800 * header] = 'X';  // the signature of the 1801st header
  Bytes swapped = good;
  std::swap_ranges(swapped.begin() + directory, swapped.begin() + directory + header,
                   swapped.begin() + directory + header);
  struct Case {
    const char* name;
    const Bytes* bytes;
    uint16_t result;
    uint32_t members;
  };
  for (const Case& c : {Case{"BROKEN.ZIP", &broken, kErrBadData, 1800}, Case{"SWAPPED.ZIP", &swapped, 0, 2500}}) {
    const std::string path = Put(c.name, *c.bytes);
    SpecList none;
    uint16_t wholeResult = 1;
    const std::vector<std::string> whole = WholeNames(path, none, wholeResult);
    ASSERT_EQ(wholeResult, c.result) << c.name;
    Seen seen = ReadParts(path, 1000, none);
    EXPECT_EQ(engine_.LastEngineError(), c.result) << c.name;
    EXPECT_EQ(seen.parts, std::vector<uint32_t>{c.members}) << c.name;
    EXPECT_EQ(seen.results, std::vector<uint16_t>{c.result}) << c.name;
    EXPECT_EQ(seen.names, whole) << c.name;
  }
}

TEST_F(DirectoryParts, EveryFailedAllocationIs8) {
  const std::string path = Put("P.ZIP", Archive());
  SpecList none;
  for (int n = 1;; ++n) {
    engine_.OpenArchive(path);
    ASSERT_EQ(engine_.LastEngineError(), 0);
    engine_.Memory().FailAllocation(n);
    ScopedEntryList list(engine_);
    uint32_t members = 0;
    engine_.ReadDirectoryInParts(list, none, 1000, [&] {
      members += list.count;
      return true;
    });
    const uint16_t result = engine_.LastEngineError();
    const int counted = engine_.Memory().Counted();
    engine_.Memory().FailAllocation(0);
    list.Free();
    EXPECT_EQ(EngineInternals::EntryBlocksInUse(engine_), 0u) << n;
    if (counted < n) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(members, 2500u);
      break;
    }
    EXPECT_EQ(result, kErrNoMemory) << "allocation " << n;
  }
}

}  // namespace
}  // namespace csk::test
