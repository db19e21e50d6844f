// The directory reader: opening archives, the backward end record search, the archive comment, the walk over
// the central headers, the keep options, and its failures (including every failed allocation).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "core_fixture.h"
#include "engine/engine_errors.h"

namespace csk::test {
namespace {

using DirectoryReader = EngineTest;

std::vector<std::string> Names(const EntryList& list) {
  std::vector<std::string> names;
  for (const ZipEntry* e = list.head; e; e = e->next) names.emplace_back(e->Name());
  return names;
}

TEST_F(DirectoryReader, EmptyArchiveOpensWithNoMembersAndSelectsNothing) {
  std::string path = PutZip("EMPTY.ZIP", {});
  engine_.OpenArchive(path);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(engine_.MemberCount(), 0);
  EXPECT_EQ(EngineInternals::EndRecordPos(engine_), 4);
  ScopedEntryList list(engine_);
  SpecList none;
  engine_.ReadDirectory(list, none);
  EXPECT_EQ(engine_.LastEngineError(), kErrNothingSelected);
  EXPECT_EQ(list.count, 0);
  EXPECT_STREQ(engine_.ArchiveCommentText(), "");
}

// The search must find the end record whatever the comment length: short files read from offset 0, comments
// that put the signature across every position of the 60-byte steps, and long comments.
TEST_F(DirectoryReader, FindsEndRecordBehindCommentsOfAnyLength) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 130; ++n) lengths.push_back(n);
  lengths.push_back(1000);
  lengths.push_back(8128);
  lengths.push_back(65535);
  for (size_t n : lengths) {
    ZipArchive a;
    a.members.push_back(Stored("A.TXT", "alpha"));
    a.comment.assign(n, 'c');
    if (n > 3) a.comment[n / 2] = 'X';
    ScopedEntryList list(engine_);
    OpenAndRead(PutZip("C.ZIP", a), list);
    ASSERT_EQ(engine_.LastEngineError(), 0) << "comment length " << n;
    EXPECT_EQ(EngineInternals::EndRecordPos(engine_), static_cast<int64_t>(LayoutOf(a).endRecordOffset) + 4) << n;
    EXPECT_EQ(list.count, 1);
    size_t shown = n < 8128 ? n : 8128;
    EXPECT_EQ(std::strlen(engine_.ArchiveCommentText()), shown) << n;
    EXPECT_EQ(std::string(engine_.ArchiveCommentText(), shown), a.comment.substr(0, shown));
    list.Free();
    engine_.CloseArchive();
  }
}

TEST_F(DirectoryReader, LongArchiveCommentStaysWholeWhenExtrasAreKept) {
  ZipArchive a;
  a.members.push_back(Stored("A.TXT", "alpha"));
  for (int i = 0; i < 9000; ++i) a.comment.push_back(static_cast<char>('a' + i % 26));
  engine_.OpenArchive(PutZip("LONG.ZIP", a));
  engine_.SetOptions(kOptKeepExtras);
  ScopedEntryList list(engine_);
  SpecList none;
  engine_.ReadDirectory(list, none);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(std::string(engine_.ArchiveCommentText()), a.comment.substr(0, 8128));
  ASSERT_EQ(engine_.ArchiveComment().size(), 9000u);
  EXPECT_EQ(engine_.ArchiveComment(), a.comment);
  list.Free();

  // Without the option the comment is not held.
  engine_.ClearOptions(kOptKeepExtras);
  engine_.ReadDirectory(list, none);
  EXPECT_TRUE(engine_.ArchiveComment().empty());
}

TEST_F(DirectoryReader, OpenClearsKeepExtrasAndSetsWriterDefaults) {
  engine_.SetOptions(kOptKeepExtras | kOptKeepComments);
  engine_.CreateArchive("T:\\NEW.ZIP");
  ASSERT_EQ(engine_.LastEngineError(), 0);
  ASSERT_TRUE(EngineInternals::Writer(engine_).archiveIsNew);
  engine_.SetDeflateLevel(9);
  engine_.SetMethodPreference(MethodPreference::kShrink);
  ZipArchive a;
  a.members = {Stored("A", "a")};
  engine_.OpenArchive(PutZip("A.ZIP", a));
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_FALSE(engine_.TestOptions(kOptKeepExtras));
  EXPECT_TRUE(engine_.TestOptions(kOptKeepComments));
  EngineInternals::WriterSettings writer = EngineInternals::Writer(engine_);
  EXPECT_EQ(writer.deflateLevel, 5);
  EXPECT_EQ(writer.methodPreference, MethodPreference::kDeflate);
  EXPECT_EQ(writer.implodeLazy, 4);
  EXPECT_EQ(writer.implodeChain, 4);
  EXPECT_FALSE(writer.archiveIsNew);
  EXPECT_EQ(engine_.ArchivePath(), "T:\\A.ZIP");
}

TEST_F(DirectoryReader, SpecsSelectEntriesButTotalCountsEveryMember) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "12345"), Stored("B.DOC", "1234567"), Stored("DIR/C.TXT", "123")};
  engine_.OpenArchive(PutZip("S.ZIP", a));
  ScopedSpecList specs(engine_);
  ASSERT_TRUE(engine_.AddSpec(specs, "*.TXT"));
  ScopedEntryList list(engine_);
  engine_.ReadDirectory(list, specs);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A.TXT", "DIR/C.TXT"}));
  EXPECT_EQ(engine_.TotalUncompressed(), 15u);
  EXPECT_EQ(engine_.MemberCount(), 3);
  list.Free();
  specs.Free();

  ASSERT_TRUE(engine_.AddSpec(specs, "*.XYZ"));
  engine_.ReadDirectory(list, specs);
  EXPECT_EQ(engine_.LastEngineError(), kErrNothingSelected);
}

// Regression: names were cut to 79 characters, so four long class names of one jar became one name.
TEST_F(DirectoryReader, NamesAreKeptWholeUpToTheLongestAHeaderHolds) {
  ZipArchive a;
  std::string base = "org/example/xpp3/" + std::string(70, 'p') + "/SecurityConfiguration";
  std::string longest = "L/" + std::string(65535 - 2, 'n');
  a.members = {Stored(base + "A.class", "x"), Stored(base + "B.class", "y"), Stored(longest, "z"),
               Stored(std::string(120, 'd') + "/", ""), Stored("NEXT.TXT", "w")};
  ScopedEntryList list(engine_);
  OpenAndRead(PutZip("N.ZIP", a), list);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{base + "A.class", base + "B.class", longest,
                                                   std::string(120, 'd') + "/", "NEXT.TXT"}));
  EXPECT_EQ(list.head->next->next->central.NameLength(), 65535);
  // The entry with the longest name took a block of its own; the others share one.
  EXPECT_EQ(EngineInternals::EntryBlocksInUse(engine_), 2u);
  // Matching sees the whole name: its directory, and the extension at its very end.
  ScopedSpecList specs(engine_);
  ASSERT_TRUE(engine_.AddSpec(specs, "ORG\\EXAMPLE\\XPP3\\" + std::string(70, 'P') + "\\*.CLA"));
  list.Free();
  engine_.ReadDirectory(list, specs);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(list.count, 2);
}

TEST_F(DirectoryReader, CommentsAndExtrasAreKeptOnlyWhenAsked) {
  ZipArchive a;
  ZipMember m = Stored("A.TXT", "data");
  m.comment = "member comment";
  m.centralExtra = {0x55, 0x54, 0x01, 0x00, 0x07};
  a.members = {m, Stored("B.TXT", "more")};
  std::string path = PutZip("K.ZIP", a);

  ScopedEntryList list(engine_);
  OpenAndRead(path, list);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(list.head->comment, nullptr);
  EXPECT_EQ(list.head->extra, nullptr);
  EXPECT_EQ(list.head->central.CommentLength(), 14);
  EXPECT_EQ(list.head->next->Name(), "B.TXT");
  list.Free();

  engine_.SetOptions(kOptKeepComments | kOptKeepExtras);
  SpecList none;
  engine_.ReadDirectory(list, none);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  ASSERT_NE(list.head->comment, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(list.head->comment), 14), "member comment");
  ASSERT_NE(list.head->extra, nullptr);
  EXPECT_EQ(std::memcmp(list.head->extra, m.centralExtra.data(), 5), 0);
  EXPECT_EQ(list.head->next->comment, nullptr);  // no comment stored: none kept
}

// Damaged or foreign files give their result codes, never a crash or a hang.
TEST_F(DirectoryReader, DamagedFilesGiveTheirResultCodes) {
  ZipArchive good;
  good.members = {Stored("A.TXT", "alpha"), Stored("B.TXT", "beta")};
  Bytes zip = BuildZip(good);
  ZipLayout layout = LayoutOf(good);

  struct Case {
    const char* what;
    Bytes bytes;
    uint16_t openError;
    uint16_t readError;
  };
  std::vector<Case> cases;
  cases.push_back({"no file content", {}, kErrNoEndRecord, 0});
  cases.push_back({"plain text", ToBytes(std::string(5000, 't')), kErrNoEndRecord, 0});
  {
    Bytes text = ToBytes(std::string(300, 't') + "PK\x05\x06" + std::string(300, 'u'));
    cases.push_back({"text holding the end signature", text, 0, kDosReadError});
  }
  {
    Bytes text = ToBytes(std::string(300, 't') + "PK\x05\x06" + std::string(10, 'u'));
    cases.push_back({"end signature too near the end", text, kDosReadError, 0});
  }
  {
    Bytes b = zip;
    b[layout.directoryOffset + 1] ^= 0xFF;  // central header signature
    cases.push_back({"flipped central signature", b, 0, kErrBadData});
  }
  {
    Bytes b(zip.begin(), zip.begin() + layout.directoryOffset + 30);
    Bytes tail(zip.begin() + layout.endRecordOffset, zip.end());
    b.insert(b.end(), tail.begin(), tail.end());
    cases.push_back({"central header cut short", b, 0, kDosReadError});
  }
  {
    Bytes b = zip;
    b[layout.endRecordOffset + 16] = 0xF0;  // directory offset far beyond the file
    b[layout.endRecordOffset + 18] = 0x7F;
    cases.push_back({"directory offset past the end", b, 0, kDosReadError});
  }
  {
    Bytes b = zip;
    b[layout.endRecordOffset + 20] = 50;  // comment longer than what follows
    cases.push_back({"comment length past the end", b, 0, kDosReadError});
  }
  {
    Bytes b = zip;
    b[layout.directoryOffset + 4 + 24] = 0xFF;  // name length runs over the directory
    b[layout.directoryOffset + 4 + 25] = 0xFF;
    cases.push_back({"name length past the end", b, 0, kDosReadError});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Put("D.ZIP", c.bytes);
    engine_.OpenArchive(path);
    EXPECT_EQ(engine_.LastEngineError(), c.openError);
    if (engine_.LastEngineError() != 0) {
      EXPECT_FALSE(EngineInternals::ArchiveFile(engine_).IsOpen());
      continue;
    }
    ScopedEntryList list(engine_);
    SpecList none;
    engine_.ReadDirectory(list, none);
    EXPECT_EQ(engine_.LastEngineError(), c.readError);
    list.Free();
    engine_.CloseArchive();
  }
}

TEST_F(DirectoryReader, MissingArchiveFailsAndReadOnlyArchiveIsStillRead) {
  engine_.OpenArchive("T:\\NONE.ZIP");
  EXPECT_EQ(engine_.LastEngineError(), kDosFileNotFound);
  EXPECT_FALSE(EngineInternals::ArchiveFile(engine_).IsOpen());

  ZipArchive a;
  a.members = {Stored("A.TXT", "alpha")};
  std::string path = PutZip("RO.ZIP", a);
  std::filesystem::permissions(Host("RO.ZIP"), std::filesystem::perms::owner_read);
  uint8_t attributes = 0;
  ASSERT_EQ(DosGetAttributes(path, attributes), 0);
  ASSERT_TRUE(attributes & kAttrReadOnly);  // a file without its owner's write bit is read-only
  ScopedEntryList list(engine_);
  OpenAndRead(path, list);
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_TRUE(EngineInternals::ArchiveReadOnly(engine_));
  EXPECT_EQ(list.count, 1);
}

TEST_F(DirectoryReader, RemembersTheEndRecordUntilForgotten) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "alpha")};
  Bytes bytes = BuildZip(a);
  std::string path = Put("R.ZIP", bytes);
  engine_.OpenArchive(path);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  int64_t pos = EngineInternals::EndRecordPos(engine_);
  // A later FindEndRecord only re-reads at the remembered position; it also leaves the read position there.
  ASSERT_EQ(EngineInternals::FindEndRecord(engine_), 0);
  uint32_t at = 0;
  ASSERT_EQ(DosPosition(EngineInternals::ArchiveFile(engine_), at), 0);
  EXPECT_EQ(at, static_cast<uint32_t>(pos));
  EXPECT_EQ(engine_.MemberCount(), 1);
}

// Every allocation of the directory read can fail: the result is 8, and what was built is released (the
// sanitizer build checks for leaks). With no failure the read succeeds.
TEST_F(DirectoryReader, EveryFailedAllocationGivesNoMemory) {
  ZipArchive a;
  for (int i = 0; i < 4; ++i) {
    ZipMember m = Stored("M" + std::to_string(i) + ".TXT", "data");
    m.comment = "c" + std::to_string(i);
    m.centralExtra = {1, 2, 3, 4};
    a.members.push_back(m);
  }
  a.comment = "archive comment";
  std::string path = PutZip("M.ZIP", a);
  engine_.OpenArchive(path);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  engine_.SetOptions(kOptKeepComments | kOptKeepExtras);
  SpecList none;
  int n = 1;
  for (;; ++n) {
    engine_.Memory().FailAllocation(n);
    ScopedEntryList list(engine_);
    engine_.ReadDirectory(list, none);
    int counted = engine_.Memory().Counted();
    uint16_t error = engine_.LastEngineError();
    list.Free();
    if (n > counted) {
      EXPECT_EQ(error, 0);
      break;
    }
    EXPECT_EQ(error, kErrNoMemory) << "allocation " << n;
  }
  engine_.Memory().FailAllocation(0);
  EXPECT_GT(n, 12);  // the comment, and per member an extra, a comment and the entry
}


// A directory larger than the read buffer, of headers of every size (names above and below 79 characters,
// extra fields and comments), read with everything kept: every field of every member arrives whole wherever
// the buffer's end falls in a header. The shifts move the refill points across the parts of a header.
TEST_F(DirectoryReader, HeadersStraddlingTheReadBufferArriveWhole) {
  std::mt19937 random(7);
  ZipArchive a;
  for (int i = 0; i < 1200; ++i) {
    ZipMember m;
    m.name = "D/" + std::to_string(i) + std::string(random() % 110, 'n');
    m.centralExtra = Bytes(random() % 40, static_cast<uint8_t>(i));
    m.comment = std::string(random() % 30, static_cast<char>('a' + i % 26));
    m.uncompressedSize = static_cast<uint32_t>(i) * 3;
    a.members.push_back(m);
  }
  // Kept, the buffer's end falls in reads; skipped, in skips (names past 79, extras, comments).
  for (size_t shift = 0; shift < 96; ++shift) {
    bool keep = shift % 3 == 0;
    SCOPED_TRACE("shift " + std::to_string(shift) + (keep ? ", kept" : ", skipped"));
    a.members[0].comment.assign(shift, 'x');
    std::string path = PutZip("BIG.ZIP", a);
    ASSERT_GT(LayoutOf(a).endRecordOffset - LayoutOf(a).directoryOffset, 2u * 65536);  // two refills at least
    engine_.OpenArchive(path);
    ASSERT_EQ(engine_.LastEngineError(), 0);
    if (keep) {
      engine_.SetOptions(kOptKeepComments | kOptKeepExtras);
    } else {
      engine_.ClearOptions(kOptKeepComments | kOptKeepExtras);
    }
    ScopedEntryList list(engine_);
    SpecList none;
    engine_.ReadDirectory(list, none);
    ASSERT_EQ(engine_.LastEngineError(), 0);
    ASSERT_EQ(list.count, a.members.size());
    uint32_t total = 0;
    const ZipEntry* e = list.head;
    for (const ZipMember& m : a.members) {
      total += m.uncompressedSize.value();
      ASSERT_EQ(std::string(e->Name()), m.name);
      ASSERT_EQ(e->central.NameLength(), m.name.size());
      ASSERT_EQ(e->central.ExtraLength(), m.centralExtra.size());
      if (keep && !m.centralExtra.empty()) {
        ASSERT_NE(e->extra, nullptr);
        ASSERT_EQ(Bytes(e->extra, e->extra + m.centralExtra.size()), m.centralExtra) << m.name;
      }
      if (keep) {
        ASSERT_EQ(e->comment ? std::string(reinterpret_cast<char*>(e->comment), m.comment.size()) : "", m.comment);
      } else {
        ASSERT_EQ(e->comment, nullptr);
        ASSERT_EQ(e->extra, nullptr);
      }
      e = e->next;
    }
    EXPECT_EQ(engine_.TotalUncompressed(), total);
    // The read position is left just after the end record's signature, as the walk ended there.
    uint32_t at = 0;
    ASSERT_EQ(DosPosition(EngineInternals::ArchiveFile(engine_), at), 0);
    EXPECT_EQ(at, static_cast<uint32_t>(EngineInternals::EndRecordPos(engine_)));
    list.Free();
    engine_.CloseArchive();
  }
}

// A directory that runs into the end of the file inside a header: every cut gives 100, whatever part of the
// header it falls in. The end record lies before the directory here, so the file can end inside it.
TEST_F(DirectoryReader, DirectoryCutInsideAHeaderAtTheFileEndIs100) {
  ZipArchive a;
  ZipMember m = Stored(std::string(100, 'L'), "data");
  m.centralExtra = Bytes(20, 0xEE);
  m.comment = "a member comment";
  a.members = {m};
  Bytes zip = BuildZip(a);
  ZipLayout layout = LayoutOf(a);
  Bytes header(zip.begin() + layout.directoryOffset, zip.begin() + layout.endRecordOffset);
  Bytes end(zip.begin() + layout.endRecordOffset, zip.end());
  const uint32_t moved = static_cast<uint32_t>(layout.directoryOffset + end.size());
  end[16] = static_cast<uint8_t>(moved);  // the directory offset: just after the end record
  end[17] = static_cast<uint8_t>(moved >> 8);
  end[18] = 0;
  end[19] = 0;
  struct Cut {
    const char* where;
    size_t keep;  // bytes of the central header left
  };
  const Cut cuts[] = {{"inside the signature", 2},  {"after the signature", 4},   {"inside the fields", 30},
                      {"inside the kept name", 46 + 50}, {"inside the skipped name", 46 + 90},
                      {"inside the extra field", 46 + 100 + 5}, {"inside the comment", header.size() - 3}};
  for (bool keep : {false, true}) {
    for (const Cut& c : cuts) {
      SCOPED_TRACE(std::string(c.where) + (keep ? ", kept" : ""));
      Bytes b(zip.begin(), zip.begin() + layout.directoryOffset);
      b.insert(b.end(), end.begin(), end.end());
      b.insert(b.end(), header.begin(), header.begin() + static_cast<std::ptrdiff_t>(c.keep));
      engine_.OpenArchive(Put("CUT.ZIP", b));
      ASSERT_EQ(engine_.LastEngineError(), 0);
      if (keep) engine_.SetOptions(kOptKeepComments | kOptKeepExtras);
      ScopedEntryList list(engine_);
      SpecList none;
      engine_.ReadDirectory(list, none);
      // (A cut inside bytes that are skipped, not read, shows at the next signature: still 100.)
      EXPECT_EQ(engine_.LastEngineError(), kDosReadError);
      list.Free();
      engine_.CloseArchive();
    }
  }
  // Whole, and followed by a second copy of the end record (the one the search finds), the same file reads.
  Bytes b(zip.begin(), zip.begin() + layout.directoryOffset);
  b.insert(b.end(), end.begin(), end.end());
  b.insert(b.end(), header.begin(), header.end());
  b.insert(b.end(), end.begin(), end.end());
  ScopedEntryList list(engine_);
  OpenAndRead(Put("CUT.ZIP", b), list);
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(list.count, 1);
}

// A read that fails while the buffer is refilled gives the file's result, and what was read is released.
TEST_F(DirectoryReader, FailedRefillGivesTheReadResult) {
  ZipArchive a;
  for (int i = 0; i < 2000; ++i) a.members.push_back(Stored("DIR/MEMBER" + std::to_string(i) + ".TXT", ""));
  engine_.OpenArchive(PutZip("F.ZIP", a));
  ASSERT_EQ(engine_.LastEngineError(), 0);
  ScopedEntryList list(engine_);
  SpecList none;
  // The end record, its fields, then the directory's first and second buffer loads.
  DosInjectFault(DosFaultOp::kRead, 4, kDosDriveNotReady);
  engine_.ReadDirectory(list, none);
  EXPECT_EQ(engine_.LastEngineError(), kDosDriveNotReady);
  EXPECT_GT(list.count, 0);
  EXPECT_LT(list.count, 2000);
  list.Free();
  DosClearFaults();
  engine_.ReadDirectory(list, none);
  EXPECT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(list.count, 2000);
}

// Entries come from pooled blocks; they are released in any order (a delete unlinks single entries), and a
// block goes back when its last entry does. Every failed allocation of a directory of several blocks is 8.
TEST_F(DirectoryReader, PooledEntriesAreReleasedInAnyOrder) {
  ZipArchive a;
  for (int i = 0; i < 3000; ++i) a.members.push_back(Stored("M" + std::to_string(i), ""));
  engine_.OpenArchive(PutZip("P.ZIP", a));
  ASSERT_EQ(engine_.LastEngineError(), 0);
  SpecList none;
  ScopedEntryList first(engine_);
  ScopedEntryList second(engine_);
  engine_.ReadDirectory(first, none);
  engine_.ReadDirectory(second, none);
  ASSERT_EQ(engine_.LastEngineError(), 0);
  ASSERT_EQ(first.count, 3000);
  EXPECT_GT(EngineInternals::EntryBlocksInUse(engine_), 4u);
  // Unlink and release every third entry of the first list, then the second list, then the rest.
  ZipEntry* previous = nullptr;
  int index = 0;
  for (ZipEntry* e = first.head; e;) {
    ZipEntry* next = e->next;
    if (index++ % 3 == 0) {
      (previous ? previous->next : first.head) = next;
      if (first.tail == e) first.tail = previous;
      --first.count;
      EngineInternals::ReleaseEntry(engine_, e);
    } else {
      previous = e;
    }
    e = next;
  }
  second.Free();
  ASSERT_EQ(first.count, 2000);
  index = 0;
  for (const ZipEntry* e = first.head; e; e = e->next, ++index) {
    ASSERT_EQ(e->Name(), "M" + std::to_string(index / 2 * 3 + 1 + index % 2));
  }
  // New entries appended meanwhile land in fresh blocks and survive the release of the old ones.
  CentralFields blank;
  ASSERT_TRUE(EngineInternals::AppendEntry(engine_, first, blank, "NEW.TXT"));
  EXPECT_EQ(first.tail->Name(), "NEW.TXT");
  first.Free();
  EXPECT_EQ(EngineInternals::EntryBlocksInUse(engine_), 0u);

  for (int n = 1;; ++n) {
    engine_.Memory().FailAllocation(n);
    ScopedEntryList list(engine_);
    engine_.ReadDirectory(list, none);
    int counted = engine_.Memory().Counted();
    uint16_t error = engine_.LastEngineError();
    list.Free();
    EXPECT_EQ(EngineInternals::EntryBlocksInUse(engine_), 0u);
    if (n > counted) {
      EXPECT_EQ(error, 0);
      break;
    }
    EXPECT_EQ(error, kErrNoMemory) << "allocation " << n;
  }
  engine_.Memory().FailAllocation(0);
}

}  // namespace
}  // namespace csk::test

namespace csk::test {
namespace {

// What lies around an archive: leading data whose offsets were not adjusted, a comment holding the bytes of
// an end record, split archives, and members that overlap (twenty central entries over one member's data).
TEST_F(DirectoryReader, WhatLiesAroundTheArchiveIsReadOrRefusedByName) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "alpha"), Stored("B.TXT", "beta")};
  const Bytes plain = BuildZip(a);
  const ZipLayout layout = LayoutOf(a);
  struct Case {
    const char* what;
    Bytes bytes;
    uint16_t error;  // of OpenArchive, else of ReadDirectory
    std::vector<std::string> names;
  };
  std::vector<Case> cases;
  {
    Bytes b = ToBytes("#!/bin/sh\nexec unpack \"$0\"\n");  // a script in front, offsets as they were
    b.insert(b.end(), plain.begin(), plain.end());
    cases.push_back({"leading data", b, 0, {"A.TXT", "B.TXT"}});
  }
  {
    ZipArchive c = a;
    // A comment that holds an end record of its own (signature, zero disks, two members, a directory
    // offset inside the file): only the real record's comment reaches the end of the file.
    static const char kFake[] = "see PK\x05\x06\0\0\0\0\x02\0\x02\0\x10\0\0\0\x04\0\0\0\0\0 and more";
    c.comment = std::string(kFake, sizeof kFake - 1);
    cases.push_back({"comment holding an end record", BuildZip(c), 0, {"A.TXT", "B.TXT"}});
  }
  {
    Bytes b = plain;
    b[layout.endRecordOffset + 4] = 1;  // this disk: the last part of a split archive
    b[layout.endRecordOffset + 6] = 1;
    cases.push_back({"last part of a split archive", b, kErrSplit, {}});
  }
  {
    Bytes b = {0x50, 0x4B, 0x07, 0x08};  // the split signature before the first local header
    b.insert(b.end(), plain.begin(), plain.end());
    cases.push_back({"split signature", b, kErrSplit, {}});
  }
  {
    ZipArchive bomb;
    bomb.members = {Stored("BIG.BIN", std::string(5000, 'z'))};
    Bytes b = BuildZip(bomb);
    ZipLayout l = LayoutOf(bomb);
    // Twenty central headers, all for the one local header.
    Bytes header(b.begin() + l.directoryOffset, b.begin() + l.endRecordOffset);
    Bytes out(b.begin(), b.begin() + l.directoryOffset);
    for (int i = 0; i < 20; ++i) {
      Bytes h = header;
      h[46] = static_cast<uint8_t>('A' + i);  // names differ, offsets do not
      out.insert(out.end(), h.begin(), h.end());
    }
    Bytes end(b.begin() + l.endRecordOffset, b.end());
    uint32_t size = 20 * static_cast<uint32_t>(header.size());
    end[8] = end[10] = 20;
    for (int k = 0; k < 4; ++k) end[12 + k] = static_cast<uint8_t>(size >> (8 * k));
    out.insert(out.end(), end.begin(), end.end());
    cases.push_back({"overlapping members", out, kErrOverlap, {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.OpenArchive(Put("AROUND.ZIP", c.bytes));
    uint16_t error = engine_.LastEngineError();
    ScopedEntryList list(engine_);
    if (error == 0) {
      SpecList none;
      engine_.ReadDirectory(list, none);
      error = engine_.LastEngineError();
    }
    EXPECT_EQ(error, c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(Names(list), c.names);
    // The shifted offsets lead to the members' data.
    engine_.SetTestOnly(true);
    engine_.ExtractSelected(list);
    EXPECT_EQ(engine_.LastEngineError(), 0);
    engine_.SetTestOnly(false);
    engine_.CloseArchive();
  }
}

}  // namespace
}  // namespace csk::test
