// csk from the outside: its commands, options and messages, archives written by other programs (used as
// black boxes, each test skipping when its tool is absent), and damaged input, which must give a clear
// sentence, a non-zero exit, no leftover output file, and never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <set>

#include "cli/command.h"
#include "support/dos_stamps.h"
#include "support/drive_map.h"
#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

using cli::kCskVersion;

namespace fs = std::filesystem;

// The exit status of a shell line run in dir, and a file's text.
int Shell(const fs::path& dir, const std::string& line) { return RunShell(dir, line).exit; }
std::string Slurp(const fs::path& path) { return ReadText(path); }

struct RunResult {
  int exit = -1;
  std::string out, err;
};

class Csk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Dir("in"));
    fs::create_directory(Dir("out"));
  }
  fs::path Dir(const std::string& name) const { return temp_.path() / name; }

  RunResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::string line = ShellQuote(CSK_CLI_PATH);
    for (const auto& a : args) line += " " + ShellQuote(a);
    WriteFile(Dir("stdin"), ToBytes(input));
    line += " <" + ShellQuote(Dir("stdin").string()) + " >" + ShellQuote(Dir("stdout").string()) + " 2>" +
            ShellQuote(Dir("stderr").string());
    RunResult r;
    r.exit = RunShell(temp_.path(), line).exit;
    r.out = ReadText(Dir("stdout"));
    r.err = ReadText(Dir("stderr"));
    return r;
  }

  // Sample files of several kinds in in/: text, binary, empty, one byte, a long host name.
  std::vector<std::string> MakeInputs() {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 97) + " of the sample text\n";
    WriteFile(Dir("in/TEXT.TXT"), ToBytes(text));
    WriteFile(Dir("in/RANDOM.BIN"), RandomBytes(150000, 42));
    WriteFile(Dir("in/EMPTY.DAT"), {});
    WriteFile(Dir("in/ONE.DAT"), {0x7F});
    WriteFile(Dir("in/longer-name.data"), ToBytes(text.substr(0, 7777)));
    return {"TEXT.TXT", "RANDOM.BIN", "EMPTY.DAT", "ONE.DAT", "longer-name.data"};
  }

  // t reports every member ok, x reproduces every file byte for byte.
  void ExpectTestsAndExtracts(const fs::path& zip, const std::vector<std::string>& names) {
    RunResult t = Run({"t", zip.string()});
    EXPECT_EQ(t.exit, 0) << t.out << t.err;
    EXPECT_NE(t.out.find("Tested " + std::to_string(names.size()) + " files.  Found 0 bad files."), std::string::npos)
        << t.out;
    fs::remove_all(Dir("out"));
    RunResult x = Run({"x", zip.string(), "-d", Dir("out").string(), "-o"});
    EXPECT_EQ(x.exit, 0) << x.out << x.err;
    for (const auto& n : names) {
      EXPECT_EQ(ReadFile(Dir("out") / n), ReadFile(Dir("in") / n)) << n;
    }
  }

  TempDir temp_;
  ScopedEnv drives_{"CSK_DRIVES", std::nullopt};  // csk sees the default map
};

TEST_F(Csk, HelpDocumentsEveryCommandAndBadArgumentsAreExplained) {
  RunResult h = Run({"--help"});
  EXPECT_EQ(h.exit, 0);
  for (const char* s : {"csk l ARCHIVE", "csk t ARCHIVE", "csk x ARCHIVE", "--dir", "--overwrite", "--newer"}) {
    EXPECT_NE(h.out.find(s), std::string::npos) << s;
  }
  RunResult bad = Run({"q", "a.zip"});
  EXPECT_EQ(bad.exit, 2);
  EXPECT_NE(bad.err.find("unknown command"), std::string::npos);
  RunResult opt = Run({"x", "a.zip", "-z"});
  EXPECT_EQ(opt.exit, 2);
  EXPECT_NE(opt.err.find("Unknown option -z."), std::string::npos);
  RunResult none = Run({"t"});
  EXPECT_EQ(none.exit, 2);
  EXPECT_NE(none.err.find("name the archive"), std::string::npos);
}

ZipArchive SmallArchive() {
  ZipArchive a;
  ZipMember m1;
  m1.name = "DOCS/A.TXT";
  m1.data = ToBytes("alpha alpha alpha\n");
  m1.comment = "first member";
  m1.time = DosTime(9, 30, 0);
  m1.date = DosDate(2020, 6, 15);
  ZipMember m2;
  m2.name = "B.BIN";
  m2.data = ToBytes(std::string(3000, 'b'));
  a.members = {m1, m2};
  a.comment = "the archive comment";
  return a;
}

TEST_F(Csk, ListShowsMembersTotalsAndComments) {
  WriteFile(Dir("s.zip"), BuildZip(SmallArchive()));
  RunResult r = Run({"l", Dir("s.zip").string()});
  ASSERT_EQ(r.exit, 0) << r.err;
  for (const char* s : {"DOCS/A.TXT", "B.BIN", "first member", "the archive comment", "2020-06-15 09:30", "Stored",
                        "3018", "2 files"}) {
    EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  }
  // Control characters in archive texts never reach the terminal.
  ZipArchive evil;
  ZipMember m;
  m.name = "ESC\x1b[2J.TXT";
  m.data = ToBytes("x");
  m.comment = "bell\x07 and\nline";
  evil.members = {m};
  WriteFile(Dir("evil.zip"), BuildZip(evil));
  RunResult e = Run({"l", Dir("evil.zip").string()});
  EXPECT_EQ(e.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(e.out.find('\x07'), std::string::npos);
  EXPECT_NE(e.out.find("ESC?[2J.TXT"), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("bell? and\nline"), std::string::npos) << e.out;

  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", ReferenceCrc(ToBytes("alpha alpha alpha\n")));
  EXPECT_NE(r.out.find(crc), std::string::npos);
}

TEST_F(Csk, TestReportsEachMemberAndTheSummary) {
  ZipArchive a = SmallArchive();
  WriteFile(Dir("good.zip"), BuildZip(a));
  RunResult good = Run({"t", Dir("good.zip").string()});
  EXPECT_EQ(good.exit, 0);
  EXPECT_NE(good.out.find("DOCS/A.TXT tested ok\nB.BIN tested ok\nTested 2 files.  Found 0 bad files."),
            std::string::npos)
      << good.out;

  a.members[1].crc = 0xDEADBEEF;
  WriteFile(Dir("bad.zip"), BuildZip(a));
  RunResult bad = Run({"t", Dir("bad.zip").string()});
  EXPECT_EQ(bad.exit, 1);
  EXPECT_NE(bad.out.find("B.BIN FAILED test!"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("CRC-32 check failed"), std::string::npos);
  EXPECT_NE(bad.out.find("Tested 2 files.  Found 1 bad files."), std::string::npos);

  // Specs select members; options and specs may come in any order.
  RunResult one = Run({"t", Dir("good.zip").string(), "*.BIN"});
  EXPECT_NE(one.out.find("Tested 1 files."), std::string::npos) << one.out;
  RunResult nothing = Run({"t", Dir("good.zip").string(), "NONE.*"});
  EXPECT_EQ(nothing.exit, 1);
  EXPECT_NE(nothing.err.find("No member matches"), std::string::npos);
}

TEST_F(Csk, ExtractAsksBeforeOverwritingUnlessToldAndKeepsNewerFiles) {
  ZipArchive a = SmallArchive();
  WriteFile(Dir("s.zip"), BuildZip(a));
  std::string zip = Dir("s.zip").string(), out = Dir("out").string();

  RunResult first = Run({"x", "-d", out, zip});
  ASSERT_EQ(first.exit, 0) << first.err;
  EXPECT_EQ(ReadFile(Dir("out/DOCS/A.TXT")), a.members[0].data);
  EXPECT_NE(first.out.find("Extracted 3,018 bytes from 2 files."), std::string::npos) << first.out;

  WriteFile(Dir("out/DOCS/A.TXT"), ToBytes("mine"));
  // A file kept leaves the run incomplete: exit 1, with the count in the last line.
  RunResult no = Run({"x", zip, "-d", out}, "n\nn\n");
  EXPECT_EQ(no.exit, 1);
  EXPECT_NE(no.err.find("exists. Overwrite?"), std::string::npos);
  EXPECT_EQ(ReadFile(Dir("out/DOCS/A.TXT")), ToBytes("mine"));
  EXPECT_NE(no.out.find("Extracted 0 bytes from 0 files; 2 skipped.\n"), std::string::npos) << no.out;

  // No one to answer: nothing is replaced, no question is left open, and each file kept is named once.
  RunResult noInput = Run({"x", zip, "-d", out});
  EXPECT_EQ(noInput.exit, 1);
  EXPECT_EQ(ReadFile(Dir("out/DOCS/A.TXT")), ToBytes("mine"));
  EXPECT_EQ(noInput.err.find("Overwrite?"), std::string::npos) << noInput.err;
  for (const char* file : {"A.TXT exists; use -o to overwrite.\n", "B.BIN exists; use -o to overwrite.\n"}) {
    size_t at = noInput.err.find(file);
    EXPECT_NE(at, std::string::npos) << file << noInput.err;
    EXPECT_EQ(noInput.err.find(file, at + 1), std::string::npos) << file << noInput.err;
  }
  EXPECT_NE(noInput.out.find("; 2 skipped.\n"), std::string::npos) << noInput.out;

  RunResult yes = Run({"x", zip, "-d", out}, "y\ny\n");
  EXPECT_EQ(ReadFile(Dir("out/DOCS/A.TXT")), a.members[0].data) << yes.out << yes.err;

  // Newer only: the existing file (stamped now) is newer than the member from 2020.
  WriteFile(Dir("out/DOCS/A.TXT"), ToBytes("mine"));
  RunResult newer = Run({"x", "-no", zip, "-d", out});  // bundled flags
  EXPECT_EQ(ReadFile(Dir("out/DOCS/A.TXT")), ToBytes("mine"));
  EXPECT_NE(newer.out.find("not older"), std::string::npos) << newer.out;
  RunResult over = Run({"x", "--overwrite", zip, "--dir=" + out, "--", "*.TXT"});
  EXPECT_EQ(over.exit, 0) << over.err;
  EXPECT_EQ(ReadFile(Dir("out/DOCS/A.TXT")), a.members[0].data);
}

// A wheel-like archive of long names in folders, for the member patterns of every command.
ZipArchive WheelArchive() {
  ZipArchive a;
  for (const char* name : {"wheel/__init__.py", "wheel/macosx_libfile.py", "wheel/cli/pack.py",
                           "setuptools/bdist_wheel.py", "org/x/Main.class", "README"}) {
    ZipMember m;
    m.name = name;
    m.data = ToBytes(std::string("contents of ") + name + "\n");
    a.members.push_back(m);
  }
  return a;
}

// Patterns take whole names (the stumbles of the 8.3 rules: '*.cla' took '.class' files, '*macosx*' and
// '*_wheel.py' took every member or every '.py'), for l, t, x, d and c alike, and -x leaves members out.
TEST_F(Csk, PatternsSelectWholeNamesForEveryCommand) {
  const std::string zip = Dir("w.zip").string(), out = Dir("out").string();
  WriteFile(Dir("w.zip"), BuildZip(WheelArchive()));

  RunResult cla = Run({"l", zip, "*.cla"});
  EXPECT_EQ(cla.exit, 1);
  EXPECT_EQ(cla.out.find("Main.class"), std::string::npos) << cla.out;
  EXPECT_NE(cla.err.find("has no member matching *.cla"), std::string::npos) << cla.err;
  RunResult cls = Run({"l", zip, "*.CLASS", "readme"});
  EXPECT_EQ(cls.exit, 0) << cls.err;
  EXPECT_NE(cls.out.find("org/x/Main.class"), std::string::npos) << cls.out;
  EXPECT_NE(cls.out.find("README"), std::string::npos) << cls.out;
  EXPECT_NE(cls.out.find(" 2 files"), std::string::npos) << cls.out;

  RunResult t = Run({"t", zip, "*macosx*"});
  EXPECT_EQ(t.exit, 0) << t.err;
  EXPECT_NE(t.out.find("wheel/macosx_libfile.py tested ok\nTested 1 files."), std::string::npos) << t.out;

  RunResult x = Run({"x", zip, "-d", out, "*.py", "-x", "*_wheel.py", "wheel/cli/*"});
  EXPECT_EQ(x.exit, 0) << x.err;
  std::set<std::string> written;
  for (const auto& e : fs::recursive_directory_iterator(Dir("out"))) {
    if (e.is_regular_file()) written.insert(fs::relative(e.path(), Dir("out")).string());
  }
  EXPECT_EQ(written, (std::set<std::string>{"wheel/__init__.py", "wheel/macosx_libfile.py"}));

  RunResult c = Run({"c", zip, "wheel/cli/*", "a note"});
  EXPECT_EQ(c.exit, 0) << c.err;
  RunResult listed = Run({"l", zip});
  EXPECT_NE(listed.out.find("wheel/cli/pack.py\n          comment: a note\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("comment: a note", listed.out.find("comment: a note") + 1), std::string::npos);

  RunResult d = Run({"d", zip, "*macosx*", "*_wheel.py"});
  EXPECT_EQ(d.exit, 0) << d.err;
  EXPECT_NE(d.out.find("Deleting wheel/macosx_libfile.py\nDeleting setuptools/bdist_wheel.py\n"), std::string::npos)
      << d.out;
  EXPECT_NE(d.out.find("Deleted 2 members"), std::string::npos) << d.out;
  RunResult after = Run({"l", zip});
  EXPECT_NE(after.out.find(" 4 files"), std::string::npos) << after.out;
  for (const char* kept : {"wheel/__init__.py", "wheel/cli/pack.py", "org/x/Main.class", "README"}) {
    EXPECT_NE(after.out.find(kept), std::string::npos) << kept;
  }
}

// Stored members of these names, each holding its name; flags for every member.
ZipArchive NamedMembers(std::initializer_list<const char*> names, uint16_t flags = 0) {
  ZipArchive a;
  for (const char* name : names) {
    ZipMember m;
    m.name = name;
    m.flags = flags;
    m.data = ToBytes(name);
    a.members.push_back(m);
  }
  return a;
}

// d deletes exactly the members its patterns matched: a member without a folder does not stand for its
// namesakes in other folders.
TEST_F(Csk, DeleteTakesExactlyTheMatchedMembers) {
  WriteFile(Dir("s.zip"), BuildZip(NamedMembers({"setup.py", "pkg/setup.py"})));
  RunResult d = Run({"d", Dir("s.zip").string(), "setup.py"});
  EXPECT_EQ(d.exit, 0) << d.err;
  EXPECT_NE(d.out.find("Deleting setup.py\nDeleted 1 members"), std::string::npos) << d.out;
  RunResult after = Run({"l", Dir("s.zip").string()});
  EXPECT_NE(after.out.find("pkg/setup.py"), std::string::npos) << after.out;
  EXPECT_NE(after.out.find(" 1 file"), std::string::npos) << after.out;
  RunResult inFolder = Run({"d", Dir("s.zip").string(), "pkg/*"});
  EXPECT_EQ(inFolder.exit, 0) << inFolder.err;
  EXPECT_NE(inFolder.out.find("Deleting pkg/setup.py\nDeleted 1 members"), std::string::npos) << inFolder.out;
}

// Names of characters the 1252 code page cannot hold may share one 1252 form: d still deletes only the
// stored name that was matched.
TEST_F(Csk, DeleteKeepsANameThatSharesTheMatchedNamesOldForm) {
  // Flag 0x0800: the names are UTF-8.
  WriteFile(Dir("u.zip"),
            BuildZip(NamedMembers({"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE4\xB8\xAD\xE5\x9B\xBD.txt"}, 0x0800)));
  RunResult d = Run({"d", Dir("u.zip").string(), "\xE6\x97\xA5\xE6\x9C\xAC.txt"});
  EXPECT_EQ(d.exit, 0) << d.err;
  EXPECT_NE(d.out.find("Deleted 1 members"), std::string::npos) << d.out;
  RunResult after = Run({"l", Dir("u.zip").string()});
  EXPECT_NE(after.out.find("\xE4\xB8\xAD\xE5\x9B\xBD.txt"), std::string::npos) << after.out;
  EXPECT_EQ(after.out.find("\xE6\x97\xA5\xE6\x9C\xAC.txt"), std::string::npos) << after.out;
}

// One rule for every command: 0 when all that was asked was done, 1 when some of it was skipped or failed
// while the rest was done (the count in the last line), 2 when the run could not start.
TEST_F(Csk, ExitStatusFollowsOneRuleForEveryCommand) {
  ZipArchive a = SmallArchive();
  Bytes good = BuildZip(a);
  WriteFile(Dir("good.zip"), good);
  Bytes damaged = good;
  damaged[LayoutOf(a).directoryOffset + 2] ^= 0x40;  // the first central signature
  WriteFile(Dir("damaged.zip"), damaged);
  a.members[1].crc = 0xDEADBEEF;
  WriteFile(Dir("badcrc.zip"), BuildZip(a));
  const std::string g = Dir("good.zip").string(), d = Dir("damaged.zip").string();
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* lastLine;  // the end of stdout, or of stderr for a "csk:" line ("" when not checked)
  } cases[] = {
      {{"t", g}, 0, "Tested 2 files.  Found 0 bad files.\n"},
      {{"t", d}, 2, ""},
      {{"l", d}, 2, ""},
      {{"x", d, "-d", Dir("out").string()}, 2, ""},
      {{"t", Dir("badcrc.zip").string()}, 1, "Tested 2 files.  Found 1 bad files.\n"},
      {{"t", g, "*.BIN", "NONE.*"}, 1, "Tested 1 files.  Found 0 bad files.  1 patterns matched no member.\n"},
      {{"l", g, "*.BIN", "NONE.*"}, 1, "csk: 1 of the patterns matched no member.\n"},
      {{"x", g, "-d", Dir("out").string(), "*.BIN", "NONE.*"}, 1, "; 1 patterns matched no member.\n"},
      {{"t", Dir("missing.zip").string()}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args.back() : ""));
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit, c.exit) << r.out << r.err;
    std::string end(c.lastLine);
    const std::string& tail = end.rfind("csk:", 0) == 0 ? r.err : r.out;
    if (!end.empty()) {
      EXPECT_TRUE(tail.size() >= end.size() && tail.compare(tail.size() - end.size(), end.size(), end) == 0)
          << "ends with: " << end << "\n" << r.out << r.err;
    }
  }
}

TEST_F(Csk, WarnsAboutAnInterruptedRewrite) {
  WriteFile(Dir("KEEP.ZIP"), BuildZip(SmallArchive()));
  WriteFile(Dir("KEEP.!!!"), BuildZip(SmallArchive()));
  RunResult r = Run({"l", Dir("KEEP.ZIP").string()});
  EXPECT_EQ(r.exit, 0);
  EXPECT_NE(r.err.find("KEEP.!!!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("rename"), std::string::npos);
  EXPECT_NE(r.err.find("KEEP.ZIP"), std::string::npos);
}

// Damaged input: a clear sentence, a failing exit, no output file left behind, no crash.
TEST_F(Csk, DamagedArchivesGiveClearMessagesAndLeaveNothingBehind) {
  ZipArchive a = SmallArchive();
  Bytes zip = BuildZip(a);
  ZipLayout layout = LayoutOf(a);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
    std::set<std::string> left;  // files x leaves in the destination
  };
  std::vector<Case> cases;
  cases.push_back({"missing end record", Bytes(zip.begin(), zip.begin() + layout.endRecordOffset),
                   "not a ZIP archive", {}});
  cases.push_back({"text file", ToBytes(std::string(2000, 'x')), "not a ZIP archive", {}});
  cases.push_back({"text holding the signature", ToBytes(std::string(500, 'x') + "PK\x05\x06" + std::string(500, 'y')),
                   "truncated or damaged", {}});
  {
    Bytes b = zip;
    b[layout.directoryOffset + 2] ^= 0x40;
    cases.push_back({"flipped central signature", b, "archive is damaged", {}});
  }
  {
    Bytes b = zip;
    b[layout.directoryOffset + 4 + 38] = 0x77;  // local header offset of the first member far away
    b[layout.directoryOffset + 4 + 40] = 0x00;
    b[layout.directoryOffset + 4 + 41] = 0x70;
    cases.push_back({"local header offset past the end", b, "truncated or damaged", {"B.BIN"}});
  }
  {
    Bytes b = zip;
    b[layout.dataOffsets[1] + 10] ^= 0x01;  // stored data: decoded completely, left as decoded and flagged
    cases.push_back({"flipped stored byte", b, "CRC-32 check failed", {"A.TXT", "B.BIN"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Dir("d.zip"), c.bytes);
    RunResult t = Run({"t", Dir("d.zip").string()});
    EXPECT_GE(t.exit, 1);
    EXPECT_LE(t.exit, 2);
    EXPECT_NE((t.out + t.err).find(c.message), std::string::npos) << t.out << t.err;
    fs::remove_all(Dir("out"));
    fs::create_directory(Dir("out"));
    RunResult x = Run({"x", Dir("d.zip").string(), "-d", Dir("out").string(), "-j"});  // files only
    EXPECT_GE(x.exit, 1);
    EXPECT_LE(x.exit, 2);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(Dir("out"))) left.insert(e.path().filename().string());
    EXPECT_EQ(left, c.left);
  }
  // Truncation at every 97th byte never crashes and never succeeds.
  for (size_t cut = 0; cut < zip.size(); cut += 97) {
    WriteFile(Dir("cut.zip"), Bytes(zip.begin(), zip.begin() + static_cast<long>(cut)));
    RunResult t = Run({"t", Dir("cut.zip").string()});
    EXPECT_GE(t.exit, 1) << cut;
    EXPECT_LE(t.exit, 2) << cut;
    EXPECT_EQ(t.err.find("result "), std::string::npos) << t.err;  // never a bare number
  }
}

TEST_F(Csk, ArchivesWrittenByZipReadBack) {
  CSK_REQUIRE_TOOL("zip");
  auto names = MakeInputs();
  std::string list;
  for (const auto& n : names) list += " " + ShellQuote(n);
  for (int level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    fs::path zip = Dir("z" + std::to_string(level) + ".zip");
    ASSERT_TRUE(
        ShellSucceeds(Dir("in"), "zip -q -" + std::to_string(level) + " " + ShellQuote(zip.string()) + list));
    ExpectTestsAndExtracts(zip, names);
  }
  // Archive and member comments, and a member from a pipe (sizes after the data, flag 0x0008).
  fs::path zc = Dir("zc.zip");
  ASSERT_TRUE(ShellSucceeds(Dir("in"),
                            "printf 'archive note\\n' | zip -q -z " + ShellQuote(zc.string()) + " TEXT.TXT"));
  ASSERT_TRUE(ShellSucceeds(Dir("in"),
                            "printf 'member note\\n' | zip -q -c " + ShellQuote(zc.string()) + " ONE.DAT"));
  RunResult l = Run({"l", zc.string()});
  EXPECT_NE(l.out.find("archive note"), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("member note"), std::string::npos) << l.out;
  ExpectTestsAndExtracts(zc, {"TEXT.TXT", "ONE.DAT"});
  fs::path zp = Dir("zp.zip");
  ASSERT_TRUE(ShellSucceeds(Dir("in"), "cat TEXT.TXT | zip -q -fz- - - | cat > " + ShellQuote(zp.string())));
  Bytes piped = ReadFile(zp);
  ASSERT_GT(piped.size(), 10u);
  ASSERT_EQ(piped[6] & 0x08, 0x08);  // the sizes follow the data
  RunResult t = Run({"t", zp.string()});
  EXPECT_EQ(t.exit, 0) << t.out << t.err;
  RunResult x = Run({"x", zp.string(), "-d", Dir("out").string(), "-o"});
  EXPECT_EQ(x.exit, 0);
  EXPECT_EQ(ReadFile(Dir("out/-")), ReadFile(Dir("in/TEXT.TXT")));
}

TEST_F(Csk, ArchivesWrittenByPythonReadBack) {
  CSK_REQUIRE_TOOL("python3");
  auto names = MakeInputs();
  const char* script =
      "import sys, zipfile\n"
      "mode = zipfile.ZIP_DEFLATED if sys.argv[2] == 'deflated' else zipfile.ZIP_STORED\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', mode) as z:\n"
      "    z.comment = b'python archive comment'\n"
      "    for i, n in enumerate(sys.argv[3:]):\n"
      "        zi = zipfile.ZipInfo(n, (2023, 5, 6, 7, 8, 10))\n"
      "        zi.compress_type = mode\n"
      "        zi.comment = ('comment %d' % i).encode()\n"
      "        zi.extra = b'\\xfe\\xca\\x04\\x00abcd'\n"
      "        z.writestr(zi, open(n, 'rb').read())\n";
  WriteFile(Dir("mk.py"), ToBytes(script));
  std::string list;
  for (const auto& n : names) list += " " + ShellQuote(n);
  for (std::string mode : {"stored", "deflated"}) {
    SCOPED_TRACE(mode);
    fs::path zip = Dir("py-" + mode + ".zip");
    ASSERT_TRUE(ShellSucceeds(Dir("in"), "python3 " + ShellQuote(Dir("mk.py").string()) + " " +
                                             ShellQuote(zip.string()) + " " + mode + list));
    RunResult l = Run({"l", zip.string()});
    EXPECT_NE(l.out.find("python archive comment"), std::string::npos);
    EXPECT_NE(l.out.find("comment 4"), std::string::npos);
    EXPECT_NE(l.out.find("2023-05-06 07:08"), std::string::npos);
    ExpectTestsAndExtracts(zip, names);
  }
}

// A Unicode path extra field (0x7075, version 1) naming utf8 for the header name it was made for.
Bytes UnicodePathField(const std::string& headerName, const std::string& utf8) {
  Bytes field = {0x75, 0x70, 0, 0, 1};
  uint32_t crc = ReferenceCrc(ToBytes(headerName));
  for (int i = 0; i < 4; ++i) field.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  for (char c : utf8) field.push_back(static_cast<uint8_t>(c));
  uint16_t size = static_cast<uint16_t>(field.size() - 4);
  field[2] = static_cast<uint8_t>(size);
  field[3] = static_cast<uint8_t>(size >> 8);
  return field;
}

// Regression: UTF-8 names came out as mojibake, code page 437 names as Windows-1252, and long names cut.
// Every name is listed in UTF-8 and extracted under its host name as other readers show it.
TEST_F(Csk, NamesOfEveryCharacterSetListAndExtractAsOtherReadersShowThem) {
  struct Case {
    std::string stored;  // header bytes
    uint16_t flags;
    Bytes extra;
    std::string shown;  // UTF-8
  };
  const std::string deep = "org/example/" + std::string(90, 'p') + "/";
  const std::vector<Case> cases = {
      {"caf\xC3\xA9.txt", 0x0800, {}, "caf\xC3\xA9.txt"},
      {"filename_with_\x91o\x86.txt", 0, {}, "filename_with_\xC3\xA6o\xC3\xA5.txt"},
      {"n_me.txt", 0, UnicodePathField("n_me.txt", "n\xC3\xA4me.txt"), "n\xC3\xA4me.txt"},
      // A field made for another name (the member was renamed since) is not taken.
      {"renamed.txt", 0, UnicodePathField("old.txt", "old\xC3\xA9.txt"), "renamed.txt"},
      {deep + std::string(120, 'L') + "A.class", 0, {}, deep + std::string(120, 'L') + "A.class"},
      {deep + std::string(120, 'L') + "B.class", 0, {}, deep + std::string(120, 'L') + "B.class"},
  };
  ZipArchive a;
  for (size_t i = 0; i < cases.size(); ++i) {
    ZipMember m;
    m.name = cases[i].stored;
    m.flags = cases[i].flags;
    m.centralExtra = cases[i].extra;
    m.data = ToBytes("member " + std::to_string(i));
    a.members.push_back(m);
  }
  fs::path zip = Dir("names.zip");
  WriteFile(zip, BuildZip(a));
  RunResult l = Run({"l", zip.string()});
  ASSERT_EQ(l.exit, 0) << l.err;
  RunResult x = Run({"x", zip.string(), "-d", Dir("out").string()});
  ASSERT_EQ(x.exit, 0) << x.out << x.err;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].shown);
    EXPECT_NE(l.out.find("  " + cases[i].shown + "\n"), std::string::npos) << l.out;
    EXPECT_EQ(ReadFile(Dir("out") / cases[i].shown), ToBytes("member " + std::to_string(i)));
  }
  if (!HaveTool("python3")) return;
  // Python's reader shows the same names (it knows bit 11 and code page 437; the 0x7075 field it ignores).
  WriteFile(Dir("names.py"), ToBytes("import sys, zipfile\n"
                                     "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename)\n"));
  ASSERT_EQ(Shell(temp_.path(), "python3 names.py names.zip > py.txt"), 0);
  std::string py = Slurp(Dir("py.txt"));
  for (size_t i : {0, 1, 4, 5}) EXPECT_NE(py.find(cases[i].shown + "\n"), std::string::npos) << py;
}

// With --dos-names, names that are not plain ASCII are written as UTF-8 with bit 11 (of their upper-cased
// 1252 form), so that other programs show them right; plain names stay as they were.
TEST_F(Csk, NonAsciiNamesAreWrittenAsFlaggedUtf8) {
  WriteFile(Dir("in/caf\xC3\xA9.txt"), ToBytes("accent"));
  WriteFile(Dir("in/PLAIN.TXT"), ToBytes("plain"));
  fs::path zip = Dir("w.zip");
  RunResult a =
      Run({"a", "--dos-names", zip.string(), Dir("in/caf\xC3\xA9.txt").string(), Dir("in/PLAIN.TXT").string()});
  ASSERT_EQ(a.exit, 0) << a.out << a.err;
  Bytes bytes = ReadFile(zip);
  std::string raw(bytes.begin(), bytes.end());
  // Names arrive upper-cased from the spec list: CAF\xC9.TXT in 1252, CAFÉ.TXT in UTF-8.
  EXPECT_NE(raw.find("CAF\xC3\x89.TXT"), std::string::npos);
  RunResult l = Run({"l", zip.string()});
  EXPECT_NE(l.out.find("  CAF\xC3\x89.TXT\n"), std::string::npos) << l.out;
  if (HaveTool("python3")) {
    WriteFile(Dir("flags.py"), ToBytes("import sys, zipfile\n"
                                       "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                       "    print('%s %x' % (i.filename, i.flag_bits & 0x800))\n"));
    ASSERT_EQ(Shell(temp_.path(), "python3 flags.py w.zip > py.txt"), 0);
    EXPECT_EQ(Slurp(Dir("py.txt")), "CAF\xC3\x89.TXT 800\nPLAIN.TXT 0\n");
  }
  if (HaveTool("unzip")) {
    EXPECT_EQ(Shell(temp_.path(), "unzip -tq w.zip >/dev/null"), 0);
  }
  if (HaveTool("7zz")) {
    EXPECT_EQ(Shell(temp_.path(), "7zz t w.zip >/dev/null"), 0);
  }
}

// Regression: a small member with Zip64 sizes in its local header was "a method or format version this
// program cannot extract", an archive zip wrote from a pipe was "damaged", and one of zip -fz was refused
// as using Zip64. All of them list, test and extract right, and a rewrite keeps their members whole.
TEST_F(Csk, Zip64ArchivesOfOtherWritersListTestExtractAndRewrite) {
  if (!HaveTool("python3") || !HaveTool("zip")) GTEST_SKIP() << "python3 or zip is absent";
  WriteFile(Dir("fz.py"), ToBytes("import zipfile\n"
                                  "with zipfile.ZipFile('forced.zip', 'w') as z:\n"
                                  "    with z.open('small.txt', 'w', force_zip64=True) as f: f.write(b'hello ' * 100)\n"
                                  "    z.writestr('second.txt', 'second')\n"));
  ASSERT_EQ(Shell(temp_.path(), "python3 fz.py"), 0);
  ASSERT_EQ(Shell(temp_.path(), "echo hi | zip -q - - > pipe.zip"), 0);
  WriteFile(Dir("in/A.TXT"), ToBytes("abc\n"));
  WriteFile(Dir("in/B.TXT"), ToBytes(std::string(5000, 'b')));
  ASSERT_EQ(Shell(Dir("in"), "zip -q -fz ../fz.zip A.TXT B.TXT"), 0);

  struct Case {
    const char* zip;
    std::vector<std::pair<std::string, std::string>> members;
  } cases[] = {
      {"forced.zip", {{"small.txt", [] { std::string h; for (int i = 0; i < 100; ++i) h += "hello "; return h; }()},
                      {"second.txt", "second"}}},
      {"pipe.zip", {{"-", "hi\n"}}},
      {"fz.zip", {{"A.TXT", "abc\n"}, {"B.TXT", std::string(5000, 'b')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zip);
    RunResult l = Run({"l", Dir(c.zip).string()});
    EXPECT_EQ(l.exit, 0) << l.out << l.err;
    RunResult t = Run({"t", Dir(c.zip).string()});
    EXPECT_EQ(t.exit, 0) << t.out << t.err;
    fs::remove_all(Dir("out"));
    RunResult x = Run({"x", Dir(c.zip).string(), "-d", Dir("out").string()});
    EXPECT_EQ(x.exit, 0) << x.out << x.err;
    for (const auto& [name, data] : c.members) {
      EXPECT_NE(l.out.find("  " + name + "\n"), std::string::npos) << l.out;
      EXPECT_EQ(ReadFile(Dir("out") / name), ToBytes(data)) << name;
    }
  }
  // Rewrites: a member added to the forced archive, one deleted from zip -fz's; the rest stay whole.
  fs::copy_file(Dir("in/A.TXT"), Dir("NEW.TXT"));
  RunResult a = Run({"a", Dir("forced.zip").string(), Dir("NEW.TXT").string()});
  EXPECT_EQ(a.exit, 0) << a.out << a.err;
  RunResult d = Run({"d", Dir("fz.zip").string(), "A.TXT"});
  EXPECT_EQ(d.exit, 0) << d.out << d.err;
  for (const char* zip : {"forced.zip", "fz.zip"}) {
    SCOPED_TRACE(zip);
    RunResult t = Run({"t", Dir(zip).string()});
    EXPECT_EQ(t.exit, 0) << t.out << t.err;
    if (HaveTool("unzip")) {
      EXPECT_EQ(Shell(temp_.path(), std::string("unzip -tq ") + zip + " >/dev/null"), 0);
    }
    EXPECT_EQ(Shell(temp_.path(), std::string("python3 -c \"import zipfile; assert zipfile.ZipFile('") + zip +
                                      "').testzip() is None\""),
              0);
  }
}

// A stored member of 5 GiB (a sparse archive: its data is a hole) with a member after it past 4 GiB: its
// Zip64 sizes and offset are read, and both test right.
TEST_F(Csk, AFiveGibibyteMemberAndAnOffsetPastFourGibibytesAreRead) {
  const uint64_t big = uint64_t{5} << 30;
  const uint32_t bigCrc = 0x193838C3u;  // CRC-32 of 5 GiB of zero bytes
  std::string zip;
  auto put16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) zip += static_cast<char>(v >> (8 * i)); };
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) zip += static_cast<char>(v >> (8 * i)); };
  auto put64 = [&](uint64_t v) { for (int i = 0; i < 8; ++i) zip += static_cast<char>(v >> (8 * i)); };
  // BIG.DAT: local header with the Zip64 sizes in its extra field, then 5 GiB left as a hole.
  put32(0x04034B50); put16(45); put16(0); put16(0); put32(0); put32(bigCrc); put32(0xFFFFFFFF); put32(0xFFFFFFFF);
  put16(7); put16(20); zip += "BIG.DAT"; put16(1); put16(16); put64(big); put64(big);
  const uint64_t bigData = zip.size();
  const uint64_t smallAt = bigData + big;
  std::string tail;
  std::swap(zip, tail);
  // SMALL.TXT, past 4 GiB.
  put32(0x04034B50); put16(10); put16(0); put16(0); put32(0); put32(0x363A3020); put32(6); put32(6);
  put16(9); put16(0); zip += "SMALL.TXT"; zip += "hello\n";
  const uint64_t directoryAt = smallAt + zip.size();
  const size_t directoryStart = zip.size();
  put32(0x02014B50); put16(45); put16(45); put16(0); put16(0); put32(0); put32(bigCrc); put32(0xFFFFFFFF);
  put32(0xFFFFFFFF); put16(7); put16(20); put16(0); put16(0); put16(0); put32(0); put32(0); zip += "BIG.DAT";
  put16(1); put16(16); put64(big); put64(big);
  put32(0x02014B50); put16(45); put16(10); put16(0); put16(0); put32(0); put32(0x363A3020); put32(6); put32(6);
  put16(9); put16(12); put16(0); put16(0); put16(0); put32(0); put32(0xFFFFFFFF); zip += "SMALL.TXT";
  put16(1); put16(8); put64(smallAt);
  const uint64_t directorySize = zip.size() - directoryStart;
  const uint64_t zip64EndAt = smallAt + zip.size();
  put32(0x06064B50); put64(44); put16(45); put16(45); put32(0); put32(0); put64(2); put64(2); put64(directorySize);
  put64(directoryAt);
  put32(0x07064B50); put32(0); put64(zip64EndAt); put32(1);
  put32(0x06054B50); put16(0); put16(0); put16(2); put16(2); put32(static_cast<uint32_t>(directorySize));
  put32(0xFFFFFFFF); put16(0);
  {
    std::ofstream out(Dir("big.zip"), std::ios::binary);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    out.seekp(static_cast<std::streamoff>(smallAt));
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
  }
  RunResult l = Run({"l", Dir("big.zip").string()});
  EXPECT_EQ(l.exit, 0) << l.out << l.err;
  EXPECT_NE(l.out.find("5368709120  5368709120"), std::string::npos) << l.out;
  RunResult t = Run({"t", Dir("big.zip").string()});
  EXPECT_EQ(t.exit, 0) << t.out << t.err;
  EXPECT_NE(t.out.find("BIG.DAT tested ok"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("SMALL.TXT tested ok"), std::string::npos) << t.out;
  fs::remove(Dir("big.zip"));
}

TEST_F(Csk, ArchivesWrittenBy7zReadBackAndOtherMethodsAreRefused) {
  CSK_REQUIRE_TOOL("7zz");
  auto names = MakeInputs();
  std::string list;
  for (const auto& n : names) list += " " + ShellQuote(n);
  for (int level : {1, 3, 5, 7, 9}) {
    SCOPED_TRACE(level);
    fs::path zip = Dir("7z" + std::to_string(level) + ".zip");
    ASSERT_TRUE(ShellSucceeds(Dir("in"), "7zz a -bso0 -bsp0 -tzip -mx" + std::to_string(level) + " " +
                                             ShellQuote(zip.string()) + list));
    ExpectTestsAndExtracts(zip, names);
  }
  for (std::string method : {"Deflate64", "BZip2", "LZMA"}) {
    SCOPED_TRACE(method);
    fs::path zip = Dir("7z-" + method + ".zip");
    ASSERT_TRUE(ShellSucceeds(
        Dir("in"), "7zz a -bso0 -bsp0 -tzip -mm=" + method + " " + ShellQuote(zip.string()) + " TEXT.TXT"));
    RunResult t = Run({"t", zip.string()});
    EXPECT_EQ(t.exit, 1);
    EXPECT_NE(t.out.find("cannot extract"), std::string::npos) << t.out;
    fs::remove_all(Dir("out"));
    RunResult x = Run({"x", zip.string(), "-d", Dir("out").string()});
    EXPECT_EQ(x.exit, 1);
    EXPECT_FALSE(fs::exists(Dir("out/TEXT.TXT")));
  }
}

TEST_F(Csk, EncryptedMembersAreRefusedWithoutCreatingAFile) {
  CSK_REQUIRE_TOOL("zip");
  MakeInputs();
  fs::path zip = Dir("enc.zip");
  ASSERT_TRUE(ShellSucceeds(Dir("in"), "zip -q -0 -P secret " + ShellQuote(zip.string()) + " TEXT.TXT"));
  RunResult x = Run({"x", zip.string(), "-d", Dir("out").string()});
  EXPECT_EQ(x.exit, 1);
  EXPECT_NE(x.err.find("encrypted"), std::string::npos) << x.err;
  EXPECT_FALSE(fs::exists(Dir("out/TEXT.TXT")));
}

TEST_F(Csk, DamagedDeflateDataIsCaught) {
  CSK_REQUIRE_TOOL("zip");
  MakeInputs();
  ASSERT_TRUE(ShellSucceeds(Dir("in"), "zip -q -6 ../def.zip TEXT.TXT RANDOM.BIN"));
  Bytes zip = ReadFile(Dir("def.zip"));
  // The first member's compressed data: after its 30-byte local header, name and extra field.
  ASSERT_GT(zip.size(), 30u);
  size_t start = 30 + (zip[26] | zip[27] << 8) + (zip[28] | zip[29] << 8);
  size_t packed = zip[18] | zip[19] << 8 | zip[20] << 16 | static_cast<size_t>(zip[21]) << 24;
  ASSERT_GT(packed, 20u);
  for (size_t at : {start, start + 1, start + packed / 3, start + packed / 2, start + packed - 2}) {
    SCOPED_TRACE(at);
    Bytes b = zip;
    b[at] ^= 0x5A;
    WriteFile(Dir("flip.zip"), b);
    RunResult t = Run({"t", Dir("flip.zip").string(), "TEXT.TXT"});
    EXPECT_EQ(t.exit, 1) << t.out;
    EXPECT_NE(t.out.find("TEXT.TXT FAILED test!"), std::string::npos) << t.out;
    fs::remove_all(Dir("out"));
    RunResult x = Run({"x", Dir("flip.zip").string(), "-d", Dir("out").string(), "TEXT.TXT"});
    EXPECT_EQ(x.exit, 1);
    // Undecodable data leaves no file; data that decodes to the wrong bytes is left as decoded, flagged.
    if (fs::exists(Dir("out/TEXT.TXT"))) {
      EXPECT_NE(x.err.find("CRC-32"), std::string::npos) << x.err;
    }
  }
}

// Two members of one bare name in different folders, binary data, a directory entry and a DOS comment.
ZipArchive OptionsArchive() {
  ZipArchive a;
  ZipMember dir;
  dir.name = "pkg/";
  a.members.push_back(dir);
  ZipMember one;
  one.name = "pkg/data.bin";
  one.data = RandomBytes(70000, 7);  // more than one buffer, every byte value
  a.members.push_back(one);
  ZipMember two;
  two.name = "data.bin";
  two.data = ToBytes(std::string("second\r\n\0end\0", 13));
  a.members.push_back(two);
  a.comment = "line one\r\nline two\rrest";
  return a;
}

TEST_F(Csk, PrintWritesMembersToStandardOutputByteForByte) {
  ZipArchive a = OptionsArchive();
  WriteFile(Dir("o.zip"), BuildZip(a));
  RunResult all = Run({"p", Dir("o.zip").string()});
  EXPECT_EQ(all.exit, 0) << all.err;
  Bytes expected = a.members[1].data;
  expected.insert(expected.end(), a.members[2].data.begin(), a.members[2].data.end());
  EXPECT_EQ(ReadFile(Dir("stdout")), expected) << "both members in directory order, nothing else";
  EXPECT_EQ(all.err, "");
  RunResult one = Run({"p", Dir("o.zip").string(), "data.bin"});
  EXPECT_EQ(one.exit, 0) << one.err;
  EXPECT_EQ(ReadFile(Dir("stdout")), a.members[2].data);
  RunResult none = Run({"p", Dir("o.zip").string(), "*.txt"});
  EXPECT_EQ(none.exit, 1);
  EXPECT_EQ(ReadFile(Dir("stdout")), Bytes());
  EXPECT_NE(none.err.find("no member matching *.txt"), std::string::npos) << none.err;
}

TEST_F(Csk, ArchiveArgumentsAsPeopleGiveThem) {
  WriteFile(Dir("o.zip"), BuildZip(OptionsArchive()));
  // Standard input as the archive of l, t, x and p; the writing commands refuse it.
  const std::string zipBytes = ReadText(Dir("o.zip"));
  RunResult l = Run({"l", "-"}, zipBytes);
  EXPECT_EQ(l.exit, 0) << l.err;
  EXPECT_NE(l.out.find("pkg/data.bin"), std::string::npos) << l.out;
  RunResult t = Run({"t", "-"}, zipBytes);
  EXPECT_EQ(t.exit, 0) << t.err;
  EXPECT_NE(t.out.find("Tested 2 files.  Found 0 bad files."), std::string::npos) << t.out;
  RunResult p = Run({"p", "-", "pkg/*"}, zipBytes);
  EXPECT_EQ(p.exit, 0) << p.err;
  EXPECT_EQ(ReadFile(Dir("stdout")), OptionsArchive().members[1].data);
  RunResult d = Run({"d", "-", "data.bin"}, zipBytes);
  EXPECT_EQ(d.exit, 2);
  EXPECT_NE(d.err.find("listed, tested and extracted only"), std::string::npos) << d.err;
  RunResult garbage = Run({"l", "-"}, "not an archive");
  EXPECT_EQ(garbage.exit, 2) << garbage.out;

  // A directory is refused as the archive, also by a, which would otherwise make DIR.zip.
  fs::create_directory(Dir("folder"));
  for (const char* command : {"l", "t", "x", "a", "d"}) {
    RunResult r = Run({command, Dir("folder").string(), "in"});
    EXPECT_EQ(r.exit, 2) << command;
    EXPECT_NE(r.err.find("is a directory, not an archive"), std::string::npos) << command << r.err;
  }
  EXPECT_FALSE(fs::exists(Dir("folder.zip")));

  // A name without an extension finds NAME.zip, as a makes it.
  WriteFile(Dir("in/f.txt"), ToBytes("f"));
  ASSERT_EQ(Run({"a", Dir("noext").string(), Dir("in/f.txt").string()}).exit, 0);
  ASSERT_TRUE(fs::exists(Dir("noext.zip")));
  for (const char* command : {"l", "t", "x"}) {
    RunResult r = Run({command, Dir("noext").string(), "-d", Dir("out").string(), "-o"});
    if (std::string(command) != "x") r = Run({command, Dir("noext").string()});
    EXPECT_EQ(r.exit, 0) << command << r.err;
  }
  EXPECT_EQ(ReadText(Dir("out") / Dir("in/f.txt").relative_path()), "f");  // stored with its path
}

TEST_F(Csk, QuietVersionHelpAndListing) {
  WriteFile(Dir("o.zip"), BuildZip(OptionsArchive()));
  for (const char* flag : {"-v", "--version"}) {
    RunResult v = Run({flag});
    EXPECT_EQ(v.exit, 0);
    EXPECT_EQ(v.out, std::string("csk ") + kCskVersion + "\n");
  }
  RunResult h = Run({"--help"});
  for (const char* s : {"csk p ARCHIVE", "csk l docs.zip", "csk x docs.zip -d out", "csk d docs.zip", "-q, --quiet",
                        "-D, --dos-names", "-y, --symlinks", "-j, --junk-paths",
                        "encrypted", "bzip2", "LZMA"}) {
    EXPECT_NE(h.out.find(s), std::string::npos) << s;
  }

  // -q: only errors and the last line.
  RunResult t = Run({"t", "-q", Dir("o.zip").string()});
  EXPECT_EQ(t.exit, 0) << t.err;
  EXPECT_EQ(t.out, "Tested 2 files.  Found 0 bad files.\n");
  RunResult x = Run({"x", Dir("o.zip").string(), "pkg/*", "-q", "-d", Dir("out").string()});
  EXPECT_EQ(x.exit, 0) << x.err;
  EXPECT_EQ(x.out, "Extracted 70,000 bytes from 1 files.\n");
  RunResult kept = Run({"x", "--quiet", Dir("o.zip").string(), "pkg/*", "-d", Dir("out").string()});
  EXPECT_EQ(kept.exit, 1);
  EXPECT_NE(kept.err.find("exists; use -o to overwrite"), std::string::npos) << kept.err;

  // l counts the directory entry apart from the files, and shows the comment's CR LF as a line end and
  // a lone CR as every other control character.
  RunResult l = Run({"l", Dir("o.zip").string()});
  EXPECT_EQ(l.exit, 0) << l.err;
  EXPECT_NE(l.out.find(" 2 files, 1 directory\n"), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("Archive comment:\nline one\nline two?rest\n"), std::string::npos) << l.out;
}

}  // namespace
}  // namespace csk::test
