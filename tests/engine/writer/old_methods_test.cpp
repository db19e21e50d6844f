// Archives written with shrink and implode through the writer: members of the expected method that our
// reader and the outside unzip both accept byte for byte, and a spill file of implode that fills its disk
// ends the rewrite with the old archive intact and nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/outside_tools.h"
#include "writer_fixture.h"

namespace csk::test {
namespace {

class OldMethods : public WriterTest {};

TEST_F(OldMethods, ShrunkAndImplodedArchivesReadBackHereAndWithUnzip) {
  const std::map<std::string, Bytes> inputs = {
      {"TEXT.TXT", SampleText(40000, 2)},    // compressible: keeps the method
      {"RANDOM.BIN", RandomBytes(9000, 3)},  // not smaller: falls back to storing
      {"EDGE1.TXT", SampleText(5631, 4)},    // the last size with the small implode dictionary
      {"EDGE2.TXT", SampleText(5632, 5)},    // the first with the large one
      {"BIG.TXT", SampleText(400000, 6)},    // enough items to spill to the work file
      {"EMPTY.DAT", {}},
  };
  struct Case {
    MethodPreference preference;
    uint16_t method;
    const char* archive;
  };
  ASSERT_EQ(DosChangeDir("T:\\"), 0);  // implode's work file goes to the current directory
  for (const Case& c : {Case{MethodPreference::kShrink, 1, "T:\\SHRUNK.ZIP"},
                       Case{MethodPreference::kImplode, 6, "T:\\IMPLODED.ZIP"}}) {
    SCOPED_TRACE(c.archive);
    std::vector<std::string> files;
    for (const auto& [name, data] : inputs) files.push_back(Source("IN/" + name, data));
    ASSERT_EQ(Zip(c.archive, files, c.preference), 0);

    for (const ReadMember& m : Members(c.archive)) {
      const bool keeps = m.name != "RANDOM.BIN" && m.name != "EMPTY.DAT";
      EXPECT_EQ(m.central.Method(), keeps ? c.method : 0) << m.name;
    }
    EXPECT_EQ(Extract(c.archive), inputs);
    // No work file of implode is left in the current directory.
    EXPECT_FALSE(std::filesystem::exists(Host("{TPS}.$$$")));
    if (HaveTool("unzip")) {
      EXPECT_EQ(UnzipTest(Host(std::string(c.archive + 3))), "");
    }
  }
}

TEST_F(OldMethods, ImplodeSpillThatFillsItsDiskRollsTheArchiveBack) {
  // The archive lives on T:; the current directory, where implode spills its items, is a small S:.
  Map(30000);
  ASSERT_EQ(Zip("T:\\ARC.ZIP", {Source("OLD/ONE.TXT", SampleText(3000, 1))}), 0);
  const auto before = Snapshot(Host(""));
  ASSERT_EQ(DosChangeDir("S:\\"), 0);

  uint16_t result = Zip("T:\\ARC.ZIP", {Source("NEW/BIG.TXT", SampleText(600000, 9))}, MethodPreference::kImplode);
  EXPECT_EQ(result, kDosWriteError);
  auto after = Snapshot(Host(""));
  after.erase("NEW/BIG.TXT");
  auto expected = before;
  expected.erase("NEW/BIG.TXT");
  EXPECT_EQ(after, expected) << "the old archive changed, or a file was left beside it";
  EXPECT_TRUE(Snapshot(Host("", 'S')).empty()) << "the spill file was left behind";
}

}  // namespace
}  // namespace csk::test
