// A failed rewrite leaves the old archive byte for byte as it was and no temporary file: a fault injected at
// every file operation of a small rewrite in turn, a full disk in the copy pass, the add pass and the
// directory, a source that cannot be opened or ends early, Progress answering false, and the ".!!!" file of
// an interrupted rewrite, which no later rewrite may delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/throwing_callback.h"
#include "writer_fixture.h"

namespace csk::test {
namespace {

class Reliability : public WriterTest {
 protected:
  // An archive of three members that this writer made, on drive S:.
  void MakeOldArchive() {
    std::vector<std::string> files = {Source("OLD/ONE.TXT", SampleText(6000, 1)),
                                      Source("OLD/TWO.BIN", RandomBytes(3000, 7)),
                                      Source("OLD/THREE.TXT", SampleText(2000, 3))};
    ASSERT_EQ(Zip("S:\\ARC.ZIP", files), 0);
    engine_.OpenArchive("S:\\ARC.ZIP");
    const char* comment = "archive comment";
    engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(comment), 15);
    ASSERT_EQ(engine_.LastEngineError(), 0);
    old_ = Snapshot(Host("", 'S'));
    oldSize_ = std::filesystem::file_size(Host("ARC.ZIP", 'S'));
  }
  // Adds two new files to the archive: one deflated, one stored.
  uint16_t AddNew() {
    return Zip("S:\\ARC.ZIP",
               {Source("NEW/FOUR.TXT", SampleText(5000, 4)), Source("NEW/FIVE.BIN", RandomBytes(4000, 5))});
  }
  void ExpectOldArchive() {
    EXPECT_EQ(Snapshot(Host("", 'S')), old_) << "the old archive changed, or a file was left beside it";
  }

  std::map<std::string, Bytes> old_;
  uint64_t oldSize_ = 0;
};

TEST_F(Reliability, FaultAtEveryFileOperationOfARewriteLeavesTheOldArchive) {
  MakeOldArchive();
  struct Rewrite {
    const char* name;
    std::function<uint16_t()> run;
    size_t members;  // in the archive after a successful run
  } rewrites[] = {
      {"add", [&] { return AddNew(); }, 5},
      {"delete", [&] { return DeleteFrom("S:\\ARC.ZIP", "TWO.BIN"); }, 2},
  };
  const DosFaultOp ops[] = {DosFaultOp::kAnyIo, DosFaultOp::kRename, DosFaultOp::kCreate, DosFaultOp::kOpen};
  // With the host's exchange of two names, and as on a host without it (a rename, then a create).
  for (bool exchange : {true, false}) {
    for (const Rewrite& rewrite : rewrites) {
      for (DosFaultOp op : ops) {
        int failures = 0;
        for (int nth = 1;; ++nth) {
          SCOPED_TRACE(testing::Message() << rewrite.name << " fault kind " << static_cast<int>(op) << " at " << nth
                                          << (exchange ? "" : " without the exchange"));
          DosInjectFault(op, nth, op == DosFaultOp::kAnyIo ? kDosWriteError : kDosAccessDenied);
          if (!exchange) DosDisableExchange();
          uint16_t result = rewrite.run();
          bool fired = DosFaultCount(op) >= nth;
          DosClearFaults();
          if (result != 0) {
            ++failures;
            ExpectOldArchive();
          } else {
            // A fault whose outcome the writer may ignore (closing a source file): the archive is complete.
            EXPECT_EQ(Members("S:\\ARC.ZIP").size(), rewrite.members);
            EXPECT_EQ(Extract("S:\\ARC.ZIP").size(), rewrite.members);
            EXPECT_FALSE(std::filesystem::exists(Host("ARC.!!!", 'S')));
            for (auto& [name, bytes] : old_) WriteFile(Host(name, 'S'), bytes);
          }
          if (!fired) break;
          ASSERT_LT(nth, 2000);
        }
        EXPECT_GT(failures, 0) << rewrite.name << " " << static_cast<int>(op);
      }
    }
  }
}

TEST_F(Reliability, FullDiskInEachPassLeavesTheOldArchive) {
  MakeOldArchive();
  // Where the bytes of a successful run go: the copied members, then the two new members, then the
  // directory and the end record.
  ASSERT_EQ(AddNew(), 0);
  auto members = Members("S:\\ARC.ZIP");
  ASSERT_EQ(members.size(), 5u);
  const CentralFields& last = members.back().central;
  uint64_t copied = members[3].central.LocalOffset();
  uint64_t data = last.LocalOffset() + 30 + last.NameLength() + last.CompressedSize();
  ASSERT_LT(copied, data);
  for (auto& [name, bytes] : old_) WriteFile(Host(name, 'S'), bytes);

  struct Case {
    const char* pass;
    uint64_t room;  // bytes free beside the old archive
  } cases[] = {{"copy", copied / 2}, {"add", (copied + data) / 2}, {"directory", data + 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    Map(oldSize_ + c.room);
    EXPECT_EQ(AddNew(), kDosWriteError);
    ExpectOldArchive();
  }
}

TEST_F(Reliability, SourceThatCannotBeOpenedOrEndsEarlyRollsBack) {
  MakeOldArchive();
  // The first open of a rewrite is the old archive's (it stays open through the rewrite); the second is the
  // first source.
  DosInjectFault(DosFaultOp::kOpen, 2, kDosAccessDenied);
  EXPECT_EQ(AddNew(), kDosAccessDenied);
  DosClearFaults();
  ExpectOldArchive();

  // A source that shrinks while it is compressed: an error, never a member shorter than recorded.
  for (MethodPreference preference : {MethodPreference::kStore, MethodPreference::kDeflate}) {
    SCOPED_TRACE(int(preference));
    std::string src = Source("NEW/SHRINKS.TXT", SampleText(50000, 1));
    bool cut = false;
    engine_.SetProgress([&](uint32_t, uint32_t) {
      if (!cut) std::filesystem::resize_file(Host("NEW/SHRINKS.TXT"), 5000);
      cut = true;
      return true;
    });
    EXPECT_EQ(Zip("S:\\ARC.ZIP", {src}, preference), kDosReadError);
    engine_.SetProgress({});
    ExpectOldArchive();
  }
}

TEST_F(Reliability, ReadOnlyArchiveIsNotRewritten) {
  // A read-only archive can be listed and extracted, but no rewrite may replace it: each refuses with 5
  // before anything is renamed, so the archive, its attribute and its directory are as they were.
  MakeOldArchive();
  std::filesystem::permissions(Host("ARC.ZIP", 'S'), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  old_ = Snapshot(Host("", 'S'));
  engine_.SetMemberComment([](const CentralFields&, const std::string&, uint8_t*&, uint16_t&) { return false; });
  struct Case {
    const char* name;
    std::function<uint16_t()> run;
  } cases[] = {
      {"add", [&] { return AddNew(); }},
      {"delete", [&] { return DeleteFrom("S:\\ARC.ZIP", "TWO.BIN"); }},
      {"comments", [&] { return RewriteCommentsIn("S:\\ARC.ZIP", "*.*"); }},
      {"refresh",
       [&] {
         engine_.OpenArchive("S:\\ARC.ZIP");
         engine_.RefreshMembers();
         uint16_t result = engine_.LastEngineError();
         engine_.CloseArchive();
         return result;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), kDosAccessDenied);
    ExpectOldArchive();
    uint8_t attributes = 0;
    EXPECT_EQ(DosGetAttributes("S:\\ARC.ZIP", attributes), 0);
    EXPECT_TRUE(attributes & kAttrReadOnly);
  }
  engine_.SetMemberComment({});
}

TEST_F(Reliability, ProgressAnsweringFalseStopsAndRollsBack) {
  MakeOldArchive();
  for (MethodPreference preference : {MethodPreference::kStore, MethodPreference::kDeflate}) {
    SCOPED_TRACE(int(preference));
    engine_.SetProgress([&](uint32_t, uint32_t) { return false; });
    EXPECT_EQ(Zip("S:\\ARC.ZIP", {Source("NEW/BIG.TXT", SampleText(30000, 1))}, preference), kErrUserStop);
    engine_.SetProgress({});
    ExpectOldArchive();
  }
}

TEST_F(Reliability, LeftoverWorkFileStopsTheRewriteAndIsKept) {
  MakeOldArchive();
  WriteFile(Host("ARC.!!!", 'S'), ToBytes("the only copy, perhaps"));
  auto before = Snapshot(Host("", 'S'));
  EXPECT_EQ(AddNew(), kErrWorkFileExists);
  EXPECT_EQ(Snapshot(Host("", 'S')), before);
  EXPECT_EQ(DeleteFrom("S:\\ARC.ZIP", "*.*"), kErrWorkFileExists);
  EXPECT_EQ(Snapshot(Host("", 'S')), before);
}

TEST_F(Reliability, FailedAllocationsReportNoMemoryAndLeaveTheArchive) {
  MakeOldArchive();
  std::string four = Source("NEW/FOUR.TXT", SampleText(5000, 4));
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    engine_.OpenArchive("S:\\ARC.ZIP");
    ASSERT_EQ(engine_.LastEngineError(), 0);
    ScopedSpecList specs(engine_);
    ASSERT_TRUE(engine_.AddExactName(specs, four));
    engine_.Memory().FailAllocation(nth);
    engine_.ZipFiles(specs);
    bool fired = engine_.Memory().Counted() >= nth;
    engine_.Memory().FailAllocation(0);
    specs.Free();
    uint16_t result = engine_.LastEngineError();
    engine_.CloseArchive();
    if (!fired) {
      EXPECT_EQ(result, 0);
      break;
    }
    EXPECT_EQ(result, kErrNoMemory);
    ExpectOldArchive();
    ASSERT_LT(nth, 500);
  }
}

TEST_F(Reliability, CallbackThatThrowsRollsBackAndReleasesTheEntries) {
  // A call-back may fail by throwing (out of memory while it builds a text, or anything else): the
  // exception stops the operation as a failed allocation does and never leaves the engine.
  MakeOldArchive();
  struct Case {
    const char* name;
    std::function<void(int)> install;
    bool deleting;  // the operation is DeleteMembers or RewriteComments rather than an add
  } cases[] = {
      {"BeforeMember",
       [&](int k) { engine_.SetBeforeMember([=](uint8_t, const std::string&) { ThrowFromCallback(k); }); },
       false},
      {"Progress",
       [&](int k) {
         engine_.SetProgress([=](uint32_t, uint32_t) -> bool {
           ThrowFromCallback(k);
           return true;
         });
       },
       false},
      {"AfterMember",
       [&](int k) {
         engine_.SetAfterMember([=](const CentralFields&, const std::string&, uint16_t) -> bool {
           ThrowFromCallback(k);
           return true;
         });
       },
       false},
      {"MemberComment",
       [&](int k) {
         engine_.SetMemberComment(
             [=](const CentralFields&, const std::string&, uint8_t*&, uint16_t&) -> bool {
               ThrowFromCallback(k);
               return true;
             });
       },
       false},
      {"MemberComment (comments)",
       [&](int k) {
         engine_.SetMemberComment(
             [=](const CentralFields&, const std::string&, uint8_t*&, uint16_t&) -> bool {
               ThrowFromCallback(k);
               return true;
             });
       },
       true},
      {"BeforeMember (delete)",
       [&](int k) { engine_.SetBeforeMember([=](uint8_t, const std::string&) { ThrowFromCallback(k); }); },
       true},
  };
  for (const Case& c : cases) {
    for (int kind : kThrowKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + ThrowKindName(kind));
      c.install(kind);
      uint16_t result = 0;
      if (!c.deleting) {
        result = AddNew();
      } else if (std::string(c.name).find("delete") != std::string::npos) {
        result = DeleteFrom("S:\\ARC.ZIP", "TWO.BIN");
      } else {
        result = RewriteCommentsIn("S:\\ARC.ZIP", "TWO.BIN");
      }
      engine_.SetBeforeMember({});
      engine_.SetProgress({});
      engine_.SetAfterMember({});
      engine_.SetMemberComment({});
      EXPECT_EQ(result, kErrNoMemory);
      EXPECT_EQ(EngineInternals::EntryBlocksInUse(engine_), 0u) << "entries of the rewrite were not released";
      ExpectOldArchive();
    }
  }
}

}  // namespace
}  // namespace csk::test
