// Archive maintenance: deleting members, rewriting member comments, and replacing the archive comment in
// place, including the exact bytes left when every member is gone and a longer comment on a full disk.
#include <gtest/gtest.h>

#include <cstring>

#include "writer_fixture.h"

namespace csk::test {
namespace {

class Maintenance : public WriterTest {
 protected:
  // Three members made by this writer, the second with a comment, and an archive comment.
  void MakeArchive(const std::string& comment = "the archive comment") {
    ZipArchive a;
    ZipMember two = Stored("DIR/TWO.TXT", "second member");
    two.comment = "second's comment";
    two.centralExtra = {0x0A, 0x00, 0x00, 0x00};
    a.members = {Stored("ONE.TXT", "first member"), two, Stored("THREE.DOC", "third member")};
    a.comment = comment;
    WriteFile(Host("M.ZIP"), BuildZip(a));
  }
  uint16_t Delete(const std::string& spec) {
    engine_.OpenArchive("T:\\M.ZIP");
    SpecList specs;
    engine_.NewSpecList(specs);
    engine_.AddSpec(specs, spec);
    engine_.DeleteMembers(specs);
    engine_.FreeSpecList(specs);
    uint16_t result = engine_.lastError;
    engine_.CloseArchive();
    return result;
  }
  uint16_t Comments(const std::string& spec) {
    engine_.OpenArchive("T:\\M.ZIP");
    SpecList specs;
    engine_.NewSpecList(specs);
    engine_.AddSpec(specs, spec);
    engine_.RewriteComments(specs);
    engine_.FreeSpecList(specs);
    uint16_t result = engine_.lastError;
    engine_.CloseArchive();
    return result;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (auto& m : Members("T:\\M.ZIP")) names.push_back(m.name);
    return names;
  }
};

TEST_F(Maintenance, DeleteRemovesMatchingMembersAndKeepsTheRest) {
  MakeArchive();
  std::vector<std::string> announced;
  engine_.SetBeforeMember([&](uint8_t code, const std::string& name) {
    EXPECT_EQ(code, 1);
    announced.push_back(name);
  });
  ASSERT_EQ(Delete("O*.TXT"), 0);
  EXPECT_EQ(announced, (std::vector<std::string>{"ONE.TXT"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"DIR/TWO.TXT", "THREE.DOC"}));
  auto members = Members("T:\\M.ZIP");
  EXPECT_EQ(members[0].comment, "second's comment");
  EXPECT_EQ(members[0].extra, (Bytes{0x0A, 0x00, 0x00, 0x00}));
  auto out = Extract("T:\\M.ZIP");
  EXPECT_EQ(out["TWO.TXT"], ToBytes("second member"));
  EXPECT_EQ(out["THREE.DOC"], ToBytes("third member"));
  EXPECT_FALSE(std::filesystem::exists(Host("M.!!!")));
}

TEST_F(Maintenance, DeleteThatMatchesNothingRewritesAnIdenticalArchive) {
  MakeArchive();
  Bytes before = ReadFile(Host("M.ZIP"));
  ASSERT_EQ(Delete("NONE.XYZ"), 0);
  EXPECT_EQ(ReadFile(Host("M.ZIP")), before);
}

TEST_F(Maintenance, DeletingEveryMemberLeavesTheEndRecordAndComment) {
  struct Case {
    std::string comment;
  } cases[] = {{""}, {"kept"}};
  for (const Case& c : cases) {
    MakeArchive(c.comment);
    ASSERT_EQ(Delete("*.*"), 0);
    ASSERT_EQ(Delete("DIR\\*.*"), 0);  // again, on the archive without members
    Bytes expected = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      static_cast<uint8_t>(c.comment.size()), 0};
    expected.insert(expected.end(), c.comment.begin(), c.comment.end());
    EXPECT_EQ(ReadFile(Host("M.ZIP")), expected) << c.comment;
    // The empty archive still takes new members.
    ASSERT_EQ(Zip("T:\\M.ZIP", {Source("NEW.TXT", TextBytes(100))}), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"NEW.TXT"}));
    std::filesystem::remove(Host("M.ZIP"));
  }
}

TEST_F(Maintenance, RewriteCommentsTakesWhatTheCallbackHandsBack) {
  MakeArchive();
  Bytes before = ReadFile(Host("M.ZIP"));
  // No call-back: nothing happens at all.
  engine_.SetMemberComment({});
  EXPECT_EQ(Comments("*.*"), 0);
  EXPECT_EQ(ReadFile(Host("M.ZIP")), before);
  // Answering false everywhere: an identical archive.
  std::vector<std::string> offered;
  engine_.SetMemberComment([&](const CentralFields&, const std::string& name, uint8_t*&, uint16_t&) {
    offered.push_back(name);
    return false;
  });
  EXPECT_EQ(Comments("*.*"), 0);
  EXPECT_EQ(ReadFile(Host("M.ZIP")), before);
  EXPECT_EQ(offered, (std::vector<std::string>{"ONE.TXT", "DIR/TWO.TXT", "THREE.DOC"}));

  // A new comment for ONE.TXT, the comment of DIR/TWO.TXT removed (true with length 0).
  engine_.SetMemberComment([&](const CentralFields&, const std::string& name, uint8_t*& comment, uint16_t& length) {
    EXPECT_EQ(comment == nullptr, name != "DIR/TWO.TXT");
    if (name == "ONE.TXT") {
      comment = static_cast<uint8_t*>(engine_.memory.Allocate(5));
      std::memcpy(comment, "fresh", 5);
      length = 5;
    } else {
      comment = nullptr;
      length = 0;
    }
    return name != "THREE.DOC";
  });
  engine_.options |= OPT_KEEP_COMMENTS;  // the rewrite reads them whatever the option word says
  EXPECT_EQ(Comments("*.*"), 0);
  auto members = Members("T:\\M.ZIP");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].comment, "fresh");
  EXPECT_EQ(members[1].comment, "");
  EXPECT_EQ(members[1].central.CommentLength(), 0);
  EXPECT_EQ(Extract("T:\\M.ZIP").size(), 3u);
  Bytes after = ReadFile(Host("M.ZIP"));
  std::string tail = "the archive comment";
  EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), after.rbegin()));
}

TEST_F(Maintenance, ArchiveCommentIsReplacedInPlace) {
  MakeArchive();
  uint64_t size = std::filesystem::file_size(Host("M.ZIP"));
  struct Case {
    std::string comment;
  } cases[] = {{"short"}, {std::string(3000, 'L')}, {""}};
  uint64_t previous = 19;  // "the archive comment"
  for (const Case& c : cases) {
    engine_.OpenArchive("T:\\M.ZIP");
    engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(c.comment.data()),
                              static_cast<uint16_t>(c.comment.size()));
    ASSERT_EQ(engine_.lastError, 0);
    EXPECT_FALSE(engine_.archive.IsOpen());
    size = size - previous + c.comment.size();
    EXPECT_EQ(std::filesystem::file_size(Host("M.ZIP")), size);
    previous = c.comment.size();
    Engine reader;
    reader.OpenArchive("T:\\M.ZIP");
    EntryList list;
    SpecList none;
    reader.NewEntryList(list);
    reader.ReadDirectory(list, none);
    EXPECT_EQ(reader.lastError, 0);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(std::string(reader.ArchiveCommentText), c.comment.substr(0, 8128));
    reader.FreeEntryList(list);
  }
  // With no comment, the archive ends with the 22-byte end record.
  Bytes bytes = ReadFile(Host("M.ZIP"));
  EXPECT_EQ(Get32(bytes.data() + bytes.size() - 22), kEndRecordSig);
}

TEST_F(Maintenance, LongerArchiveCommentOnAFullDiskLeavesTheArchive) {
  ZipArchive a;
  a.members = {Stored("ONE.TXT", "first member")};
  a.comment = "old";
  Bytes built = BuildZip(a);
  WriteFile(Host("F.ZIP", 'S'), built);
  Map(built.size() + 100);
  std::string longer(500, 'c');
  engine_.OpenArchive("S:\\F.ZIP");
  ASSERT_EQ(engine_.lastError, 0);
  engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(longer.data()), 500);
  EXPECT_EQ(engine_.lastError, kDosWriteError);
  EXPECT_EQ(ReadFile(Host("F.ZIP", 'S')), built);
}

TEST_F(Maintenance, FailedArchiveCommentWriteLeavesTheArchiveAsItWas) {
  // A fault at each file operation in turn, for a longer, a shorter and an equally long comment: the call
  // either succeeds with the new comment or fails with the archive byte for byte as it was.
  ZipArchive a;
  a.members = {Stored("ONE.TXT", "first member")};
  a.comment = "old comment";
  Bytes built = BuildZip(a);
  struct Case {
    std::string comment;
  } cases[] = {{std::string(9000, 'L')}, {"new"}, {"NEW COMMENT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment.substr(0, 12));
    Bytes wanted(built.begin(), built.end() - a.comment.size());
    Put16(wanted.data() + wanted.size() - 2, static_cast<uint16_t>(c.comment.size()));
    wanted.insert(wanted.end(), c.comment.begin(), c.comment.end());
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(nth);
      WriteFile(Host("C.ZIP"), built);
      engine_.OpenArchive("T:\\C.ZIP");
      ASSERT_EQ(engine_.lastError, 0);
      DosInjectFault(DosFaultOp::kAnyIo, nth, kDosWriteError);
      engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(c.comment.data()),
                                static_cast<uint16_t>(c.comment.size()));
      bool fired = DosFaultCount(DosFaultOp::kAnyIo) >= nth;
      DosClearFaults();
      uint16_t result = engine_.lastError;
      engine_.CloseArchive();
      if (result == 0) {
        EXPECT_EQ(ReadFile(Host("C.ZIP")), wanted);
      } else {
        EXPECT_EQ(ReadFile(Host("C.ZIP")), built);
      }
      if (!fired) {
        EXPECT_EQ(result, 0);
        break;
      }
      ASSERT_LT(nth, 100);
    }
  }
}

}  // namespace
}  // namespace csk::test
