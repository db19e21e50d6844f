// The engine among other programs and under a user's stop: an archive is held for the whole of a rewrite
// and while it is read, a work file that a running rewrite holds is no leftover, a break rolls a rewrite
// back, a rewrite through a link keeps the link, an extraction never writes over the archive it reads or
// asks about a member that names no file, and a source that cannot be opened is reported by its path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "writer_fixture.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

class RewriteSafety : public WriterTest {
 protected:
  void TearDown() override {
    DosClearBreak();
    WriterTest::TearDown();
  }
  void MakeArchive() {
    ASSERT_EQ(Zip("T:\\ARC.ZIP",
                  {Source("OLD/ONE.TXT", SampleText(3000, 1)), Source("OLD/TWO.TXT", SampleText(2000, 2))}),
              0);
    before_ = Snapshot(Host(""));
  }
  uint16_t AddThree(Engine& engine, DosShare share = DosShare::kDenyWrite) {
    std::string three = Source("NEW/THREE.TXT", SampleText(1000, 3));
    before_ = Snapshot(Host(""));
    engine.OpenArchive("T:\\ARC.ZIP", share);
    if (engine.LastEngineError() != 0) return engine.LastEngineError();
    ScopedSpecList specs(engine);
    EXPECT_TRUE(engine.AddExactName(specs, three));
    engine.ZipFiles(specs);
    return engine.LastEngineError();
  }
  void ExpectUnchanged() {
    EXPECT_EQ(Snapshot(Host("")), before_) << "a file changed, or one was left behind";
  }

  std::map<std::string, Bytes> before_;
};

TEST_F(RewriteSafety, AnArchiveHeldByAnotherOpenIsNotRewritten) {
  MakeArchive();
  for (DosShare held : {DosShare::kDenyWrite, DosShare::kDenyAll}) {
    SCOPED_TRACE(static_cast<int>(held));
    DosFile other;
    ASSERT_EQ(DosOpen("T:\\ARC.ZIP", DosAccess::kReadWrite, other, held), kDosOk);
    Engine engine;
    // Opened for a rewrite, or opened for reading and then rewritten: refused at once either way.
    EXPECT_EQ(AddThree(engine, DosShare::kDenyAll), kDosSharingViolation);
    engine.CloseArchive();
    ExpectUnchanged();
    if (held == DosShare::kDenyWrite) {
      EXPECT_EQ(AddThree(engine), kDosSharingViolation);
      engine.CloseArchive();
      ExpectUnchanged();
    }
  }
}

TEST_F(RewriteSafety, TheArchiveIsHeldFromOpenToCloseInItsShareMode) {
  MakeArchive();
  for (DosShare share : {DosShare::kDenyWrite, DosShare::kDenyAll}) {
    SCOPED_TRACE(static_cast<int>(share));
    Engine writer;
    ASSERT_EQ(AddThree(writer, share), 0);
    ASSERT_TRUE(EngineInternals::ArchiveFile(writer).IsOpen());  // the new archive, current after the commit
    DosFile reader;
    EXPECT_EQ(DosOpen("T:\\ARC.ZIP", DosAccess::kReadOnly, reader, DosShare::kDenyWrite),
              share == DosShare::kDenyAll ? kDosSharingViolation : kDosOk);
    DosClose(reader);
    DosFile rewriter;
    EXPECT_EQ(DosOpen("T:\\ARC.ZIP", DosAccess::kReadWrite, rewriter, DosShare::kDenyAll),
              kDosSharingViolation);
    writer.CloseArchive();
    EXPECT_EQ(DosOpen("T:\\ARC.ZIP", DosAccess::kReadWrite, rewriter, DosShare::kDenyAll), kDosOk);
    DosClose(rewriter);
    // The same engine opens its own current archive again without refusing itself.
    writer.OpenArchive("T:\\ARC.ZIP", share);
    EXPECT_EQ(writer.LastEngineError(), 0);
    writer.OpenArchive("T:\\ARC.ZIP");
    EXPECT_EQ(writer.LastEngineError(), 0);
    writer.CloseArchive();
  }
}

TEST_F(RewriteSafety, AWorkFileThatARewriteHoldsIsNoLeftover) {
  MakeArchive();
  WriteFile(Host("ARC.!!!"), ToBytes("another rewrite's work file"));
  DosFile held;
  ASSERT_EQ(DosOpen("T:\\ARC.!!!", DosAccess::kReadWrite, held, DosShare::kDenyAll), kDosOk);
  Engine engine;
  EXPECT_EQ(AddThree(engine), kDosSharingViolation);
  engine.CloseArchive();
  ExpectUnchanged();
  engine.CreateArchive("T:\\ARC.BAK");
  EXPECT_EQ(engine.LastEngineError(), kDosSharingViolation);
  DosClose(held);
  EXPECT_EQ(AddThree(engine), kErrWorkFileExists);
  engine.CloseArchive();
  ExpectUnchanged();
  // Beside a missing archive, nothing is created over the leftover's name.
  engine.CreateArchive("T:\\ARC.BAK");
  EXPECT_EQ(engine.LastEngineError(), kErrWorkFileExists);
  EXPECT_FALSE(fs::exists(Host("ARC.BAK")));
}

TEST_F(RewriteSafety, ABreakRollsEveryRewriteBack) {
  MakeArchive();
  const std::string three = Source("NEW/THREE.TXT", SampleText(1000, 3));
  before_ = Snapshot(Host(""));
  // Each rewrite runs on an archive opened for it; the break comes from inside a call-back, after the
  // last one that could answer "stop".
  auto run = [&](const std::function<void(Engine&)>& steps) {
    Engine engine;
    engine.OpenArchive("T:\\ARC.ZIP", DosShare::kDenyAll);
    steps(engine);
    uint16_t result = engine.LastEngineError();
    engine.CloseArchive();
    return result;
  };
  struct Case {
    const char* name;
    std::function<void(Engine&)> steps;
  } cases[] = {
      {"add",
       [&](Engine& e) {
         ScopedSpecList specs(e);
         EXPECT_TRUE(e.AddExactName(specs, three));
         e.SetAfterMember([](const CentralFields&, const std::string&, uint16_t) {
           DosSetBreak();
           return true;
         });
         e.ZipFiles(specs);
       }},
      {"delete",
       [&](Engine& e) {
         ScopedSpecList specs(e);
         EXPECT_TRUE(e.AddSpec(specs, "ONE.TXT"));
         e.SetBeforeMember([](uint8_t, const std::string&) { DosSetBreak(); });
         e.DeleteMembers(specs);
       }},
      {"archive comment",
       [&](Engine& e) {
         DosSetBreak();
         e.SetArchiveComment(reinterpret_cast<const uint8_t*>("new"), 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.steps), kErrUserStop);
    DosClearBreak();
    ExpectUnchanged();
  }
}

TEST_F(RewriteSafety, ARewriteThroughALinkRewritesWhereItLeads) {
  fs::create_directory(Host("REAL"));
  ASSERT_EQ(Zip("T:\\REAL\\R.ZIP", {Source("OLD/ONE.TXT", SampleText(3000, 1))}), 0);
  ASSERT_EQ(chmod(Host("REAL/R.ZIP").c_str(), 0600), 0);
  fs::create_symlink(Host("REAL/R.ZIP"), Host("LINK.ZIP"));
  ASSERT_EQ(
      Zip("T:\\LINK.ZIP", {Source("NEW/TWO.TXT", SampleText(500, 2)), "T:\\LINK.ZIP", "T:\\REAL\\R.ZIP"}), 0);
  EXPECT_TRUE(fs::is_symlink(Host("LINK.ZIP")));
  EXPECT_FALSE(fs::exists(Host("REAL/R.!!!")));
  EXPECT_EQ(fs::status(Host("REAL/R.ZIP")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> names;
  for (const ReadMember& m : Members("T:\\REAL\\R.ZIP")) names.push_back(m.name);
  // Neither the link nor the file it leads to was added to itself.
  EXPECT_EQ(names, (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
}

TEST_F(RewriteSafety, ExtractionNeverWritesOverTheArchiveItReads) {
  ZipArchive a;
  a.members = {Stored("EVIL.ZIP", "payload"), Stored("", "no name"), Stored("LINK.ZIP", "payload"),
               Stored("LONG-A~1.ZIP", "payload"), Stored("OTHER.TXT", "other")};
  Bytes bytes = BuildZip(a);
  WriteFile(Host("EVIL.ZIP"), bytes);
  WriteFile(Host("long-archive.zip"), bytes);
  fs::create_symlink(Host("EVIL.ZIP"), Host("LINK.ZIP"));
  for (const char* archive : {"T:\\EVIL.ZIP", "T:\\LONG-A~1.ZIP"}) {
    SCOPED_TRACE(archive);
    Engine reader;
    reader.OpenArchive(archive);
    ASSERT_EQ(reader.LastEngineError(), 0);
    reader.SetDestination("T:\\");
    std::vector<std::string> asked;
    std::map<std::string, uint16_t> results;
    reader.SetExtractQuery([&](const CentralFields&, const std::string& path) {
      asked.push_back(path);
      return true;
    });
    reader.SetAfterExtract([&](const CentralFields&, const std::string& path, uint16_t error) {
      results[path] = error;
      return true;
    });
    SpecList all;
    reader.ExtractMatching(all);
    const bool evil = std::string(archive) == "T:\\EVIL.ZIP";
    EXPECT_EQ(results["T:\\EVIL.ZIP"], evil ? kErrTargetIsOpen : 0);
    EXPECT_EQ(results["T:\\LINK.ZIP"], evil ? kErrTargetIsOpen : 0);
    EXPECT_EQ(results["T:\\LONG-A~1.ZIP"], evil ? 0 : kErrTargetIsOpen);
    EXPECT_EQ(results["T:\\"], kErrCannotCreate);  // the empty name
    EXPECT_EQ(results["T:\\OTHER.TXT"], 0);
    for (const std::string& path : asked) EXPECT_NE(path, "T:\\") << "asked about the destination itself";
    // The archive viewer's single members go the same way (here the last member's fields).
    ScopedEntryList list(reader);
    reader.ReadDirectory(list, all);
    ASSERT_NE(list.tail, nullptr);
    reader.ExtractMember(list.tail->central, archive);
    EXPECT_EQ(reader.LastEngineError(), kErrTargetIsOpen);
    // Testing writes nothing, so every member is tested.
    reader.SetTestOnly(true);
    results.clear();
    reader.ExtractMatching(all);
    for (auto& [path, error] : results) EXPECT_EQ(error, 0) << path;
    reader.CloseArchive();
    EXPECT_EQ(ReadFile(Host(evil ? "EVIL.ZIP" : "long-archive.zip")), bytes);
    // The members that were extracted were written over the other archive and the link: undo that.
    WriteFile(Host("EVIL.ZIP"), bytes);
    WriteFile(Host("long-archive.zip"), bytes);
    fs::remove(Host("LINK.ZIP"));
    fs::create_symlink(Host("EVIL.ZIP"), Host("LINK.ZIP"));
  }
}

TEST_F(RewriteSafety, ASourceThatCannotBeOpenedIsReportedByItsPath) {
  MakeArchive();
  std::vector<std::string> files = {Source("NEW/A.TXT", SampleText(400, 4)),
                                    Source("NEW/B.TXT", SampleText(500, 5))};
  before_ = Snapshot(Host(""));
  for (bool goOn : {false, true}) {
    SCOPED_TRACE(goOn);
    std::vector<std::pair<std::string, uint16_t>> reported;
    engine_.SetAfterMember([&](const CentralFields&, const std::string& path, uint16_t error) {
      reported.emplace_back(path, error);
      return goOn;
    });
    // The first open is the archive's; the second the first source's.
    DosInjectFault(DosFaultOp::kOpen, 2, kDosAccessDenied);
    uint16_t result = Zip("T:\\ARC.ZIP", files);
    DosClearFaults();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported[0], std::make_pair(files[0], kDosAccessDenied));
    if (!goOn) {
      EXPECT_EQ(result, kDosAccessDenied);
      EXPECT_EQ(reported.size(), 1u);
      ExpectUnchanged();
    } else {
      EXPECT_EQ(result, 0);
      std::vector<std::string> names;
      for (const ReadMember& m : Members("T:\\ARC.ZIP")) names.push_back(m.name);
      EXPECT_EQ(names, (std::vector<std::string>{"ONE.TXT", "TWO.TXT", "B.TXT"}));
    }
  }
  engine_.SetAfterMember({});
}

}  // namespace
}  // namespace csk::test
