// The repair's recovery, built archive by archive with the byte builder: headers whose sizes lie, data
// descriptors with and without their signature, where a member's name, time and comment come from, why a
// member is lost, and that a failed write or a short memory leaves no output file and the input as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core_fixture.h"
#include "engine/engine_errors.h"
#include "engine/salvage.h"

namespace csk::test {
namespace {

// The ZIP format stores numbers low byte first, so 0x08074B50 becomes the bytes 50 4B 07 08.
Bytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// The archive's bytes with its central directory overwritten by zeros (the end record kept).
Bytes DirectoryZeroed(const ZipArchive& archive) {
  Bytes bytes = BuildZip(archive);
  const ZipLayout layout = LayoutOf(archive);
  // The range stops just before the end record and the file keeps its length. The end record
  // therefore still points at the directory's place, where only zeros are found.
  std::fill(bytes.begin() + layout.directoryOffset, bytes.begin() + layout.endRecordOffset, 0);
  return bytes;
}

// A member whose local header holds zeros for CRC and sizes, flagged for the descriptor that follows its
// data: with its signature or without.
ZipMember WithDescriptor(ZipMember m, bool signature) {
  // Takes a copy, because m.packed is replaced below. A stored member has no packed bytes of its
  // own, so its data stands in for them.
  const Bytes packed = m.packed ? *m.packed : m.data;
  Bytes withDescriptor = packed;
  if (signature) {
    const Bytes sig = Le32(0x08074B50);
    withDescriptor.insert(withDescriptor.end(), sig.begin(), sig.end());
  }
  // The descriptor's order is fixed: CRC-32, compressed size, uncompressed size. That makes 12
  // bytes, or 16 with the signature, so the 18 bytes of "descriptor follows" grow to 34.
  for (uint32_t v : {ReferenceCrc(m.data), static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(m.data.size())}) {
    const Bytes b = Le32(v);
    withDescriptor.insert(withDescriptor.end(), b.begin(), b.end());
  }
  // Only the packed bytes gain the descriptor. m.data stays the plain content, so a test can still
  // compare the repaired uncompressed size with data.size().
  m.packed = withDescriptor;
  m.flags |= 0x0008;
  m.crc = 0;
  m.compressedSize = 0;
  m.uncompressedSize = 0;
  return m;
}

class SalvageTest : public EngineTest {
 protected:
  // Repairs T:\IN.ZIP into T:\OUT.ZIP; the engine's result.
  uint16_t Repair(const Bytes& input, SalvageReport& report, bool replace = false) {
    // OUT.ZIP is not removed here. A test that repairs twice must delete it first or pass replace,
    // otherwise the second run ends with kErrArchiveExists. The input is compared after every run,
    // failed ones included.
    Put("IN.ZIP", input);
    engine_.SalvageArchive("T:\\IN.ZIP", "T:\\OUT.ZIP", replace, report);
    EXPECT_EQ(ReadFile(Host("IN.ZIP")), input) << "the input was changed";
    return engine_.LastEngineError();
  }

  // The repaired archive's members as the engine reads them, each tested.
  void ExpectSound(const std::vector<std::string>& names) {
    // Reads with an engine of its own, so that nothing left in engine_ by the repair can affect
    // the result. The ASSERTs leave only this helper; the calling test goes on after them.
    Engine reader;
    reader.OpenArchive("T:\\OUT.ZIP");
    ASSERT_EQ(reader.LastEngineError(), 0);
    ScopedEntryList list(reader);
    reader.SetOptions(kOptKeepComments);
    reader.ReadDirectory(list, SpecList{});
    ASSERT_EQ(reader.LastEngineError(), 0);
    std::vector<std::string> seen;
    for (const ZipEntry* e = list.head; e; e = e->next) {
      seen.emplace_back(e->Name());
      // The repaired headers must hold the real CRC-32 and sizes themselves, so no member may
      // still announce a descriptor, even if its source had one.
      EXPECT_EQ(e->central.Flags() & kFlagDataDescriptor, 0) << e->Name();
    }
    EXPECT_EQ(seen, names);
    // In test mode the members are decoded and checked but no files are made. With no AfterExtract
    // installed, a member that fails shows up in LastEngineError.
    reader.SetTestOnly(true);
    reader.ExtractSelected(list);
    EXPECT_EQ(reader.LastEngineError(), 0);
  }

  // The first member of the repaired archive.
  ZipEntry* FirstOf(Engine& reader, ScopedEntryList& list) {
    // Leaves the archive open in the caller's engine and the entries in the caller's list, so both
    // must outlive the use of the result. The result is null when nothing was read, which callers
    // check. The option is set before the directory is read, so that comments are loaded with the
    // entries.
    reader.OpenArchive("T:\\OUT.ZIP");
    reader.SetOptions(kOptKeepComments);
    reader.ReadDirectory(list, SpecList{});
    return list.head;
  }
};

TEST_F(SalvageTest, RecoversMembersWhoseHeadersLieAboutTheirSizes) {
  const Bytes text = SampleText(3000, 1);
  ZipMember tooLong = Deflated("TOOLONG.TXT", text);
  // A repair that believed this size would go on 9 bytes past the start of AFTER.TXT's header and
  // miss that member.
  tooLong.compressedSize = static_cast<uint32_t>(tooLong.packed->size() + 9);  // into the next header
  ZipMember stored = Stored("ZEROS.TXT", "stored data, both sizes zero");
  // With the directory zeroed as well, no size field tells where these 28 bytes end; the CRC-32 is
  // left as it was.
  stored.compressedSize = 0;
  stored.uncompressedSize = 0;
  struct Case {
    const char* name;
    ZipMember member;
    bool zeroDirectory;
    uint32_t packedSize;  // the real compressed size, which the repaired archive must hold
  } cases[] = {
      {"deflated, compressed size too large", tooLong, false, static_cast<uint32_t>(tooLong.packed->size())},
      {"stored, sizes zero", stored, true, 28},
      {"stored, descriptor with signature", WithDescriptor(Stored("SIG.BIN", "descriptor follows"), true), true, 18},
      {"stored, descriptor without signature", WithDescriptor(Stored("NOSIG.BIN", "bare descriptor"), false),
       true, 15},
      {"deflated, descriptor", WithDescriptor(Deflated("DEFL.TXT", text), true), true,
       static_cast<uint32_t>(Deflated("DEFL.TXT", text).packed->size())},
  };
  // The member that follows shows that the search picks up again at the right place, hence two
  // recovered each time. The expected packed sizes exclude the descriptor: 18 and not 34 for
  // SIG.BIN, 15 and not 27 for NOSIG.BIN.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZipArchive archive;
    archive.members = {c.member, Stored("AFTER.TXT", "the member after it")};
    const Bytes input = c.zeroDirectory ? DirectoryZeroed(archive) : BuildZip(archive);
    std::filesystem::remove(Host("OUT.ZIP"));
    SalvageReport report;
    ASSERT_EQ(Repair(input, report), 0);
    EXPECT_EQ(report.Recovered(), 2u);
    EXPECT_TRUE(report.Complete());
    ExpectSound({c.member.name, "AFTER.TXT"});
    Engine reader;
    ScopedEntryList list(reader);
    const ZipEntry* first = FirstOf(reader, list);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->central.CompressedSize(), c.packedSize);
    EXPECT_EQ(first->central.UncompressedSize(), c.member.data.size());
  }
}

TEST_F(SalvageTest, TakesNameTimeAndCommentFromTheDirectoryOnlyWhereItMatchesTheLocalHeader) {
  ZipArchive archive;
  ZipMember noted = Stored("NOTED.TXT", "a member with a comment");
  noted.comment = "kept comment";
  noted.time = 0x1234;
  ZipMember renamed = Stored("CENTRAL.TXT", "its headers disagree on its name");
  // The central header says CENTRAL.TXT and the local one LOCAL.TXT. The local name wins, and the
  // comment, which only the central header carries, is dropped with the rest of that entry.
  renamed.localName = "LOCAL.TXT";
  renamed.comment = "not this member's";
  archive.members = {noted, renamed};
  SalvageReport report;
  ASSERT_EQ(Repair(BuildZip(archive), report), 0);
  ExpectSound({"NOTED.TXT", "LOCAL.TXT"});
  ASSERT_EQ(report.members.size(), 2u);
  EXPECT_TRUE(report.members[0].fromDirectory);
  EXPECT_FALSE(report.members[1].fromDirectory);
  Engine reader;
  ScopedEntryList list(reader);
  const ZipEntry* first = FirstOf(reader, list);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->comment, nullptr);
  // The comment is taken by its stored length, without relying on a zero byte at its end.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->comment), first->central.CommentLength()),
            "kept comment");
  EXPECT_EQ(first->central.Time(), 0x1234);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->central.CommentLength(), 0);

  // Without the directory, the local header's own time still comes through.
  std::filesystem::remove(Host("OUT.ZIP"));
  // The time is held in both headers and survives the loss of the directory. The comment exists
  // only in the directory, so its length is now 0.
  ASSERT_EQ(Repair(DirectoryZeroed(archive), report), 0);
  Engine again;
  ScopedEntryList list2(again);
  const ZipEntry* local = FirstOf(again, list2);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->central.Time(), 0x1234);
  EXPECT_EQ(local->central.CommentLength(), 0);
}

TEST_F(SalvageTest, SaysWhyEachLostMemberIsLost) {
  ZipMember encrypted = Stored("SECRET.TXT", "encrypted bytes here");
  encrypted.flags = 0x0001;
  ZipMember bzip2 = Stored("BZIP2.TXT", "method twelve");
  bzip2.method = 12;
  ZipMember wrongCrc = Stored("WRONG.TXT", "its crc is not this");
  wrongCrc.crc = 0x12345678;
  ZipMember unchecked = WithDescriptor(Deflated("NODESC.TXT", SampleText(500, 2)), true);
  // Cuts the signature and the three values, 4 + 12 bytes, leaving whole deflate data. The headers
  // still hold zeros and the directory is zeroed too, so the data can be decoded but there is
  // nothing to check it against.
  unchecked.packed->resize(unchecked.packed->size() - 16);  // the descriptor gone
  struct Case {
    const char* name;
    ZipMember member;
    bool zeroDirectory;
    SalvageLoss loss;
  } cases[] = {
      {"encrypted", encrypted, false, SalvageLoss::kEncrypted},
      {"bzip2", bzip2, false, SalvageLoss::kMethod},
      {"wrong CRC-32", wrongCrc, false, SalvageLoss::kDamaged},
      {"no CRC-32 anywhere", unchecked, true, SalvageLoss::kUnchecked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZipArchive archive;
    archive.members = {Stored("GOOD.TXT", "intact"), c.member};
    std::filesystem::remove(Host("OUT.ZIP"));
    SalvageReport report;
    // A lost member does not make the repair fail: the result is 0 as long as something was
    // recovered, and the loss appears only in the report.
    ASSERT_EQ(Repair(c.zeroDirectory ? DirectoryZeroed(archive) : BuildZip(archive), report), 0);
    ASSERT_EQ(report.members.size(), 2u);
    EXPECT_EQ(report.members[0].loss, SalvageLoss::kNone);
    EXPECT_EQ(report.members[1].name, c.member.name);
    EXPECT_EQ(report.members[1].loss, c.loss);
    EXPECT_EQ(report.Lost(), 1u);
    EXPECT_FALSE(report.Complete());
    ExpectSound({"GOOD.TXT"});
  }

  // A member the directory lists whose local header is gone, and a file cut inside a member's data.
  ZipArchive archive;
  archive.members = {Stored("GONE.TXT", "header overwritten"), Stored("CUT.TXT", std::string(4000, 'c'))};
  Bytes bytes = BuildZip(archive);
  // The first local header starts at offset 0, so this breaks its signature. The directory still
  // lists GONE.TXT, which is how the report can name it.
  bytes[0] = 'X';
  std::filesystem::remove(Host("OUT.ZIP"));
  SalvageReport report;
  EXPECT_EQ(Repair(bytes, report), 0);
  ASSERT_EQ(report.members.size(), 2u);
  EXPECT_EQ(report.members[0].loss, SalvageLoss::kNoLocalHeader);
  EXPECT_EQ(report.members[1].loss, SalvageLoss::kNone);
  std::filesystem::remove(Host("OUT.ZIP"));
  // Keeps 100 of CUT.TXT's 4000 data bytes and drops the directory behind them. Nothing names
  // GONE.TXT any more, so the report, reused from the run before, must now hold one member and not
  // two.
  bytes.resize(LayoutOf(archive).dataOffsets[1] + 100);
  EXPECT_EQ(Repair(bytes, report), kErrNothingSelected);
  EXPECT_FALSE(std::filesystem::exists(Host("OUT.ZIP"))) << "nothing recovered, nothing written";
  ASSERT_EQ(report.members.size(), 1u);
  EXPECT_EQ(report.members[0].loss, SalvageLoss::kTruncated);
  EXPECT_TRUE(report.tailLost);
}

TEST_F(SalvageTest, AnArchiveStoredAsAMemberStaysOneMember) {
  // Its headers and end record lie inside the member's data; with the outer end record gone, they must not
  // be taken for the outer archive's.
  ZipArchive inner;
  inner.members = {Stored("INNER1.TXT", "one"), Stored("INNER2.TXT", "two")};
  inner.comment = "inner comment";
  const Bytes innerBytes = BuildZip(inner);
  ZipArchive outer;
  outer.members = {Stored("A.TXT", "before"), Stored("INNER.ZIP", std::string(innerBytes.begin(), innerBytes.end())),
                   Stored("B.TXT", "after")};
  Bytes bytes = BuildZip(outer);
  // Only the end record goes; the outer central headers stay. The last end record left in the file
  // is then the inner archive's, and its comment must not turn up in the output.
  bytes.resize(LayoutOf(outer).endRecordOffset);
  SalvageReport report;
  ASSERT_EQ(Repair(bytes, report), 0);
  ExpectSound({"A.TXT", "INNER.ZIP", "B.TXT"});
  EXPECT_EQ(report.members.size(), 3u);
  EXPECT_FALSE(report.endRecordFound);
  EXPECT_TRUE(report.Complete()) << "the central headers left say where the members end";
  Engine reader;
  reader.OpenArchive("T:\\OUT.ZIP");
  ScopedEntryList list(reader);
  reader.ReadDirectory(list, SpecList{});
  EXPECT_STREQ(reader.ArchiveCommentText(), "");
}

TEST_F(SalvageTest, LeavesNoOutputWhenAWriteOrAnAllocationFails) {
  ZipArchive archive;
  archive.members = {Deflated("A.TXT", SampleText(70000, 3)), Stored("B.TXT", "second")};
  const Bytes input = BuildZip(archive);
  const std::function<void(int)> faults[] = {
      [](int n) { DosInjectFault(DosFaultOp::kWrite, n, kDosWriteError); },
      [](int n) { DosInjectFault(DosFaultOp::kRename, n, kDosAccessDenied); },
      [this](int n) { engine_.Memory().FailAllocation(n); },
  };
  // Each kind of fault is moved one operation further per round: n = 1 hits the first write,
  // rename or allocation, n = 2 the second. The first round that ends with result 0 closes the
  // loop.
  for (const auto& fault : faults) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      std::filesystem::remove(Host("OUT.ZIP"));
      Put("IN.ZIP", input);
      // Armed only once the input is in place, and both kinds are cleared before the checks, since
      // the loop does not know which one was set. The result is read before the clearing.
      fault(n);
      SalvageReport report;
      engine_.SalvageArchive("T:\\IN.ZIP", "T:\\OUT.ZIP", false, report);
      const uint16_t result = engine_.LastEngineError();
      DosClearFaults();
      engine_.Memory().FailAllocation(0);
      EXPECT_EQ(ReadFile(Host("IN.ZIP")), input);
      for (const auto& e : std::filesystem::directory_iterator(drives_.Host('T'))) {
        EXPECT_NE(e.path().extension(), ".$$$") << "a work file was left";
      }
      if (result == 0) {
        EXPECT_TRUE(report.outputWritten);
        ExpectSound({"A.TXT", "B.TXT"});
        break;
      }
      EXPECT_FALSE(report.outputWritten);
      EXPECT_FALSE(std::filesystem::exists(Host("OUT.ZIP"))) << "result " << result;
      // Ends the test if a fault still makes the repair fail at the 200th operation, as the loop
      // has no other bound.
      ASSERT_LT(n, 200) << "the fault never stopped firing";
    }
  }
}

TEST_F(SalvageTest, RefusesAnExistingOutputUnlessToldAndNeverTheInput) {
  ZipArchive archive;
  archive.members = {Stored("A.TXT", "a")};
  const Bytes input = BuildZip(archive);
  Put("OUT.ZIP", ToBytes("older file"));
  SalvageReport report;
  EXPECT_EQ(Repair(input, report), kErrArchiveExists);
  EXPECT_EQ(ReadFile(Host("OUT.ZIP")), ToBytes("older file"));
  EXPECT_EQ(Repair(input, report, true), 0);
  ExpectSound({"A.TXT"});
  // DOS names ignore case, so in.zip is the input itself. Permission to replace does not cover it:
  // the call is refused and the input keeps its bytes. Repair cannot be used here, because it
  // always writes to OUT.ZIP.
  engine_.SalvageArchive("T:\\IN.ZIP", "T:\\in.zip", true, report);
  EXPECT_EQ(engine_.LastEngineError(), kErrTargetIsOpen);
  EXPECT_EQ(ReadFile(Host("IN.ZIP")), input);
}

}  // namespace
}  // namespace csk::test
