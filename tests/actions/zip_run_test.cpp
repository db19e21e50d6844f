// The zip run's rules: freshen replaces only members whose file is newer and adds nothing, update also adds
// what matched no member, move deletes the sources of the members written and only after a run that
// succeeded (none after a failure or a cancel), a new archive that does not complete is removed, a break
// between two files undoes the rewrite, the archive is opened or created by the action, a floppy target is
// built in the work directory and copied, the comment hooks, and the summary's figures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "actions/zip_run.h"
#include "engine/engine_errors.h"
#include "platform/files/dos_files.h"
#include "support/host_files.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

using actions::ZipAction;
using actions::ZipOutcome;

constexpr uint16_t kYear1990 = (10 << 9) | (1 << 5) | 1;   // 1990-01-01: older than any file written now
constexpr uint16_t kYear2100 = (120 << 9) | (1 << 5) | 1;  // 2100-01-01: newer than any file written now

struct Member {
  std::string name;
  uint32_t crc;
  uint16_t date;
  std::string comment;
};

// A user's Cancel during a run: asked for once `members` members have been written (-1: never), or, with
// inMember, inside the member that comes next. Hooks() hands the run the hooks that count and ask.
struct CancelAfter {
  int members;
  bool inMember;
  int written = 0;
  bool stop = false;

  actions::ZipHooks Hooks() {
    actions::ZipHooks hooks;
    hooks.afterMember = [this](const CentralFields&, const std::string&, uint16_t error) {
      if (error == 0 && ++written == members && !inMember) stop = true;
    };
    hooks.progress = [this](uint32_t, uint32_t) {
      if (inMember && written == members) stop = true;
    };
    hooks.cancelled = [this] { return stop; };
    return hooks;
  }
};

class ZipRun : public ::testing::Test {
 protected:
  // T: is unlimited, S: holds sCapacity bytes (0: unlimited), A: is the floppy of aCapacity bytes.
  void Map(uint64_t sCapacity = 0, uint64_t aCapacity = 0) {
    for (const char* d : {"t", "s", "a"}) std::filesystem::create_directories(temp_.path() / d);
    std::string map = "C=/;T=" + (temp_.path() / "t").string() + ";S=" + (temp_.path() / "s").string();
    if (sCapacity) map += ":" + std::to_string(sCapacity);
    map += ";A=" + (temp_.path() / "a").string();
    if (aCapacity) map += ":" + std::to_string(aCapacity);
    setenv("CSK_DRIVES", map.c_str(), 1);
    DosResetDrives();
  }
  void SetUp() override { Map(); }
  void TearDown() override {
    DosClearBreak();
    unsetenv("CSK_DRIVES");
    DosResetDrives();
  }

  std::filesystem::path Host(const std::string& relative, char drive = 'T') const {
    return temp_.path() / std::string(1, static_cast<char>(drive - 'A' + 'a')) / relative;
  }
  // A file below T: with the given text; its DOS path.
  std::string Put(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories(Host(relative).parent_path());
    WriteFile(Host(relative), ToBytes(text));
    std::string dos = "T:\\" + relative;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    return dos;
  }
  // An archive T:\ARC.ZIP of stored members with the given names, texts and dates.
  std::string PutArchive(const std::vector<std::tuple<std::string, std::string, uint16_t>>& members) {
    ZipArchive a;
    for (const auto& [name, text, date] : members) {
      ZipMember m;
      m.name = name;
      m.data = ToBytes(text);
      m.date = date;
      a.members.push_back(m);
    }
    WriteFile(Host("ARC.ZIP"), BuildZip(a));
    return "T:\\ARC.ZIP";
  }

  std::vector<Member> Members(const std::string& archive) {
    Engine reader;
    reader.OpenArchive(archive);
    EXPECT_EQ(reader.LastEngineError(), 0) << archive;
    reader.SetOptions(kOptKeepComments);
    ScopedEntryList list(reader);
    SpecList all;
    reader.ReadDirectory(list, all);
    std::vector<Member> out;
    for (const ZipEntry* e = list.head; e; e = e->next) {
      std::string comment = e->comment ? std::string(reinterpret_cast<const char*>(e->comment),
                                                     e->central.CommentLength())
                                       : "";
      out.push_back({std::string(e->Name()), e->central.Crc(), e->central.Date(), comment});
    }
    return out;
  }
  static std::vector<std::string> Names(const std::vector<Member>& members) {
    std::vector<std::string> names;
    for (const Member& m : members) names.push_back(m.name);
    return names;
  }

  actions::ZipResult Run(const actions::ZipRequest& request, const actions::ZipHooks& hooks = {}) {
    return actions::RunZip(engine_, request, hooks);
  }

  TempDir temp_;
  Engine engine_;
};

// Freshen and update against one archive: a member older than its file (named in other letters), a member
// newer than its file, and a file that matches no member.
TEST_F(ZipRun, FreshenReplacesOnlyNewerFilesAndUpdateAlsoAddsTheRest) {
  struct Case {
    ZipAction action;
    std::vector<std::string> names;    // the members afterwards, in order
    std::vector<std::string> written;  // the files compressed in
  } cases[] = {
      {ZipAction::kFreshen, {"old.txt", "NEW.TXT"}, {"T:\\IN\\OLD.TXT"}},
      {ZipAction::kUpdate, {"old.txt", "NEW.TXT", "EXTRA.TXT"}, {"T:\\IN\\OLD.TXT", "T:\\IN\\EXTRA.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.size());
    std::string archive =
        PutArchive({{"old.txt", "old member", kYear1990}, {"NEW.TXT", "new member", kYear2100}});
    actions::ZipRequest request;
    request.archivePath = archive;
    request.action = c.action;
    request.files = {Put("IN/OLD.TXT", "fresh text"), Put("IN/NEW.TXT", "stale text"), Put("IN/EXTRA.TXT", "more")};
    std::vector<std::tuple<std::string, std::string, bool>> decisions;
    actions::ZipHooks hooks;
    hooks.freshenDecision = [&](const std::string& member, const std::string& file, bool replaced) {
      decisions.emplace_back(member, file, replaced);
    };
    actions::ZipResult r = Run(request, hooks);
    ASSERT_EQ(r.outcome, ZipOutcome::kDone) << r.lastError;
    EXPECT_EQ(r.written, c.written);
    EXPECT_EQ(r.filesWritten, c.written.size());
    EXPECT_EQ(decisions, (std::vector<std::tuple<std::string, std::string, bool>>{
                             {"old.txt", "T:\\IN\\OLD.TXT", true}, {"NEW.TXT", "T:\\IN\\NEW.TXT", false}}));
    std::vector<Member> members = Members(archive);
    ASSERT_EQ(Names(members), c.names);
    // The replaced member holds the file and takes its date; the newer member is untouched.
    EXPECT_EQ(members[0].crc, ReferenceCrc(ToBytes("fresh text")));
    EXPECT_GT(members[0].date, kYear1990);
    EXPECT_EQ(members[1].crc, ReferenceCrc(ToBytes("new member")));
    EXPECT_EQ(members[1].date, kYear2100);
  }
}

TEST_F(ZipRun, MoveDeletesSourcesOnlyAfterASuccessfulRun) {
  struct Case {
    const char* what;
    char drive;            // of the archive
    uint64_t sCapacity;    // of drive S:
    int cancelAfter;       // members written before the user stops (-1: never)
    bool cancelInMember;   // the stop comes inside the next member instead
    ZipOutcome outcome;
    uint16_t error;
  } cases[] = {
      {"success", 'T', 0, -1, false, ZipOutcome::kDone, 0},
      {"full disk", 'S', 300, -1, false, ZipOutcome::kFailed, kDosWriteError},
      {"cancel between members", 'T', 0, 1, false, ZipOutcome::kCancelled, kErrUserStop},
      {"cancel inside a member", 'T', 0, 1, true, ZipOutcome::kCancelled, kErrUserStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Map(c.sCapacity);
    std::string archive = std::string(1, c.drive) + ":\\MOVED.ZIP";
    actions::ZipRequest request;
    request.archivePath = archive;
    request.action = ZipAction::kMove;
    request.method = MethodPreference::kStore;
    // The second A.TXT has the stored name of the first (file names only): it is not written, so it stays.
    request.files = {Put("M/A.TXT", std::string(2000, 'a')), Put("M/B.TXT", std::string(2000, 'b')),
                     Put("M/SUB/A.TXT", "same stored name")};
    CancelAfter cancel{c.cancelAfter, c.cancelInMember};
    actions::ZipResult r = Run(request, cancel.Hooks());
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.lastError, c.error);
    EXPECT_TRUE(r.created);
    bool done = c.outcome == ZipOutcome::kDone;
    EXPECT_EQ(std::filesystem::exists(Host("M/A.TXT")), !done);
    EXPECT_EQ(std::filesystem::exists(Host("M/B.TXT")), !done);
    EXPECT_TRUE(std::filesystem::exists(Host("M/SUB/A.TXT")));
    EXPECT_EQ(r.moved, done ? (std::vector<std::string>{"T:\\M\\A.TXT", "T:\\M\\B.TXT"}) : std::vector<std::string>{});
    // A new archive that did not complete is not left behind.
    EXPECT_EQ(std::filesystem::exists(Host("MOVED.ZIP", c.drive)), done);
    if (done) {
      EXPECT_EQ(Names(Members(archive)), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    }
    std::filesystem::remove_all(Host("M"));
    std::filesystem::remove(Host("MOVED.ZIP", c.drive));
  }
}

// With host names (the program's HostNames setting, csk's default) the files are host paths: members take
// their long names, and move deletes the host files written, never the one whose name was already taken.
TEST_F(ZipRun, MoveWithHostNamesDeletesTheHostFilesWritten) {
  Put("m/Long Name.txt", "long");
  Put("m/sub/Long Name.txt", "the same bare name");
  Put("m/b.txt", "b");
  actions::ZipRequest request;
  request.archivePath = "T:\\MOVED.ZIP";
  request.action = ZipAction::kMove;
  request.hostNames = true;
  request.files = {Host("m/Long Name.txt").string(), Host("m/sub/Long Name.txt").string(), Host("m/b.txt").string()};
  actions::ZipResult r = Run(request);
  ASSERT_EQ(r.outcome, ZipOutcome::kDone) << r.lastError;
  EXPECT_EQ(r.filesListed, 3u);
  EXPECT_EQ(r.filesWritten, 2u);
  EXPECT_EQ(r.moved, (std::vector<std::string>{request.files[0], request.files[2]}));
  EXPECT_FALSE(std::filesystem::exists(Host("m/Long Name.txt")));
  EXPECT_TRUE(std::filesystem::exists(Host("m/sub/Long Name.txt")));
  EXPECT_EQ(Names(Members("T:\\MOVED.ZIP")), (std::vector<std::string>{"Long Name.txt", "b.txt"}));
}

// Five long names of one short form get the aliases ~1 to ~5; the archive already holds the name of ~3, so
// that file is not written. Deleting the others renumbers the aliases of those left: move deletes each file
// written by what names it now, and never the one that was not written.
TEST_F(ZipRun, MoveDeletesTheFilesWrittenWhileTheirAliasesShift) {
  std::vector<std::string> hosts;
  for (const char* name : {"Aaaaaaaaa1.txt", "aaaaaaaaa1.txt", "AAaaaaaaa1.txt", "AAAaaaaaa1.txt", "AAAAaaaaa1.txt"}) {
    Put(std::string("M/") + name, std::string("content of ") + name);
    hosts.push_back(Host(std::string("M/") + name).string());
  }
  actions::ZipRequest request;
  request.archivePath = PutArchive({{"AAAAAA~3.TXT", "an older member", kYear1990}});
  request.action = ZipAction::kMove;
  request.method = MethodPreference::kStore;
  std::string third;
  for (const std::string& host : hosts) {
    std::string dos;
    ASSERT_EQ(HostToDosPath(host, dos), kDosOk);
    request.files.push_back(dos);
    if (dos == "T:\\M\\AAAAAA~3.TXT") third = host;
  }
  ASSERT_FALSE(third.empty());
  actions::ZipResult r = Run(request);
  ASSERT_EQ(r.outcome, ZipOutcome::kDone) << r.lastError;
  EXPECT_EQ(r.filesWritten, 4u);
  EXPECT_EQ(r.moved.size(), 4u);
  EXPECT_TRUE(r.notDeleted.empty());
  for (const std::string& host : hosts) EXPECT_EQ(std::filesystem::exists(host), host == third) << host;
}

// A source written to after it was read (a log that grew while the run went on) holds what the archive
// lacks: move leaves it and says so; the others go, a link to one of them too (its target gone first). By
// DOS paths and by host paths alike.
TEST_F(ZipRun, MoveKeepsASourceThatChangedAfterItWasRead) {
  for (bool hostNames : {false, true}) {
    SCOPED_TRACE(hostNames ? "host names" : "DOS paths");
    const std::string grows = Put("G/LOG.TXT", "first lines\n"), stays = Put("G/OTHER.TXT", "other");
    std::filesystem::create_symlink("OTHER.TXT", Host("G/LINK.TXT"));
    actions::ZipRequest request;
    request.archivePath = "T:\\MOVED.ZIP";
    request.action = ZipAction::kMove;
    request.hostNames = hostNames;
    request.files = hostNames ? std::vector<std::string>{Host("G/LOG.TXT").string(), Host("G/OTHER.TXT").string(),
                                                         Host("G/LINK.TXT").string()}
                              : std::vector<std::string>{grows, stays, "T:\\G\\LINK.TXT"};
    actions::ZipHooks hooks;
    hooks.afterMember = [this](const CentralFields&, const std::string& file, uint16_t) {
      if (file.find("LOG.TXT") == std::string::npos) return;
      std::ofstream(Host("G/LOG.TXT"), std::ios::app) << "a line written after the read\n";
    };
    actions::ZipResult r = Run(request, hooks);
    ASSERT_EQ(r.outcome, ZipOutcome::kDone) << r.lastError;
    EXPECT_EQ(r.moved, (std::vector<std::string>{request.files[1], request.files[2]}));
    EXPECT_EQ(r.changed, (std::vector<std::string>{request.files[0]}));
    EXPECT_TRUE(r.notDeleted.empty());
    EXPECT_TRUE(std::filesystem::exists(Host("G/LOG.TXT")));
    EXPECT_FALSE(std::filesystem::exists(Host("G/OTHER.TXT")));
    EXPECT_FALSE(std::filesystem::is_symlink(Host("G/LINK.TXT")));
    std::filesystem::remove_all(Host("G"));
    std::filesystem::remove(Host("MOVED.ZIP"));
  }
}

// A cancel, wherever it comes, leaves an old archive byte for byte: inside a member and between members of
// an add, in update's refresh pass, and in update's add pass after the refresh pass has rewritten the
// archive. No copy of update's is left behind.
TEST_F(ZipRun, ACancelledRunLeavesTheOldArchiveAsItWas) {
  struct Case {
    const char* what;
    ZipAction action;
    int cancelAfter;      // members written before the user stops
    bool cancelInMember;  // the stop comes inside the next member instead
  } cases[] = {
      {"add, inside a member", ZipAction::kAdd, 0, true},
      {"add, between members", ZipAction::kAdd, 1, false},
      {"update, refresh pass", ZipAction::kUpdate, 0, true},
      {"update, add pass", ZipAction::kUpdate, 1, true},
      {"update, between the passes", ZipAction::kUpdate, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string archive = PutArchive({{"OLD.TXT", "old member", kYear1990}});
    const std::vector<uint8_t> before = ReadFile(Host("ARC.ZIP"));
    actions::ZipRequest request;
    request.archivePath = archive;
    request.action = c.action;
    request.files = {Put("OLD.TXT", std::string(5000, 'o')), Put("NEW1.TXT", std::string(5000, 'n')),
                     Put("NEW2.TXT", std::string(5000, 'm'))};
    CancelAfter cancel{c.cancelAfter, c.cancelInMember};
    actions::ZipResult r = Run(request, cancel.Hooks());
    EXPECT_EQ(r.outcome, ZipOutcome::kCancelled);
    EXPECT_EQ(ReadFile(Host("ARC.ZIP")), before);
    EXPECT_FALSE(std::filesystem::exists(Host("ARC.!U!")));
    EXPECT_FALSE(std::filesystem::exists(Host("ARC.!!!")));
  }
}

// Update's copy of the archive goes once the run has succeeded; an earlier run's copy, which may be the only
// one of an archive, is never overwritten: the run does not start.
TEST_F(ZipRun, UpdateKeepsItsCopyOnlyWhileItRuns) {
  std::string archive = PutArchive({{"OLD.TXT", "old member", kYear1990}});
  actions::ZipRequest request;
  request.archivePath = archive;
  request.action = ZipAction::kUpdate;
  request.files = {Put("OLD.TXT", "fresh"), Put("NEW.TXT", "new")};
  actions::ZipResult r = Run(request);
  ASSERT_EQ(r.outcome, ZipOutcome::kDone);
  EXPECT_EQ(Names(Members(archive)), (std::vector<std::string>{"OLD.TXT", "NEW.TXT"}));
  EXPECT_FALSE(std::filesystem::exists(Host("ARC.!U!")));

  WriteFile(Host("ARC.!U!"), ToBytes("an earlier copy"));
  const std::vector<uint8_t> before = ReadFile(Host("ARC.ZIP"));
  r = Run(request);
  EXPECT_EQ(r.outcome, ZipOutcome::kFailed);
  EXPECT_EQ(r.lastError, kErrWorkFileExists);
  EXPECT_EQ(ReadFile(Host("ARC.ZIP")), before);
  EXPECT_EQ(ReadFile(Host("ARC.!U!")), ToBytes("an earlier copy"));
}

// A break of the file services (what csk's stop signals set) between two files: the next file is let in
// only for its first block, which stops the pass, so the rewrite is undone: an old archive is back byte for
// byte, a new one removed.
TEST_F(ZipRun, ABreakBetweenTwoFilesUndoesTheRewrite) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing archive" : "new archive");
    std::filesystem::remove(Host("ARC.ZIP"));
    if (existing) PutArchive({{"OLD.TXT", "the old member", kYear1990}});
    const Bytes before = existing ? ReadFile(Host("ARC.ZIP")) : Bytes{};
    actions::ZipRequest request;
    request.archivePath = "T:\\ARC.ZIP";
    request.method = MethodPreference::kStore;
    request.files = {Put("IN/A.TXT", "first file"), Put("IN/B.TXT", "second file")};
    std::vector<std::string> begun;
    actions::ZipHooks hooks;
    hooks.beforeMember = [&](uint8_t, const std::string& name) { begun.push_back(name); };
    hooks.afterMember = [&](const CentralFields&, const std::string&, uint16_t) { DosSetBreak(); };
    actions::ZipResult r = Run(request, hooks);
    DosClearBreak();
    EXPECT_EQ(r.outcome, ZipOutcome::kCancelled);
    EXPECT_EQ(r.lastError, kErrUserStop);
    EXPECT_EQ(begun, (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(std::filesystem::exists(Host("ARC.ZIP")), existing);
    if (existing) {
      EXPECT_EQ(ReadFile(Host("ARC.ZIP")), before);
    }
    EXPECT_FALSE(std::filesystem::exists(Host("ARC.!!!")));
  }
}

TEST_F(ZipRun, TheActionDecidesWhetherAMissingArchiveIsCreated) {
  WriteFile(Host("NOTZIP.ZIP"), ToBytes("not an archive"));
  std::string file = Put("F.TXT", "text");
  struct Case {
    const char* archive;
    ZipAction action;
    ZipOutcome outcome;
    uint16_t error;
  } cases[] = {
      {"T:\\MISSING.ZIP", ZipAction::kFreshen, ZipOutcome::kNotFound, kDosFileNotFound},
      {"T:\\MISSING.ZIP", ZipAction::kUpdate, ZipOutcome::kNotFound, kDosFileNotFound},
      {"T:\\NOTZIP.ZIP", ZipAction::kAdd, ZipOutcome::kCannotOpen, kErrNoEndRecord},
      {"T:\\NODIR\\NEW.ZIP", ZipAction::kAdd, ZipOutcome::kCannotCreate, kDosPathNotFound},
      {"T:\\NEW.ZIP", ZipAction::kAdd, ZipOutcome::kDone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    actions::ZipRequest request;
    request.archivePath = c.archive;
    request.action = c.action;
    request.files = {file};
    actions::ZipResult r = Run(request);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.lastError, c.error);
    EXPECT_EQ(r.created, c.outcome == ZipOutcome::kDone);
  }
  EXPECT_FALSE(std::filesystem::exists(Host("MISSING.ZIP")));
  EXPECT_EQ(ReadFile(Host("NOTZIP.ZIP")), ToBytes("not an archive"));
}

// A floppy target: built in the work directory and copied to the floppy when complete; the work copy is
// removed once the copy is there, and kept (with nothing left on the floppy) when it does not fit.
TEST_F(ZipRun, FloppyTargetIsBuiltInTheWorkDirectoryAndCopied) {
  std::filesystem::create_directories(Host("WORK"));
  for (uint64_t floppy : {uint64_t{0}, uint64_t{200}}) {
    SCOPED_TRACE(floppy);
    Map(0, floppy);
    actions::ZipRequest request;
    request.archivePath = "A:\\DISK.ZIP";
    request.files = {Put("BIG.TXT", std::string(3000, 'x') + "tail")};
    request.method = MethodPreference::kStore;
    request.floppyTarget = true;
    request.workDir = "T:\\WORK";
    bool copying = false;
    actions::ZipHooks hooks;
    hooks.copyingToFloppy = [&] { copying = true; };
    actions::ZipResult r = Run(request, hooks);
    EXPECT_TRUE(copying);
    EXPECT_EQ(std::filesystem::exists(Host("WORK/DISK.ZIP")), floppy != 0);
    if (floppy == 0) {
      EXPECT_EQ(r.outcome, ZipOutcome::kDone);
      EXPECT_EQ(r.archivePath, "A:\\DISK.ZIP");
      EXPECT_EQ(Names(Members("A:\\DISK.ZIP")), (std::vector<std::string>{"BIG.TXT"}));
      std::filesystem::remove(Host("DISK.ZIP", 'A'));
    } else {
      EXPECT_EQ(r.outcome, ZipOutcome::kFloppyCopyFailed);
      EXPECT_FALSE(std::filesystem::exists(Host("DISK.ZIP", 'A')));
      EXPECT_EQ(r.archivePath, "T:\\WORK\\DISK.ZIP");
      EXPECT_EQ(Names(Members(r.archivePath)), (std::vector<std::string>{"BIG.TXT"}));
      std::filesystem::remove(Host("WORK/DISK.ZIP"));
    }
  }
}

TEST_F(ZipRun, CommentsComeFromTheHooks) {
  actions::ZipRequest request;
  request.archivePath = "T:\\C.ZIP";
  request.files = {Put("ONE.TXT", "one"), Put("TWO.TXT", "two")};
  std::vector<std::string> asked;
  actions::ZipHooks hooks;
  hooks.memberComment = [&](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    if (name == "TWO.TXT") return std::nullopt;
    return std::string(50, 'c');  // kept to its first 40 characters
  };
  hooks.archiveComment = [] { return std::optional<std::string>("the archive's comment"); };
  actions::ZipResult r = Run(request, hooks);
  ASSERT_EQ(r.outcome, ZipOutcome::kDone);
  EXPECT_EQ(asked, (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
  std::vector<Member> members = Members("T:\\C.ZIP");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].comment, std::string(actions::kMemberCommentLimit, 'c'));
  EXPECT_EQ(members[1].comment, "");
  Engine reader;
  reader.OpenArchive("T:\\C.ZIP");
  ScopedEntryList list(reader);
  SpecList all;
  reader.ReadDirectory(list, all);
  EXPECT_STREQ(reader.ArchiveCommentText(), "the archive's comment");
}

TEST(ZipRunFigures, SummaryLogLineAndEstimate) {
  struct Case {
    int64_t in, out;
    int percent;
  } cases[] = {{1000, 400, 60}, {1000, 1000, 0}, {0, 0, 0}, {1000, 1005, -1}, {3, 2, 33}, {200, 1, 100}};
  for (const Case& c : cases) EXPECT_EQ(actions::CompressionPercent(c.in, c.out), c.percent) << c.in << " " << c.out;

  actions::ZipResult r;
  r.filesWritten = 2;
  r.bytesIn = 1234567;
  r.bytesOut = 1000;
  r.moved = {"T:\\A", "T:\\B"};
  EXPECT_EQ(actions::ZipSummary(r, ZipAction::kMove, "ARC.ZIP"),
            (std::vector<std::string>{"Compressed 2 files to ARC.ZIP", "1,234,567 bytes compressed to 1,000 bytes",
                                      "100 percent compression", "2 files were MOVED"}));
  EXPECT_EQ(actions::ZipSummary(r, ZipAction::kAdd, "ARC.ZIP").size(), 3u);
  EXPECT_EQ(actions::ZipLogLine(r, ZipAction::kUpdate, "ARC.ZIP"), "Updated ARC.ZIP [1,234,567 bytes in 2 files]");
  EXPECT_EQ(actions::ZipLogLine(r, ZipAction::kFreshen, "ARC.ZIP"), "Freshened ARC.ZIP [1,234,567 bytes in 2 files]");
  EXPECT_EQ(actions::ZipLogLine(r, ZipAction::kMove, "ARC.ZIP"), "Created ARC.ZIP [1,234,567 bytes in 2 files]");
  EXPECT_EQ(actions::FloppySizeEstimate(3000000), 1501024u);
  EXPECT_EQ(actions::FloppySizeEstimate(3), 1026u);  // 1.5 rounds up
}

}  // namespace
}  // namespace csk::test
