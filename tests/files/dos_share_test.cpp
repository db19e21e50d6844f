// Share modes over host locks, exclusive creation, links under a name that is created, and the two steps of
// a rewrite that change names (set aside, put back), with and without the host's exchange of two names.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files/drive_fixture.h"
#include "platform/files/dos_files.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

using DosShares = DriveTest;

// Both opens come from this one process, so the lock has to belong to the open file; a lock owned
// by the process would never refuse its own second open.
TEST_F(DosShares, ShareModesRefuseEachOtherLikeDosShareModes) {
  WriteText(C() / "ARC.ZIP", "archive");
  struct Case {
    DosShare first;
    DosShare second;
    DosAccess secondAccess;
    uint16_t result;
  } cases[] = {
      {DosShare::kDenyWrite, DosShare::kDenyWrite, DosAccess::kReadOnly, kDosOk},  // two readers
      {DosShare::kDenyWrite, DosShare::kDenyAll, DosAccess::kReadWrite, kDosSharingViolation},
      {DosShare::kDenyAll, DosShare::kDenyWrite, DosAccess::kReadOnly, kDosSharingViolation},
      {DosShare::kDenyAll, DosShare::kDenyAll, DosAccess::kReadWrite, kDosSharingViolation},
      {DosShare::kDenyAll, DosShare::kDenyNone, DosAccess::kReadOnly,
       kDosOk},  // takes no lock, refused by none
      {DosShare::kDenyNone, DosShare::kDenyAll, DosAccess::kReadWrite, kDosOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.first) << " then " << static_cast<int>(c.second));
    // Both handles live for one pass of the loop, and the next case relies on their locks ending
    // with them: a deny-write left over from one case would refuse the deny-all that opens the
    // next.
    DosFile first, second;
    ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, first, c.first), kDosOk);
    EXPECT_EQ(DosOpen("C:\\ARC.ZIP", c.secondAccess, second, c.second), c.result);
    // A refused open must leave its handle closed, not half set up.
    EXPECT_EQ(second.IsOpen(), c.result == kDosOk);
  }
  // Closing an open ends its share mode.
  DosFile held, next;
  ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, held, DosShare::kDenyAll), kDosOk);
  DosClose(held);
  // If the close had left its lock behind, this would end like the deny-all after deny-all case,
  // with a sharing violation.
  EXPECT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, next, DosShare::kDenyAll), kDosOk);
}

// Deny-write can be shared and deny-all cannot, so a handle can move up to deny-all only when no
// other deny-write holder is left.
TEST_F(DosShares, ChangingAShareModeKeepsTheOldOneWhenRefused) {
  WriteText(C() / "ARC.ZIP", "archive");
  DosFile mine, reader, other;
  ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, mine, DosShare::kDenyWrite), kDosOk);
  ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadOnly, reader, DosShare::kDenyWrite), kDosOk);
  // The reader still holds its deny-write, which stands in the way of deny-all.
  EXPECT_EQ(DosSetShare(mine, DosShare::kDenyAll), kDosSharingViolation);
  EXPECT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, other, DosShare::kDenyAll), kDosSharingViolation);
  // With the reader gone, mine is the only holder and the same change now succeeds.
  DosClose(reader);
  EXPECT_EQ(DosSetShare(mine, DosShare::kDenyAll), kDosOk);
  EXPECT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadOnly, other, DosShare::kDenyWrite), kDosSharingViolation);
  EXPECT_TRUE(DosBeingChanged("C:\\ARC.ZIP"));
  // Stepping down lets readers in again without closing mine, so the file is never let go in
  // between.
  EXPECT_EQ(DosSetShare(mine, DosShare::kDenyWrite), kDosOk);
  EXPECT_FALSE(DosBeingChanged("C:\\ARC.ZIP"));
  EXPECT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadOnly, other, DosShare::kDenyWrite), kDosOk);
  // Deny-all needs write access.
  DosFile readOnly;
  // Both handles are closed first, so that no lock of theirs can account for the refusal below.
  DosClose(other);
  DosClose(mine);
  ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadOnly, readOnly), kDosOk);
  EXPECT_EQ(DosSetShare(readOnly, DosShare::kDenyAll), kDosAccessDenied);
}

TEST_F(DosShares, HeldStateTellsARunningRewriteFromALeftover) {
  EXPECT_EQ(DosHeldState("C:\\ARC.!!!"), DosHeld::kNoFile);
  WriteText(C() / "ARC.!!!", "left over");
  // The file exists but nobody has it open, which is what an interrupted rewrite leaves behind.
  EXPECT_EQ(DosHeldState("C:\\ARC.!!!"), DosHeld::kFree);
  DosFile reading, changing;
  ASSERT_EQ(DosOpen("C:\\ARC.!!!", DosAccess::kReadOnly, reading, DosShare::kDenyWrite), kDosOk);
  // A deny-write reader does not make the name held: the state tells of an exclusive holder, not
  // of any open handle.
  EXPECT_EQ(DosHeldState("C:\\ARC.!!!"), DosHeld::kFree);
  // The reader has to go first, or its deny-write would refuse the deny-all open that follows.
  DosClose(reading);
  ASSERT_EQ(DosOpen("C:\\ARC.!!!", DosAccess::kReadWrite, changing, DosShare::kDenyAll), kDosOk);
  EXPECT_EQ(DosHeldState("C:\\ARC.!!!"), DosHeld::kHeld);
}

TEST_F(DosShares, CreateNewNeverReplacesANameOrALink) {
  WriteText(C() / "OLD.ZIP", "old");
  // The link leads to a file that does not exist, so a test for existence that follows links would
  // wrongly take the name for free.
  fs::create_symlink(D() / "nowhere.zip", C() / "LINK.ZIP");
  DosFile f;
  EXPECT_EQ(DosCreateNew("C:\\OLD.ZIP", f), kDosFileExists);
  EXPECT_EQ(ReadText(C() / "OLD.ZIP"), "old");
  EXPECT_EQ(DosCreateNew("C:\\LINK.ZIP", f), kDosFileExists);
  // A create that went through the link would have made this file on D:.
  EXPECT_FALSE(fs::exists(D() / "nowhere.zip"));
  // The share mode is asked for in the create itself, so the new file is refused to others before
  // its first byte is written.
  ASSERT_EQ(DosCreateNew("C:\\NEW.ZIP", f, DosShare::kDenyAll), kDosOk);
  EXPECT_EQ(f.DosPath(), "C:\\NEW.ZIP");
  DosFile other;
  EXPECT_EQ(DosOpen("C:\\NEW.ZIP", DosAccess::kReadOnly, other, DosShare::kDenyWrite), kDosSharingViolation);
  uint32_t n = 0;
  EXPECT_EQ(DosWrite(f, "new", 3, n), kDosOk);
  DosClose(f);
  EXPECT_EQ(ReadText(C() / "NEW.ZIP"), "new");
}

// The two links cover both ways to write through one: A.TXT leads to a file that could be
// overwritten, B.TXT to one that could be brought into being.
TEST_F(DosShares, CreateReplacesALinkAndNeverWritesThroughIt) {
  WriteText(D() / "outside.txt", "outside");
  fs::create_symlink(D() / "outside.txt", C() / "A.TXT");
  fs::create_symlink(D() / "created.txt", C() / "B.TXT");
  for (const char* name : {"A.TXT", "B.TXT"}) {
    SCOPED_TRACE(name);
    // WriteDos goes through DosCreate, which accepts a taken name where DosCreateNew refuses it;
    // what it replaces is the link itself.
    ASSERT_EQ(WriteDos(std::string("C:\\") + name, "member"), kDosOk);
    EXPECT_FALSE(fs::is_symlink(C() / name));
    EXPECT_EQ(ReadText(C() / name), "member");
  }
  EXPECT_EQ(ReadText(D() / "outside.txt"), "outside");
  EXPECT_FALSE(fs::exists(D() / "created.txt"));
}

TEST_F(DosShares, LinksAndOpenFilesAreKnownForWhatTheyLeadTo) {
  WriteText(C() / "real" / "long-archive-name.zip", "archive");
  fs::create_symlink(C() / "real" / "long-archive-name.zip", C() / "LINK.ZIP");
  std::string target;
  ASSERT_EQ(DosFollowLinks("C:\\LINK.ZIP", target), kDosOk);
  // The archive's host name is too long for a DOS name and comes back as its short alias, while
  // "real" is valid as it stands and keeps its case.
  EXPECT_EQ(target, "C:\\real\\LONG-A~1.ZIP");
  ASSERT_EQ(DosFollowLinks("C:\\REAL\\LONG-A~1.ZIP", target), kDosOk);
  EXPECT_EQ(target, "C:\\REAL\\LONG-A~1.ZIP");  // not a link: the path as given
  fs::create_symlink(C() / "missing.zip", C() / "DANGLING.ZIP");
  // A link that leads nowhere gives the result of a missing file, not the path of the link.
  EXPECT_EQ(DosFollowLinks("C:\\DANGLING.ZIP", target), kDosFileNotFound);

  DosFile archive, again;
  // One handle is opened through the link and one by the long name, so equal paths cannot be what
  // makes them the same file.
  ASSERT_EQ(DosOpen("C:\\LINK.ZIP", DosAccess::kReadOnly, archive), kDosOk);
  ASSERT_EQ(DosOpen("C:\\real\\long-archive-name.zip", DosAccess::kReadOnly, again), kDosOk);
  EXPECT_TRUE(DosSameFile(archive, again));
  // The link, the short alias and the long name in another case are three spellings of one file.
  for (const char* path : {"C:\\LINK.ZIP", "C:\\REAL\\LONG-A~1.ZIP", "c:\\real\\LONG-ARCHIVE-NAME.ZIP"}) {
    EXPECT_TRUE(DosPathIsFile(path, archive)) << path;
  }
  // The bytes equal those of the archive, so a comparison of contents would be fooled; only the
  // identity of the file counts.
  WriteText(C() / "OTHER.ZIP", "archive");
  EXPECT_FALSE(DosPathIsFile("C:\\OTHER.ZIP", archive));
  EXPECT_FALSE(DosPathIsFile("C:\\MISSING.ZIP", archive));
}

// The parameter picks the way names are changed: true leaves the service as it is, false turns the
// exchange off. The expected results are the same for both.
class DosSetAsides : public DriveTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    if (!GetParam()) DosDisableExchange();  // the two steps of a host without the exchange
  }
};

TEST_P(DosSetAsides, SetAsideAndPutBackMoveTheNamesAndKeepModeAndOwner) {
  WriteText(C() / "ARC.ZIP", "old archive");
  // A plain create under the common umask 022 gives 0644, so finding 0640 on the new file shows
  // that the mode was carried over.
  ASSERT_EQ(chmod((C() / "ARC.ZIP").c_str(), 0640), 0);
  // Giving a file to another owner needs root, so for other users the owner checks are left out
  // and mode and group remain.
  const bool root = getuid() == 0;
  if (root) {
    ASSERT_EQ(chown((C() / "ARC.ZIP").c_str(), 65534, 65534), 0);
  }
  struct stat before;
  // Taken after chmod and chown, so that it holds the values the fresh file must take over.
  ASSERT_EQ(stat((C() / "ARC.ZIP").c_str(), &before), 0);
  DosFile archive, fresh;
  ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, archive, DosShare::kDenyAll), kDosOk);
  // The handles swap names here: archive follows the old bytes to the aside name, and fresh is a
  // new empty file under the archive's own name.
  ASSERT_EQ(DosSetAside("C:\\ARC.ZIP", archive, "C:\\ARC.!!!", fresh), kDosOk);
  EXPECT_EQ(archive.DosPath(), "C:\\ARC.!!!");
  EXPECT_EQ(fresh.DosPath(), "C:\\ARC.ZIP");
  EXPECT_EQ(ReadText(C() / "ARC.!!!"), "old archive");
  EXPECT_EQ(ReadText(C() / "ARC.ZIP"), "");
  struct stat after;
  ASSERT_EQ(stat((C() / "ARC.ZIP").c_str(), &after), 0);
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (root) {
    EXPECT_EQ(after.st_uid, before.st_uid);
  }
  // Both are held: no one else may read either while the rewrite runs.
  EXPECT_EQ(DosHeldState("C:\\ARC.ZIP"), DosHeld::kHeld);
  EXPECT_EQ(DosHeldState("C:\\ARC.!!!"), DosHeld::kHeld);
  uint32_t n = 0;
  // A half-written rewrite gives ARC.ZIP bytes that the put-back has to throw away.
  ASSERT_EQ(DosWrite(fresh, "half", 4, n), kDosOk);

  ASSERT_EQ(DosPutBack(archive, fresh), kDosOk);
  EXPECT_EQ(ReadText(C() / "ARC.ZIP"), "old archive");
  EXPECT_FALSE(fs::exists(C() / "ARC.!!!"));
  EXPECT_EQ(archive.DosPath(), "C:\\ARC.ZIP");
  // The name of fresh has been taken over by the archive. Closing it must not remove ARC.ZIP,
  // which the attribute check below confirms.
  DosClose(fresh);
  DosClose(archive);
  uint8_t attributes = 0;
  EXPECT_EQ(DosGetAttributes("C:\\ARC.ZIP", attributes), kDosOk);
  EXPECT_EQ(DosGetAttributes("C:\\ARC.!!!", attributes), kDosFileNotFound);
}

TEST_P(DosSetAsides, AFailedSetAsideChangesNothing) {
  WriteText(C() / "ARC.ZIP", "old archive");
  DosFile archive, fresh;
  ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, archive, DosShare::kDenyAll), kDosOk);
  struct Case {
    const char* what;
    DosFaultOp op;  // the step that fails
  } cases[] = {{"create", DosFaultOp::kCreate}, {"rename", DosFaultOp::kRename}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DosInjectFault(c.op, 1, kDosAccessDenied);
    // Whichever step fails, the caller gets that step's code, a closed fresh and both names as
    // before, so the same archive handle serves the next case.
    EXPECT_EQ(DosSetAside("C:\\ARC.ZIP", archive, "C:\\ARC.!!!", fresh), kDosAccessDenied);
    DosClearFaults();
    // The exchange is turned off again after the clearing, so that the second case runs the same
    // way as the first whatever the clearing resets.
    if (!GetParam()) DosDisableExchange();
    EXPECT_FALSE(fresh.IsOpen());
    EXPECT_EQ(ReadText(C() / "ARC.ZIP"), "old archive");
    EXPECT_FALSE(fs::exists(C() / "ARC.!!!"));
  }
  // An aside name that is taken; a name that leads to another file than the one held.
  WriteText(C() / "ARC.!!!", "taken");
  EXPECT_EQ(DosSetAside("C:\\ARC.ZIP", archive, "C:\\ARC.!!!", fresh), kDosFileExists);
  EXPECT_EQ(ReadText(C() / "ARC.!!!"), "taken");
  // The aside name is free again, so the next refusal can only come from the archive's name.
  fs::remove(C() / "ARC.!!!");
  // The handle still holds the file that is now MOVED.ZIP, while its old name leads to a newcomer.
  // Going by name alone would set aside the wrong file.
  fs::rename(C() / "ARC.ZIP", C() / "MOVED.ZIP");
  WriteText(C() / "ARC.ZIP", "another archive");
  EXPECT_EQ(DosSetAside("C:\\ARC.ZIP", archive, "C:\\ARC.!!!", fresh), kDosSharingViolation);
  EXPECT_EQ(ReadText(C() / "ARC.ZIP"), "another archive");
  EXPECT_FALSE(fs::exists(C() / "ARC.!!!"));
}

// The directory cache learns of names from the host's notifications; an exchange of two names reports two
// moves, after which both names must still be there (and, after the put-back's rename over the new file,
// only the archive's).
TEST_P(DosSetAsides, CachedDirectoriesKeepBothNamesOfAnExchange) {
  // Forty folders read twice, eighty reads in all, put the directory cache to work before any name
  // moves.
  for (int i = 0; i < 40; ++i) WriteText(C() / "WARM" / std::to_string(i) / "F.TXT", "x");
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 40; ++i) ASSERT_EQ(ReadDos("C:\\WARM\\" + std::to_string(i) + "\\F.TXT"), "x");
  }
  WriteText(C() / "ARC.ZIP", "old archive");
  uint8_t attributes = 0;
  // Asking for the name before it moves gives the cache an answer that the set-aside must not
  // leave stale.
  ASSERT_EQ(DosGetAttributes("C:\\ARC.ZIP", attributes), kDosOk);
  DosFile archive, fresh;
  ASSERT_EQ(DosOpen("C:\\ARC.ZIP", DosAccess::kReadWrite, archive, DosShare::kDenyAll), kDosOk);
  ASSERT_EQ(DosSetAside("C:\\ARC.ZIP", archive, "C:\\ARC.!!!", fresh), kDosOk);
  // Both questions go through the services and not to the host, because only there would a stale
  // cache show.
  EXPECT_EQ(DosGetAttributes("C:\\ARC.ZIP", attributes), kDosOk);
  EXPECT_EQ(DosGetAttributes("C:\\ARC.!!!", attributes), kDosOk);
  ASSERT_EQ(DosPutBack(archive, fresh), kDosOk);
  EXPECT_EQ(DosGetAttributes("C:\\ARC.ZIP", attributes), kDosOk);
  EXPECT_EQ(DosGetAttributes("C:\\ARC.!!!", attributes), kDosFileNotFound);
}

// Bool yields false and true, so each test of the suite runs once without the exchange and once
// with it; the names below tell the two runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Exchange, DosSetAsides, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Exchanged" : "RenamedThenCreated";
                         });

}  // namespace
}  // namespace csk::test
