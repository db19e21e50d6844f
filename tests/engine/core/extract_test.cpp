// Extraction and testing: output names, refusals, CRC-32 and size checks, the call-back protocol, progress
// cadence, failures of the output file and of allocations, and the read position kept across members.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "core_fixture.h"
#include "engine/engine_errors.h"
#include "engine/extract.h"
#include "support/dos_stamps.h"
#include "support/throwing_callback.h"

namespace csk::test {
namespace {

class Extraction : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directory(Host("OUT"));
    engine_.SetDestination("T:\\OUT");
  }
  // Opens the archive and extracts every member (no specs).
  void ExtractAll(const ZipArchive& a) {
    engine_.OpenArchive(PutZip("X.ZIP", a));
    ASSERT_EQ(engine_.LastEngineError(), 0);
    SpecList none;
    engine_.ExtractMatching(none);
  }
  bool OutExists(const std::string& name) const { return std::filesystem::exists(Host("OUT") / name); }
  Bytes Out(const std::string& name) const { return ReadFile(Host("OUT") / name); }
  size_t OutCount() const {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(Host("OUT"))) n += e.is_regular_file();
    return n;
  }
};


TEST_F(Extraction, StoredMembersExtractByteIdenticalWithTheirStamp) {
  ZipArchive a;
  Bytes big(100000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  ZipMember m1;
  m1.name = "DOCS/BIG.BIN";
  m1.data = big;
  m1.time = DosTime(13, 45, 20);
  m1.date = DosDate(2024, 3, 17);
  a.members = {m1, Stored("EMPTY.TXT", "")};
  ExtractAll(a);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(Out("BIG.BIN"), big);
  EXPECT_TRUE(OutExists("EMPTY.TXT"));
  EXPECT_TRUE(Out("EMPTY.TXT").empty());

  EXPECT_EQ(StampOf("T:\\OUT\\BIG.BIN"), DosStamp(2024, 3, 17, 13, 45, 20));
}

TEST_F(Extraction, OutputPathsAreBareFileNamesInTheDestination) {
  struct Case {
    const char* dest;
    const char* member;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\OUT", "DOCS/README.TXT", "C:\\OUT\\README.TXT"},
      {"C:\\OUT\\", "A:B.TXT", "C:\\OUT\\B.TXT"},
      {"A:", "X\\Y\\Z.DAT", "A:Z.DAT"},
      {"", "DIR/FILE", "FILE"},
      {"C:\\OUT", "../../ETC/PASSWD", "C:\\OUT\\PASSWD"},
  };
  for (const Case& c : cases) {
    engine_.SetDestination(c.dest);
    EXPECT_EQ(engine_.OutputPath(c.member), c.out) << c.member;
  }
  engine_.SetDestination(std::string(100, 'D'));
  EXPECT_EQ(EngineInternals::DestinationDir(engine_).size(), 79u);
  // The bare name is the whole one: nothing of a long name is cut.
  engine_.SetDestination("C:\\OUT");
  std::string longBare = std::string(150, 'b') + ".class";
  EXPECT_EQ(engine_.OutputPath("deep/tree/" + longBare), "C:\\OUT\\" + longBare);
}

// Regression: long names were cut to 79 characters, so members of one deep tree lost their extensions,
// members sharing their first 79 characters all went to one file, and a long directory entry lost its
// slash and became a 0-byte file.
TEST_F(Extraction, LongNamesExtractUnderTheirWholeBareNames) {
  std::string deep = std::string(90, 'd') + "/";
  std::string bareA = std::string(100, 'c') + "A.class";
  std::string bareB = std::string(100, 'c') + "B.class";
  ZipArchive a;
  a.members = {Stored(deep, ""), Stored(deep + bareA, "first"), Stored(deep + bareB, "second"),
               Stored(deep + std::string(300, 'x'), "too long for the host")};
  std::vector<std::string> hostNames;
  engine_.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t error) {
    hostNames.push_back(engine_.MemberHostName() + " " + std::to_string(error));
    return true;
  });
  ExtractAll(a);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(Out(bareA), ToBytes("first"));
  EXPECT_EQ(Out(bareB), ToBytes("second"));
  // The directory entry is passed over; a name the host cannot hold (over 255 bytes) fails alone.
  EXPECT_EQ(OutCount(), 2u);
  ASSERT_EQ(hostNames.size(), 3u);
  EXPECT_EQ(hostNames[0], bareA + " 0");
  EXPECT_NE(hostNames[2], std::string(300, 'x') + " 0");
}

TEST_F(Extraction, RefusedMembersCreateNoFile) {
  struct Case {
    const char* what;
    uint16_t versionNeeded, method, flags;
    uint16_t error;
  };
  const Case cases[] = {
      // A version needed above 2.0 alone is no refusal: today's writers give 4.5 to plain members too.
      {"version 2.1", 21, 0, 0, 0},
      {"version 4.5", 45, 0, 0, 0},
      {"tokenized", 10, 7, 0, kErrUnsupported},
      {"method 9", 20, 9, 0, kErrUnsupported},
      {"method 12", 20, 12, 0, kErrBzip2},
      {"encrypted", 20, 0, 0x0001, kErrEncrypted},
      {"other host, version 2.0", 0x0B14, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipMember m = Stored("M.TXT", "content");
    m.versionNeeded = c.versionNeeded;
    m.method = c.method;
    m.flags = c.flags;
    ZipArchive a;
    a.members = {m};
    ExtractAll(a);
    EXPECT_EQ(engine_.LastEngineError(), c.error);
    EXPECT_EQ(OutExists("M.TXT"), c.error == 0);
    std::filesystem::remove(Host("OUT") / "M.TXT");
    engine_.CloseArchive();
  }
}

TEST_F(Extraction, DamagedDataIsReportedAndTestRunsWriteNothing) {
  struct Case {
    const char* what;
    ZipMember member;
    bool truncateArchive;
    uint16_t error;
    bool fileLeft;  // a CRC failure leaves the output as decoded
  };
  std::vector<Case> cases;
  {
    ZipMember m = Stored("CRC.TXT", "hello world");
    m.crc = 0x12345678;
    cases.push_back({"wrong CRC", m, false, kErrCrcMismatch, true});
  }
  {
    // The stored data is shorter than the member's size says, but its CRC fits the bytes that are there.
    ZipMember m = Stored("SHORT.TXT", "HELLO");
    m.uncompressedSize = 10;
    cases.push_back({"size larger than the data", m, false, kErrCrcMismatch, true});
  }
  {
    ZipMember m = Stored("TRUNC.BIN", std::string(20000, 'z'));
    cases.push_back({"archive ends inside stored data", m, true, kErrCrcMismatch, true});
  }
  for (bool testOnly : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (testOnly ? " (test)" : ""));
      ZipArchive a;
      a.members = {c.member};
      Bytes bytes = BuildZip(a);
      std::string path = Put("D.ZIP", bytes);
      engine_.OpenArchive(path);
      ASSERT_EQ(engine_.LastEngineError(), 0);
      ScopedEntryList list(engine_);
      SpecList none;
      engine_.ReadDirectory(list, none);
      ASSERT_EQ(engine_.LastEngineError(), 0);
      if (c.truncateArchive) {
        // Cut the file inside the member's data after the directory has been read.
        // The end record is gone now; extract through the list read before.
        engine_.CloseArchive();
        std::filesystem::resize_file(Host("D.ZIP"), LayoutOf(a).dataOffsets[0] + 5000);
        ASSERT_EQ(DosOpen(path, DosAccess::kReadOnly, EngineInternals::ArchiveFile(engine_)), 0);
      }
      engine_.SetTestOnly(testOnly);
      engine_.ExtractSelected(list);
      EXPECT_EQ(engine_.LastEngineError(), c.error);
      EXPECT_EQ(engine_.CrcFailed(), c.error == kErrCrcMismatch);
      EXPECT_EQ(OutExists(c.member.name), c.fileLeft && !testOnly);
      if (testOnly) {
        EXPECT_EQ(OutCount(), 0u);
      }
      list.Free();
      engine_.CloseArchive();
      std::filesystem::remove_all(Host("OUT"));
      std::filesystem::create_directory(Host("OUT"));
    }
  }
}

// The first read of a member brings its local header and, when small, its data: whatever the local name and
// extra lengths (shorter or longer than the central ones, past what that read covers) and the data size,
// the data is taken from where the local header says, for the stored method and for a decoder.
TEST_F(Extraction, LocalHeaderLengthsDecideWhereTheDataStarts) {
  const std::string small = "the data itself";
  const std::string large(kExtractReadBlock + 5000, 'L');
  struct Case {
    const char* what;
    std::string localName;
    size_t localExtra;
    const std::string* data;
  };
  const Case cases[] = {
      {"longer local name and extra", "A/MUCH/LONGER/LOCAL/NAME.TXT", 37, &small},
      {"local extra past the first read", "NAME.TXT", 300, &small},
      {"local name past the first read", std::string(200, 'n'), 0, &small},
      {"shorter local name", "N", 0, &small},
      {"data past the first read", "NAME.TXT", 37, &large},
      {"empty data", "NAME.TXT", 9, nullptr},
  };
  for (bool deflated : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (deflated ? ", deflated" : ", stored"));
      const std::string data = c.data ? *c.data : "";
      ZipMember m = deflated ? Deflated("NAME.TXT", ToBytes(data)) : Stored("NAME.TXT", data);
      m.localName = c.localName;
      m.localExtra = Bytes(c.localExtra, 0xEE);
      ZipArchive a;
      a.members = {m, Stored("NEXT.TXT", "next")};
      ExtractAll(a);
      ASSERT_EQ(engine_.LastEngineError(), 0);
      EXPECT_EQ(Out("NAME.TXT"), m.data);
      EXPECT_EQ(Out("NEXT.TXT"), ToBytes("next"));
      engine_.CloseArchive();
    }
  }
}

// A local header the file ends in: inside its fields or its name is 100 before any output file is made;
// inside the skipped rest of a long name or the extra field, the data is missing (a CRC failure, as the
// stored copy gets no bytes).
TEST_F(Extraction, ArchiveEndingInsideALocalHeader) {
  ZipMember m = Stored("NAME.TXT", "data");
  m.localName = std::string(120, 'n');
  m.localExtra = Bytes(20, 0xEE);
  ZipArchive a;
  a.members = {m};
  const uint32_t local = LayoutOf(a).localOffsets[0];
  struct Cut {
    const char* where;
    uint32_t keep;  // bytes of the local header left
    uint16_t error;
  };
  const Cut cuts[] = {{"inside the fields", 20, kDosReadError},
                      {"inside the kept name", 30 + 40, kDosReadError},
                      {"inside the skipped name", 30 + 100, kErrCrcMismatch},
                      {"inside the extra field", 30 + 130, kErrCrcMismatch}};
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.where);
    engine_.OpenArchive(PutZip("X.ZIP", a));
    ASSERT_EQ(engine_.LastEngineError(), 0);
    ScopedEntryList list(engine_);
    SpecList none;
    engine_.ReadDirectory(list, none);
    ASSERT_EQ(engine_.LastEngineError(), 0);
    engine_.CloseArchive();
    std::filesystem::resize_file(Host("X.ZIP"), local + c.keep);
    ASSERT_EQ(DosOpen("T:\\X.ZIP", DosAccess::kReadOnly, EngineInternals::ArchiveFile(engine_)), 0);
    engine_.ExtractSelected(list);
    EXPECT_EQ(engine_.LastEngineError(), c.error);
    EXPECT_EQ(OutExists("NAME.TXT"), c.error == kErrCrcMismatch);
    list.Free();
    engine_.CloseArchive();
    std::filesystem::remove_all(Host("OUT"));
    std::filesystem::create_directory(Host("OUT"));
  }
}

TEST_F(Extraction, AfterExtractDecidesWhetherTheRunGoesOn) {
  ZipArchive a;
  for (int i = 1; i <= 5; ++i) a.members.push_back(Stored("F" + std::to_string(i) + ".TXT", "file " + std::to_string(i)));
  a.members[1].crc = 0;  // the second one is damaged
  a.members[1].data = ToBytes("damaged");

  // No AfterExtract: the run ends with the second member's error.
  ExtractAll(a);
  EXPECT_EQ(engine_.LastEngineError(), kErrCrcMismatch);
  EXPECT_TRUE(OutExists("F1.TXT"));
  EXPECT_FALSE(OutExists("F3.TXT"));
  engine_.CloseArchive();

  // AfterExtract answering true for every member: the others are extracted, the error is cleared.
  std::vector<uint16_t> seen;
  engine_.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t error) {
    seen.push_back(error);
    return true;
  });
  ExtractAll(a);
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(seen, (std::vector<uint16_t>{0, kErrCrcMismatch, 0, 0, 0}));
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(OutExists("F" + std::to_string(i) + ".TXT"));
  engine_.CloseArchive();

  // AfterExtract answering false stops at once with the error kept.
  seen.clear();
  engine_.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t error) {
    seen.push_back(error);
    return error == 0;
  });
  ExtractAll(a);
  EXPECT_EQ(engine_.LastEngineError(), kErrCrcMismatch);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Extraction, QueryAnsweringNoSkipsMembersWithoutCallingTheOthers) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "a"), Stored("B.TXT", "b")};
  int before = 0, after = 0;
  std::vector<std::string> asked;
  engine_.SetExtractQuery([&](const CentralFields&, const std::string& out) {
    asked.push_back(out);
    return false;
  });
  engine_.SetBeforeMember([&](uint8_t, const std::string&) { ++before; });
  engine_.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t) { return ++after, true; });
  ExtractAll(a);
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"T:\\OUT\\A.TXT", "T:\\OUT\\B.TXT"}));
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(OutCount(), 0u);
}

TEST_F(Extraction, CallbackThatThrowsStopsTheRunWithNoMemory) {
  // A call-back that fails by throwing (out of memory, or anything else) ends the run as a failed
  // allocation does; the exception never leaves the engine.
  ZipArchive a;
  a.members = {Stored("A.TXT", "a"), Stored("B.TXT", "b")};
  struct Case {
    const char* name;
    std::function<void(int)> install;
  } cases[] = {
      {"ExtractQuery",
       [&](int k) {
         engine_.SetExtractQuery([=](const CentralFields&, const std::string&) -> bool {
           ThrowFromCallback(k);
           return true;
         });
       }},
      {"BeforeMember",
       [&](int k) { engine_.SetBeforeMember([=](uint8_t, const std::string&) { ThrowFromCallback(k); }); }},
      {"AfterExtract",
       [&](int k) {
         engine_.SetAfterExtract([=](const CentralFields&, const std::string&, uint16_t) -> bool {
           ThrowFromCallback(k);
           return true;
         });
       }},
  };
  for (const Case& c : cases) {
    for (int kind : kThrowKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + ThrowKindName(kind));
      c.install(kind);
      ExtractAll(a);
      EXPECT_EQ(engine_.LastEngineError(), kErrNoMemory);
      engine_.SetExtractQuery({});
      engine_.SetBeforeMember({});
      engine_.SetAfterExtract({});
      engine_.CloseArchive();
    }
  }
}

TEST_F(Extraction, CallBacksSeeMethodOutputPathAndUnselectedEntriesAreLeftOut) {
  ZipArchive a;
  a.members = {Stored("DIR/", ""), Stored("DIR/A.TXT", "a"), Stored("B.TXT", "b")};
  engine_.OpenArchive(PutZip("X.ZIP", a));
  ScopedEntryList list(engine_);
  SpecList none;
  engine_.ReadDirectory(list, none);
  ASSERT_EQ(list.count, 3);
  list.tail->selected = 0;
  std::vector<std::pair<int, std::string>> announced;
  engine_.SetBeforeMember([&](uint8_t code, const std::string& out) { announced.emplace_back(code, out); });
  engine_.ExtractSelected(list);
  EXPECT_EQ(engine_.LastEngineError(), 0);
  // The directory entry is passed over (directories are not recreated), B.TXT is not selected.
  EXPECT_EQ(announced, (std::vector<std::pair<int, std::string>>{{0, "T:\\OUT\\A.TXT"}}));
  EXPECT_EQ(OutCount(), 1u);
}

TEST_F(Extraction, StoredProgressComesEvery4096BytesAndOnceForAnEmptyMember) {
  ZipArchive a;
  a.members = {Stored("E.TXT", ""), Stored("F.BIN", std::string(4096 * 2 + 100, 'f'))};
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  engine_.SetProgress([&](uint32_t done, uint32_t total) {
    calls.emplace_back(done, total);
    return true;
  });
  ExtractAll(a);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  uint32_t t = 8292;
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {4096, t}, {8192, t}, {8292, t}}));
}

TEST_F(Extraction, ProgressAnsweringNoStopsAndDeletesThePartialFile) {
  ZipArchive a;
  a.members = {Stored("BIG.BIN", std::string(50000, 'b'))};
  std::vector<uint16_t> after;
  engine_.SetProgress([](uint32_t, uint32_t) { return false; });
  engine_.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t e) { return after.push_back(e), true; });
  ExtractAll(a);
  EXPECT_EQ(after, (std::vector<uint16_t>{kErrUserStop}));
  EXPECT_FALSE(OutExists("BIG.BIN"));
}

TEST_F(Extraction, OutputFileFailuresKeepOrMapTheirResult) {
  ZipArchive a;
  a.members = {Stored("RO.TXT", "new")};
  // The destination does not exist: path not found.
  engine_.SetDestination("T:\\MISSING");
  ExtractAll(a);
  EXPECT_EQ(engine_.LastEngineError(), kDosPathNotFound);
  engine_.CloseArchive();

  // A read-only file of that name: the file cannot be created.
  engine_.SetDestination("T:\\OUT");
  WriteFile(Host("OUT/RO.TXT"), ToBytes("old"));
  std::filesystem::permissions(Host("OUT/RO.TXT"), std::filesystem::perms::owner_read);
  uint8_t attributes = 0;
  ASSERT_EQ(DosGetAttributes("T:\\OUT\\RO.TXT", attributes), 0);
  if (attributes & kAttrReadOnly) {
    ExtractAll(a);
    EXPECT_EQ(engine_.LastEngineError(), kErrCannotCreate);
    EXPECT_EQ(Out("RO.TXT"), ToBytes("old"));
    engine_.CloseArchive();
  }

  // A write that fails on the disk: the partial output is deleted.
  engine_.SetDestination("T:\\OUT");
  a.members = {Stored("W.BIN", std::string(30000, 'w'))};
  engine_.OpenArchive(PutZip("X.ZIP", a));
  ScopedEntryList list(engine_);
  SpecList none;
  engine_.ReadDirectory(list, none);
  DosInjectFault(DosFaultOp::kWrite, 2, kDosWriteError);
  engine_.ExtractSelected(list);
  EXPECT_EQ(engine_.LastEngineError(), kDosWriteError);
  EXPECT_FALSE(OutExists("W.BIN"));
}

TEST_F(Extraction, ReadPositionIsRestoredAfterEveryMember) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "aaaa"), Stored("B.TXT", "bbbb")};
  a.members[1].versionNeeded = 30;  // refused before any read
  engine_.OpenArchive(PutZip("X.ZIP", a));
  ScopedEntryList list(engine_);
  SpecList none;
  engine_.ReadDirectory(list, none);
  for (const ZipEntry* e = list.head; e; e = e->next) {
    for (bool testOnly : {false, true}) {
      ASSERT_EQ(DosSeek(EngineInternals::ArchiveFile(engine_), 7), 0);
      engine_.SetTestOnly(testOnly);
      engine_.ExtractMember(e->central, engine_.OutputPath(e->Name()));
      uint32_t at = 0;
      ASSERT_EQ(DosPosition(EngineInternals::ArchiveFile(engine_), at), 0);
      EXPECT_EQ(at, 7u) << e->Name();
    }
  }
  // Through a run: the call-backs after each member, and the caller after the run, find it unmoved.
  std::vector<uint32_t> seen;
  engine_.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t) {
    uint32_t at = 0;
    EXPECT_EQ(DosPosition(EngineInternals::ArchiveFile(engine_), at), 0);
    seen.push_back(at);
    return true;
  });
  ASSERT_EQ(DosSeek(EngineInternals::ArchiveFile(engine_), 7), 0);
  engine_.ExtractSelected(list);
  EXPECT_EQ(seen, (std::vector<uint32_t>{7, 7}));
  engine_.SetAfterExtract({});

  // Also when the local header cannot be read.
  CentralFields broken = list.head->central;
  Put32(broken.bytes + central::kLocalOffset, 0x7FFFFFF0);
  ASSERT_EQ(DosSeek(EngineInternals::ArchiveFile(engine_), 7), 0);
  engine_.ExtractMember(broken, "T:\\OUT\\BROKEN");
  EXPECT_EQ(engine_.LastEngineError(), kDosReadError);
  uint32_t at = 0;
  ASSERT_EQ(DosPosition(EngineInternals::ArchiveFile(engine_), at), 0);
  EXPECT_EQ(at, 7u);
  EXPECT_FALSE(OutExists("BROKEN"));
}

TEST_F(Extraction, EveryFailedAllocationGivesNoMemoryAndNoFile) {
  ZipArchive a;
  // One member deflated, so that the decoder's own allocations fail too.
  a.members = {Stored("A.TXT", "alpha"), Deflated("B.TXT", ToBytes("beta"))};
  engine_.OpenArchive(PutZip("X.ZIP", a));
  ASSERT_EQ(engine_.LastEngineError(), 0);
  for (int n = 1;; ++n) {
    engine_.Memory().FailAllocation(n);
    engine_.ExtractByName("*.*");
    int counted = engine_.Memory().Counted();
    if (n > counted) {
      EXPECT_EQ(engine_.LastEngineError(), 0);
      EXPECT_EQ(OutCount(), 2u);
      break;
    }
    EXPECT_EQ(engine_.LastEngineError(), kErrNoMemory) << "allocation " << n;
    EXPECT_FALSE(OutExists("B.TXT")) << "allocation " << n;
  }
  engine_.Memory().FailAllocation(0);
}

TEST_F(Extraction, DeflatedMembersFlushEvery8193BytesAndOnceAtTheEnd) {
  struct Case {
    size_t size;
    std::vector<uint32_t> progress;
  };
  const Case cases[] = {
      {8193, {8193}},
      {8193 * 2 + 5, {8193, 16386, 16391}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes data(c.size);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
    ZipArchive a;
    a.members = {Deflated("D.BIN", data)};
    std::vector<uint32_t> progress;
    engine_.SetProgress([&](uint32_t done, uint32_t) { return progress.push_back(done), true; });
    ExtractAll(a);
    EXPECT_EQ(engine_.LastEngineError(), 0);
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(Out("D.BIN"), data);
    engine_.CloseArchive();
  }
}

TEST_F(Extraction, DeflatedDataCutShortIsAnError) {
  ZipMember m = Deflated("CUT.BIN", Bytes(5000, 'q'));
  m.packed->resize(m.packed->size() - 100);  // the stream ends before its final block does
  ZipArchive a;
  a.members = {m};
  ExtractAll(a);
  EXPECT_NE(engine_.LastEngineError(), 0);
  EXPECT_FALSE(OutExists("CUT.BIN"));
}

TEST_F(Extraction, DeflatedOutputBeyondTheMemberSizeStopsAndLeavesNoFile) {
  ZipMember m = Deflated("BOMB.BIN", Bytes(100000, 'r'));
  m.uncompressedSize = 1000;  // the stream holds far more than the member claims
  ZipArchive a;
  a.members = {m};
  std::vector<uint32_t> progress;
  engine_.SetProgress([&](uint32_t done, uint32_t) { return progress.push_back(done), true; });
  ExtractAll(a);
  EXPECT_EQ(engine_.LastEngineError(), kErrBadData);
  EXPECT_TRUE(progress.empty());  // stopped at the first flush, before any block was written
  EXPECT_FALSE(OutExists("BOMB.BIN"));
}

// Every member of the legacy archives tests ok through the dispatch to its decoder (stored, shrunk, reduced
// with factors 1 to 4, imploded with either dictionary and tree count, deflated); the tokenized one is refused.
TEST_F(Extraction, LegacyMembersOfEveryMethodTestOk) {
  CSK_REQUIRE_LEGACY();
  std::map<uint16_t, int> testedByMethod;
  for (const auto& file : std::filesystem::directory_iterator(LegacyDir())) {
    if (file.path().extension() != ".zip") continue;
    SCOPED_TRACE(file.path().filename().string());
    std::filesystem::copy_file(file.path(), Host("L.ZIP"), std::filesystem::copy_options::overwrite_existing);
    Engine engine;
    engine.OpenArchive("T:\\L.ZIP");
    ASSERT_EQ(engine.LastEngineError(), 0);
    engine.SetTestOnly(true);
    engine.SetDestination("");
    engine.SetAfterExtract([&](const CentralFields& c, const std::string& out, uint16_t error) {
      EXPECT_EQ(error, c.Method() == kMethodTokenized ? kErrUnsupported : 0) << out << " method " << c.Method();
      ++testedByMethod[c.Method()];
      return true;
    });
    engine.ExtractByName("*.*");
    EXPECT_EQ(engine.LastEngineError(), 0);
  }
  for (uint16_t method : {0, 1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_GT(testedByMethod[method], 0) << "method " << method;
}

}  // namespace
}  // namespace csk::test
