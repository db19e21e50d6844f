// The directory reader: opening archives, the backward end record search, the archive comment, the walk over
// the central headers, the keep options, and its failures (including every failed allocation).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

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
  ASSERT_EQ(engine_.lastError, 0);
  EXPECT_EQ(engine_.memberCount, 0);
  EXPECT_EQ(engine_.endRecordPos, 4);
  EntryList list;
  SpecList none;
  engine_.ReadDirectory(list, none);
  EXPECT_EQ(engine_.lastError, kErrNothingSelected);
  EXPECT_EQ(list.count, 0);
  EXPECT_STREQ(engine_.ArchiveCommentText, "");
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
    EntryList list;
    OpenAndRead(PutZip("C.ZIP", a), list);
    ASSERT_EQ(engine_.lastError, 0) << "comment length " << n;
    EXPECT_EQ(engine_.endRecordPos, static_cast<int64_t>(LayoutOf(a).endRecordOffset) + 4) << n;
    EXPECT_EQ(list.count, 1);
    size_t shown = n < 8128 ? n : 8128;
    EXPECT_EQ(std::strlen(engine_.ArchiveCommentText), shown) << n;
    EXPECT_EQ(std::string(engine_.ArchiveCommentText, shown), a.comment.substr(0, shown));
    engine_.FreeEntryList(list);
    engine_.CloseArchive();
  }
}

TEST_F(DirectoryReader, LongArchiveCommentStaysWholeWhenExtrasAreKept) {
  ZipArchive a;
  a.members.push_back(Stored("A.TXT", "alpha"));
  for (int i = 0; i < 9000; ++i) a.comment.push_back(static_cast<char>('a' + i % 26));
  engine_.OpenArchive(PutZip("LONG.ZIP", a));
  engine_.SetOptions(OPT_KEEP_EXTRAS);
  EntryList list;
  SpecList none;
  engine_.ReadDirectory(list, none);
  ASSERT_EQ(engine_.lastError, 0);
  EXPECT_EQ(std::string(engine_.ArchiveCommentText), a.comment.substr(0, 8128));
  ASSERT_NE(engine_.archiveComment, nullptr);
  EXPECT_EQ(engine_.archiveCommentLength, 9000);
  EXPECT_EQ(std::memcmp(engine_.archiveComment, a.comment.data(), 9000), 0);
  engine_.FreeEntryList(list);

  // Without the option the comment is not held.
  engine_.ClearOptions(OPT_KEEP_EXTRAS);
  engine_.ReadDirectory(list, none);
  EXPECT_EQ(engine_.archiveComment, nullptr);
  engine_.FreeEntryList(list);
}

TEST_F(DirectoryReader, OpenClearsKeepExtrasAndSetsWriterDefaults) {
  engine_.SetOptions(OPT_KEEP_EXTRAS | OPT_KEEP_COMMENTS);
  engine_.deflateLevel = 9;
  engine_.methodPreference = 2;
  engine_.archiveIsNew = true;
  ZipArchive a;
  a.members = {Stored("A", "a")};
  engine_.OpenArchive(PutZip("A.ZIP", a));
  ASSERT_EQ(engine_.lastError, 0);
  EXPECT_FALSE(engine_.TestOptions(OPT_KEEP_EXTRAS));
  EXPECT_TRUE(engine_.TestOptions(OPT_KEEP_COMMENTS));
  EXPECT_EQ(engine_.deflateLevel, 5);
  EXPECT_EQ(engine_.methodPreference, 0);
  EXPECT_EQ(engine_.implodeLazy, 4);
  EXPECT_EQ(engine_.implodeChain, 4);
  EXPECT_FALSE(engine_.archiveIsNew);
  EXPECT_EQ(engine_.archivePath, "T:\\A.ZIP");
}

TEST_F(DirectoryReader, SpecsSelectEntriesButTotalCountsEveryMember) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "12345"), Stored("B.DOC", "1234567"), Stored("DIR/C.TXT", "123")};
  engine_.OpenArchive(PutZip("S.ZIP", a));
  SpecList specs;
  ASSERT_TRUE(engine_.AddSpec(specs, "*.TXT"));
  EntryList list;
  engine_.ReadDirectory(list, specs);
  ASSERT_EQ(engine_.lastError, 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A.TXT", "DIR/C.TXT"}));
  EXPECT_EQ(engine_.totalUncompressed, 15u);
  EXPECT_EQ(engine_.memberCount, 3);
  engine_.FreeEntryList(list);
  engine_.FreeSpecList(specs);

  ASSERT_TRUE(engine_.AddSpec(specs, "*.XYZ"));
  engine_.ReadDirectory(list, specs);
  EXPECT_EQ(engine_.lastError, kErrNothingSelected);
  engine_.FreeSpecList(specs);
}

TEST_F(DirectoryReader, LongNameIsCutAndTheNextMemberStillReads) {
  ZipArchive a;
  std::string longName(100, 'N');
  a.members = {Stored(longName, "x"), Stored("NEXT.TXT", "y")};
  EntryList list;
  OpenAndRead(PutZip("N.ZIP", a), list);
  ASSERT_EQ(engine_.lastError, 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{longName.substr(0, 79), "NEXT.TXT"}));
  EXPECT_EQ(list.head->central.NameLength(), 100);  // the stored fields are kept as they were
  engine_.FreeEntryList(list);
}

TEST_F(DirectoryReader, CommentsAndExtrasAreKeptOnlyWhenAsked) {
  ZipArchive a;
  ZipMember m = Stored("A.TXT", "data");
  m.comment = "member comment";
  m.centralExtra = {0x55, 0x54, 0x01, 0x00, 0x07};
  a.members = {m, Stored("B.TXT", "more")};
  std::string path = PutZip("K.ZIP", a);

  EntryList list;
  OpenAndRead(path, list);
  ASSERT_EQ(engine_.lastError, 0);
  EXPECT_EQ(list.head->comment, nullptr);
  EXPECT_EQ(list.head->extra, nullptr);
  EXPECT_EQ(list.head->central.CommentLength(), 14);
  EXPECT_EQ(list.head->next->Name(), "B.TXT");
  engine_.FreeEntryList(list);

  engine_.SetOptions(OPT_KEEP_COMMENTS | OPT_KEEP_EXTRAS);
  SpecList none;
  engine_.ReadDirectory(list, none);
  ASSERT_EQ(engine_.lastError, 0);
  ASSERT_NE(list.head->comment, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(list.head->comment), 14), "member comment");
  ASSERT_NE(list.head->extra, nullptr);
  EXPECT_EQ(std::memcmp(list.head->extra, m.centralExtra.data(), 5), 0);
  EXPECT_EQ(list.head->next->comment, nullptr);  // no comment stored: none kept
  engine_.FreeEntryList(list);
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
    EXPECT_EQ(engine_.lastError, c.openError);
    if (engine_.lastError != 0) {
      EXPECT_FALSE(engine_.archive.IsOpen());
      continue;
    }
    EntryList list;
    SpecList none;
    engine_.ReadDirectory(list, none);
    EXPECT_EQ(engine_.lastError, c.readError);
    engine_.FreeEntryList(list);
    engine_.CloseArchive();
  }
}

TEST_F(DirectoryReader, MissingArchiveFailsAndReadOnlyArchiveIsStillRead) {
  engine_.OpenArchive("T:\\NONE.ZIP");
  EXPECT_EQ(engine_.lastError, kDosFileNotFound);
  EXPECT_FALSE(engine_.archive.IsOpen());

  ZipArchive a;
  a.members = {Stored("A.TXT", "alpha")};
  std::string path = PutZip("RO.ZIP", a);
  std::filesystem::permissions(Host("RO.ZIP"), std::filesystem::perms::owner_read);
  uint8_t attributes = 0;
  ASSERT_EQ(DosGetAttributes(path, attributes), 0);
  if (!(attributes & kAttrReadOnly)) GTEST_SKIP() << "the file system does not refuse writes here";
  EntryList list;
  OpenAndRead(path, list);
  EXPECT_EQ(engine_.lastError, 0);
  EXPECT_TRUE(engine_.archiveReadOnly);
  EXPECT_EQ(list.count, 1);
  engine_.FreeEntryList(list);
}

TEST_F(DirectoryReader, RemembersTheEndRecordUntilForgotten) {
  ZipArchive a;
  a.members = {Stored("A.TXT", "alpha")};
  Bytes bytes = BuildZip(a);
  std::string path = Put("R.ZIP", bytes);
  engine_.OpenArchive(path);
  ASSERT_EQ(engine_.lastError, 0);
  int64_t pos = engine_.endRecordPos;
  // A later FindEndRecord only re-reads at the remembered position; it also leaves the read position there.
  ASSERT_EQ(engine_.FindEndRecord(), 0);
  uint32_t at = 0;
  ASSERT_EQ(DosPosition(engine_.archive, at), 0);
  EXPECT_EQ(at, static_cast<uint32_t>(pos));
  EXPECT_EQ(engine_.memberCount, 1);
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
  ASSERT_EQ(engine_.lastError, 0);
  engine_.SetOptions(OPT_KEEP_COMMENTS | OPT_KEEP_EXTRAS);
  SpecList none;
  int n = 1;
  for (;; ++n) {
    engine_.memory.FailAllocation(n);
    EntryList list;
    engine_.ReadDirectory(list, none);
    int counted = engine_.memory.Counted();
    uint16_t error = engine_.lastError;
    engine_.FreeEntryList(list);
    if (n > counted) {
      EXPECT_EQ(error, 0);
      break;
    }
    EXPECT_EQ(error, kErrNoMemory) << "allocation " << n;
  }
  engine_.memory.FailAllocation(0);
  EXPECT_GT(n, 12);  // the comment, and per member an extra, a comment and the entry
}

}  // namespace
}  // namespace csk::test
