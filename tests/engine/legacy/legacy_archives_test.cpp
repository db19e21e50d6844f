// The old-method members of archives written long ago by other programs: every shrunk, reduced and imploded
// member decodes to its stored size and CRC-32, and to the bytes an outside unzip gives for it (for a
// reduced member, for its twin: a member of the same size and CRC-32, stored with a method unzip can do).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "legacy_support.h"
#include "support/host_files.h"
#include "support/memory_codec.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

bool IsOldMethod(int method) { return method >= 1 && method <= 6; }

struct Source {
  std::filesystem::path archive;
  std::vector<Member> members;
};

std::vector<Source> LegacySources() {
  std::vector<Source> sources;
  for (const auto& entry : std::filesystem::directory_iterator(LegacyDir())) {
    if (entry.path().extension() != ".zip") continue;
    sources.push_back({entry.path(), ReadMembers(ReadFile(entry.path()))});
  }
  std::sort(sources.begin(), sources.end(),
            [](const Source& a, const Source& b) { return a.archive < b.archive; });
  return sources;
}

TEST(LegacyArchives, EveryOldMethodMemberMatchesItsSizeAndCrc) {
  CSK_REQUIRE_LEGACY();
  std::map<int, int> decodedPerMethod;
  for (const Source& source : LegacySources()) {
    ASSERT_FALSE(source.members.empty()) << source.archive;
    for (const Member& m : source.members) {
      if (!IsOldMethod(m.method)) continue;
      SCOPED_TRACE(source.archive.filename().string() + " " + m.name);
      DecodeRun d = DecodeMember(m.method, m.flags, m.data, m.uncompressedSize);
      EXPECT_EQ(d.error, 0);
      EXPECT_EQ(d.bytes.size(), m.uncompressedSize);
      EXPECT_EQ(d.crc, m.crc);
      ++decodedPerMethod[m.method];
    }
  }
  // Each method of the collection was reached (the walk found the members at all).
  for (int method = 1; method <= 6; ++method) EXPECT_GT(decodedPerMethod[method], 0) << "method " << method;
}

TEST(LegacyArchives, DecodedBytesEqualWhatUnzipGives) {
  CSK_REQUIRE_LEGACY();
  CSK_REQUIRE_TOOL("unzip");
  std::vector<Source> sources = LegacySources();
  // Where unzip can produce each (size, CRC-32): the first member with a method it decodes.
  std::map<std::pair<uint32_t, uint32_t>, std::pair<std::filesystem::path, std::string>> twins;
  for (const Source& source : sources) {
    for (const Member& m : source.members) {
      if (m.method == 0 || m.method == 1 || m.method == 6 || m.method == 8) {
        twins.emplace(std::make_pair(m.uncompressedSize, m.crc), std::make_pair(source.archive, m.name));
      }
    }
  }

  TempDir temp;
  // Odd small blocks, so that members cross many block refills.
  DecodeOptions smallBlocks;
  smallBlocks.blockSize = 61;
  std::vector<Source> pending = std::move(sources);
  while (!pending.empty()) {
    Source source = std::move(pending.back());
    pending.pop_back();
    // One run of unzip for the whole archive, cut at the members' sizes, when that output has exactly
    // the length of all members (unzip decoded every one); else one run per member.
    std::map<size_t, Bytes> whole;
    const bool anyOld = std::any_of(source.members.begin(), source.members.end(),
                                    [](const Member& m) { return IsOldMethod(m.method); });
    if (std::optional<Bytes> all = anyOld ? UnzipAll(source.archive) : std::nullopt) {
      size_t sum = 0;
      for (const Member& m : source.members) sum += m.uncompressedSize;
      if (all->size() == sum) {
        size_t at = 0;
        for (size_t i = 0; i < source.members.size(); ++i) {
          const auto from = all->begin() + static_cast<ptrdiff_t>(at);
          whole[i] = Bytes(from, from + source.members[i].uncompressedSize);
          at += source.members[i].uncompressedSize;
        }
      }
    }
    for (size_t i = 0; i < source.members.size(); ++i) {
      const Member& m = source.members[i];
      if (!IsOldMethod(m.method)) continue;
      SCOPED_TRACE(source.archive.filename().string() + " " + m.name);
      DecodeRun d = DecodeMember(m.method, m.flags, m.data, m.uncompressedSize, smallBlocks);
      ASSERT_EQ(d.error, 0);
      std::optional<Bytes> expected;
      if (whole.count(i)) {
        expected = whole[i];
      } else if (m.method == 1 || m.method == 6) {
        expected = UnzipMember(source.archive, m.name);
      } else {
        auto twin = twins.find({m.uncompressedSize, m.crc});
        ASSERT_NE(twin, twins.end()) << "no twin for a reduced member";
        expected = UnzipMember(twin->second.first, twin->second.second);
      }
      ASSERT_TRUE(expected.has_value());
      EXPECT_TRUE(d.bytes == *expected) << "decoded " << d.bytes.size() << " bytes, unzip " << expected->size();

      // A member that is itself an archive (one from 1990 nests one): its members are checked as well.
      std::vector<Member> nested = ReadMembers(d.bytes);
      if (!nested.empty()) {
        auto path = temp.path() / ("nested-" + std::to_string(pending.size()) + ".zip");
        WriteFile(path, d.bytes);
        pending.push_back({path, std::move(nested)});
      }
    }
  }
}

}  // namespace
}  // namespace csk::test
