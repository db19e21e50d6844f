// The self-extractor from outside: csk sfx and ZIP2EXE.EXE make NAME.EXE of a small corpus, of archives with
// Zip64 records and with leading data, and of the legacy fixtures; the program then lists, tests and
// extracts itself byte for byte as csk x does, and unzip and Python's zipfile read it as an archive without
// offset warnings. Inputs that are no sound archive are refused, and a write cut short keeps the old output,
// with nothing left behind; the overwrite question, -o and names that climb out of the destination behave as
// in csk x.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/test_paths.h"
#include "support/zip_builder.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

const std::string kZip2Exe = std::string(CSK_BINARY_DIR) + "/ZIP2EXE.EXE";
const std::string kStub = std::string(CSK_BINARY_DIR) + "/csk_sfx_stub";

// Every regular file below root, by its path relative to root, with its bytes.
std::map<std::string, Bytes> Tree(const fs::path& root) {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
  }
  return files;
}

void Put16(Bytes& b, uint16_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(Bytes& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One stored member whose sizes and local header offset stand only in Zip64 extra fields, with a Zip64 end
// record and locator and an end record that points to them.
Bytes Zip64Archive(const std::string& name, const std::string& text) {
  const Bytes data = ToBytes(text);
  const uint32_t crc = ReferenceCrc(data);
  Bytes z;
  Put32(z, 0x04034b50);
  Put16(z, 45);  // version needed
  Put16(z, 0);   // flags
  Put16(z, 0);   // stored
  Put16(z, 0x6000);
  Put16(z, 0x5821);
  Put32(z, crc);
  Put32(z, 0xFFFFFFFF);  // sizes in the extra field
  Put32(z, 0xFFFFFFFF);
  Put16(z, static_cast<uint16_t>(name.size()));
  Put16(z, 20);
  z.insert(z.end(), name.begin(), name.end());
  Put16(z, 0x0001);
  Put16(z, 16);
  Put64(z, data.size());  // uncompressed
  Put64(z, data.size());  // compressed
  z.insert(z.end(), data.begin(), data.end());
  const uint64_t directory = z.size();
  Put32(z, 0x02014b50);
  Put16(z, 45);  // made by
  Put16(z, 45);  // needed
  Put16(z, 0);
  Put16(z, 0);
  Put16(z, 0x6000);
  Put16(z, 0x5821);
  Put32(z, crc);
  Put32(z, 0xFFFFFFFF);
  Put32(z, 0xFFFFFFFF);
  Put16(z, static_cast<uint16_t>(name.size()));
  Put16(z, 28);
  Put16(z, 0);  // comment
  Put16(z, 0);  // disk
  Put16(z, 0);  // internal attributes
  Put32(z, 0);  // external attributes
  Put32(z, 0xFFFFFFFF);  // local header offset in the extra field
  z.insert(z.end(), name.begin(), name.end());
  Put16(z, 0x0001);
  Put16(z, 24);
  Put64(z, data.size());
  Put64(z, data.size());
  Put64(z, 0);  // the local header's offset
  const uint64_t directorySize = z.size() - directory;
  const uint64_t zip64End = z.size();
  Put32(z, 0x06064b50);
  Put64(z, 44);  // the record's size after this field
  Put16(z, 45);
  Put16(z, 45);
  Put32(z, 0);
  Put32(z, 0);
  Put64(z, 1);
  Put64(z, 1);
  Put64(z, directorySize);
  Put64(z, directory);
  Put32(z, 0x07064b50);
  Put32(z, 0);
  Put64(z, zip64End);
  Put32(z, 1);
  Put32(z, 0x06054b50);
  Put16(z, 0);
  Put16(z, 0);
  Put16(z, 0xFFFF);
  Put16(z, 0xFFFF);
  Put32(z, 0xFFFFFFFF);
  Put32(z, 0xFFFFFFFF);
  Put16(z, 0);
  return z;
}

uint64_t Get(const Bytes& b, uint64_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
  return v;
}

// Follows every stated offset of the file from its end record (the one whose comment reaches the end): the
// Zip64 locator to the Zip64 end record, the directory offset to the first central header, each local
// header offset (from the Zip64 extra field where the header says so) to a local header. Empty when each
// lands on its record's signature, else what did not.
std::string StatedOffsetsHold(const Bytes& b) {
  uint64_t end = b.size() - 22;
  while (end > 0 && !(Get(b, end, 4) == 0x06054b50 && end + 22 + Get(b, end + 20, 2) == b.size())) --end;
  uint64_t directory = Get(b, end + 16, 4), members = Get(b, end + 10, 2);
  if (Get(b, end - 20, 4) == 0x07064b50) {
    uint64_t zip64 = Get(b, end - 12, 8);
    if (Get(b, zip64, 4) != 0x06064b50) return "the locator misses the Zip64 end record";
    directory = Get(b, zip64 + 48, 8);
    members = Get(b, zip64 + 32, 8);
  }
  uint64_t at = directory;
  for (uint64_t i = 0; i < members; ++i) {
    if (Get(b, at, 4) != 0x02014b50) return "central header " + std::to_string(i) + " is not where stated";
    uint64_t name = Get(b, at + 28, 2), extra = Get(b, at + 30, 2), local = Get(b, at + 42, 4);
    if (local == 0xFFFFFFFF) local = Get(b, at + 46 + name + 4 + 16, 8);  // after both sizes in the extra
    if (Get(b, local, 4) != 0x04034b50) return "local header " + std::to_string(i) + " is not where stated";
    at += 46 + name + extra + Get(b, at + 32, 2);
  }
  return "";
}

class SfxCli : public ::testing::Test {
 protected:
  fs::path Path(const std::string& relative) const { return temp_.path() / relative; }
  // Runs a shell line in dir (the temporary directory by default), which the drive map shows as T:.
  ShellResult Run(const std::string& line, const std::string& dir = "") {
    return RunShell(dir.empty() ? temp_.path() : Path(dir), "CSK_DRIVES=" + ShellQuote("C=/;T=" + temp_.str()) +
                                                                " " + line);
  }
  ShellResult Csk(const std::string& args) { return Run(ShellQuote(CSK_CLI_PATH) + " " + args); }

  // unzip -t accepts the file and says nothing about bytes before or within the archive.
  void ExpectOutsideReadersAccept(const fs::path& exe) {
    if (HaveTool("unzip")) {
      EXPECT_EQ(UnzipTest(exe), "") << exe;
      ShellResult listing = RunShell(temp_.path(), "unzip -l " + ShellQuote(exe.string()) + " 2>&1");
      EXPECT_EQ(listing.output.find("extra bytes"), std::string::npos) << listing.output;
    }
    if (HavePythonModule("zipfile")) {
      EXPECT_EQ(ReadWithZipfile(exe).error, "") << exe;
    }
  }

  TempDir temp_;
};

// A corpus of text, random bytes, an empty file and nested folders goes through both makers into the same
// program, which lists, tests and extracts itself.
TEST_F(SfxCli, ACorpusThroughBothMakersExtractsByteForByte) {
  CSK_REQUIRE_TOOL("zip");
  WriteFile(Path("src/notes.txt"), SampleText(50000, 1));
  WriteFile(Path("src/data.bin"), RandomBytes(70000, 2));
  WriteFile(Path("src/empty.txt"), Bytes());
  WriteFile(Path("src/docs/deep/readme.txt"), SampleText(3000, 3));
  fs::create_directories(Path("src/docs/none"));
  ASSERT_TRUE(ShellSucceeds(Path("src"), "zip -qr ../corpus.zip ."));

  ShellResult made = Csk("sfx corpus.zip");
  ASSERT_EQ(made.exit, 0) << made.output;
  EXPECT_NE(made.output.find("Wrote corpus.EXE"), std::string::npos) << made.output;
  fs::create_directories(Path("dos"));
  ShellResult viaDos = Run(ShellQuote(kZip2Exe) + " 'T:\\CORPUS.ZIP'", "dos");
  ASSERT_EQ(viaDos.exit, 0) << viaDos.output;
  fs::create_directories(Path("host"));
  ShellResult viaHost = Run(ShellQuote(kZip2Exe) + " ../corpus.zip", "host");
  ASSERT_EQ(viaHost.exit, 0) << viaHost.output;
  const Bytes exe = ReadFile(Path("corpus.EXE"));
  EXPECT_EQ(StatedOffsetsHold(exe), "");
  EXPECT_EQ(ReadFile(Path("dos/CORPUS.EXE")), exe);
  EXPECT_EQ(ReadFile(Path("host/corpus.EXE")), exe);
  EXPECT_EQ(exe.size(), fs::file_size(kStub) + fs::file_size(Path("corpus.zip")));

  struct stat st;
  ASSERT_EQ(stat(Path("corpus.EXE").c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0755 & ~mask);

  ShellResult listed = Run("./corpus.EXE -l");
  EXPECT_EQ(listed.exit, 0) << listed.output;
  EXPECT_NE(listed.output.find("docs/deep/readme.txt"), std::string::npos) << listed.output;
  ShellResult tested = Run("./corpus.EXE -t");
  EXPECT_EQ(tested.exit, 0) << tested.output;
  EXPECT_NE(tested.output.find("Tested 4 files.  Found 0 bad files."), std::string::npos) << tested.output;
  ShellResult extracted = Run("./corpus.EXE -d out");
  EXPECT_EQ(extracted.exit, 0) << extracted.output;
  EXPECT_EQ(Tree(Path("out")), Tree(Path("src")));
  EXPECT_TRUE(fs::is_directory(Path("out/docs/none")));
  // Into the current directory when no -d is given.
  fs::create_directories(Path("here"));
  EXPECT_EQ(Run("../corpus.EXE -q", "here").exit, 0);
  EXPECT_EQ(Tree(Path("here")), Tree(Path("src")));
  ExpectOutsideReadersAccept(Path("corpus.EXE"));
  // Caskell's engine still reads it as an archive.
  EXPECT_EQ(Csk("t corpus.EXE").exit, 0);
}

// Inputs whose records sit elsewhere than usual: offsets in Zip64 records, data before the archive that its
// offsets count, data before it that they leave out (the program's offsets must then count it as well), and
// an archive comment that holds an end record's signature (which unzip and zipfile take for the end record,
// in the archive as in the program: only the program itself is asked to read that one).
TEST_F(SfxCli, ArchivesWithZip64RecordsOrLeadingDataGetEveryOffsetMoved) {
  ZipArchive counted = {{Stored("a.txt", "counted\n")}, "", ToBytes("leading bytes the offsets count")};
  ZipArchive comment = {{Stored("c.txt", "comment\n")}, std::string("PK\x05\x06 inside the comment"), {}};
  Bytes uncounted = ToBytes("leading bytes the offsets leave out");
  const Bytes plain = BuildZip({{Stored("b.txt", "uncounted\n")}, "", {}});
  uncounted.insert(uncounted.end(), plain.begin(), plain.end());
  const struct {
    const char* name;
    Bytes archive;
    const char* member;
    const char* text;
    bool outsideReaders;
  } cases[] = {
      {"zip64", Zip64Archive("big.txt", "held in Zip64 records\n"), "big.txt", "held in Zip64 records\n", true},
      {"counted", BuildZip(counted), "a.txt", "counted\n", true},
      {"uncounted", uncounted, "b.txt", "uncounted\n", true},
      {"comment", BuildZip(comment), "c.txt", "comment\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string zip = std::string(c.name) + ".zip", exe = std::string(c.name) + ".EXE";
    WriteFile(Path(zip), c.archive);
    ShellResult made = Csk("sfx " + zip);
    ASSERT_EQ(made.exit, 0) << made.output;
    ShellResult extracted = Run("./" + exe + " -d out-" + c.name);
    EXPECT_EQ(extracted.exit, 0) << extracted.output;
    EXPECT_EQ(ReadText(Path(std::string("out-") + c.name + "/" + c.member)), c.text);
    EXPECT_EQ(StatedOffsetsHold(ReadFile(Path(exe))), "");
    if (c.outsideReaders) ExpectOutsideReadersAccept(Path(exe));
  }
}

// Not a sound archive: a clear sentence, exit status 2, and neither the output nor a temporary file left.
TEST_F(SfxCli, InputsThatAreNoSoundArchiveAreRefusedAndLeaveNothing) {
  const Bytes good = BuildZip({{Stored("a.txt", "aaaa"), Stored("b.txt", "bbbb")}, "", {}});
  Bytes cutDirectory = good;
  cutDirectory.erase(cutDirectory.end() - 40, cutDirectory.end() - 22);  // part of the second central header
  Bytes movedLocal = good;
  movedLocal[0] = 'X';  // the first local header's signature
  const Bytes empty = BuildZip({{}, "", {}});
  const struct {
    const char* name;
    Bytes bytes;
    const char* why;
  } cases[] = {
      {"text.zip", ToBytes("just some text, no archive\n"), "no end of central directory record"},
      {"empty.zip", empty, "has no members"},
      {"cut.zip", cutDirectory, "not a sound archive"},
      {"local.zip", movedLocal, "local header of member 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path(c.name), c.bytes);
    ShellResult made = Csk(std::string("sfx ") + c.name + " -o out.EXE");
    EXPECT_EQ(made.exit, 2) << made.output;
    EXPECT_NE(made.output.find(c.why), std::string::npos) << made.output;
  }
  ShellResult missing = Run(ShellQuote(kZip2Exe) + " 'T:\\NONE.ZIP'");
  EXPECT_EQ(missing.exit, 2) << missing.output;
  fs::create_directories(Path("folder.zip"));
  EXPECT_EQ(Csk("sfx folder.zip -o out.EXE").exit, 2);
  WriteFile(Path("good.zip"), good);
  EXPECT_EQ(Csk("sfx good.zip -o good.zip").exit, 2) << "the archive itself as the output";
  EXPECT_EQ(ReadFile(Path("good.zip")), good);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(temp_.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"cut.zip", "empty.zip", "folder.zip", "good.zip", "local.zip",
                                            "text.zip"}));
}

// A write that fails half way (the file size limit, its signal ignored so that the write itself fails)
// leaves the output as it was: an older NAME.EXE whole, and no temporary file beside it.
TEST_F(SfxCli, AWriteThatFailsHalfWayLeavesTheOldOutputAndNoTemporaryFile) {
  WriteFile(Path("a.zip"), BuildZip({{Stored("big.bin", std::string(200000, 'b'))}, "", {}}));
  WriteText(Path("a.EXE"), "the old program");
  const uint64_t limit = (fs::file_size(kStub) + 100000) / 512;  // in 512-byte blocks: half through the archive
  ShellResult cut = Run("trap '' XFSZ; ulimit -f " + std::to_string(limit) + "; " + ShellQuote(CSK_CLI_PATH) +
                        " sfx a.zip");
  EXPECT_EQ(cut.exit, 2) << cut.output;
  EXPECT_NE(cut.output.find("cannot be written"), std::string::npos) << cut.output;
  EXPECT_EQ(ReadText(Path("a.EXE")), "the old program");
  for (const auto& e : fs::directory_iterator(temp_.path())) {
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  }
}

// Existing files: kept with a word about -o when no one can answer, asked about one by one when input comes,
// replaced with -o. A name with '..' or a leading '/' stays below the destination, as csk x keeps it.
TEST_F(SfxCli, ExistingFilesAndClimbingNamesAreHandledAsCskXDoes) {
  WriteFile(Path("a.zip"), BuildZip({{Stored("one.txt", "new one"), Stored("two.txt", "new two"),
                                      Stored("../up.txt", "climbs"), Stored("/root.txt", "rooted")},
                                     "",
                                     {}}));
  ASSERT_EQ(Csk("sfx a.zip").exit, 0);
  WriteText(Path("out/one.txt"), "old one");
  WriteText(Path("out/two.txt"), "old two");
  ShellResult kept = Run("./a.EXE -d out </dev/null");
  EXPECT_EQ(kept.exit, 1) << kept.output;
  EXPECT_NE(kept.output.find("one.txt exists; use -o to overwrite"), std::string::npos) << kept.output;
  EXPECT_EQ(ReadText(Path("out/one.txt")), "old one");
  EXPECT_EQ(ReadText(Path("out/up.txt")), "climbs");
  EXPECT_EQ(ReadText(Path("out/root.txt")), "rooted");
  EXPECT_FALSE(fs::exists(Path("up.txt")));
  EXPECT_FALSE(fs::exists("/root.txt") && ReadText("/root.txt") == "rooted");

  ShellResult asked = Run("printf 'n\\ny\\n' | ./a.EXE -d out");
  EXPECT_NE(asked.output.find("one.txt exists. Overwrite?"), std::string::npos) << asked.output;
  EXPECT_EQ(ReadText(Path("out/one.txt")), "old one");
  EXPECT_EQ(ReadText(Path("out/two.txt")), "new two");

  WriteText(Path("out/one.txt"), "old one");
  ShellResult replaced = Run("./a.EXE -d out -o </dev/null");
  EXPECT_EQ(replaced.exit, 0) << replaced.output;
  EXPECT_EQ(ReadText(Path("out/one.txt")), "new one");
}

TEST_F(SfxCli, TheProgramExplainsItselfAndTheBareStubSaysItHoldsNoArchive) {
  WriteFile(Path("a.zip"), BuildZip({{Stored("one.txt", "1")}, "", {}}));
  ASSERT_EQ(Csk("sfx a.zip -o tool.EXE").exit, 0);
  ShellResult help = Run("./tool.EXE --help");
  EXPECT_EQ(help.exit, 0);
  for (const char* option : {"-d DIR", "-l", "-t", "-o"}) EXPECT_NE(help.output.find(option), std::string::npos);
  EXPECT_EQ(Run("./tool.EXE -l -t").exit, 2);
  ShellResult bare = Run(ShellQuote(kStub));
  EXPECT_EQ(bare.exit, 2);
  EXPECT_NE(bare.output.find("no archive is appended"), std::string::npos) << bare.output;
}

// The legacy fixtures by name, each a case of its own; one nameless case (which skips) when they are absent.
std::vector<std::string> LegacyFixtureNames() {
  std::vector<std::string> names;
  if (!LegacyDir().empty()) {
    for (const auto& entry : fs::directory_iterator(LegacyDir())) {
      if (entry.path().extension() == ".zip") names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) names.emplace_back();
  return names;
}

class SfxLegacy : public SfxCli, public ::testing::WithParamInterface<std::string> {};

// A legacy fixture: the program tests and extracts exactly what csk t and csk x make of the archive, and
// unzip and zipfile judge it as they judge the archive (unzip here lacks the reduce methods).
TEST_P(SfxLegacy, RoundTripsAsCskReadsIt) {
  CSK_REQUIRE_LEGACY();
  const std::string name = GetParam();
  fs::copy_file(LegacyDir() / (name + ".zip"), Path(name + ".zip"));
  ShellResult made = Csk("sfx " + name + ".zip");
  ASSERT_EQ(made.exit, 0) << made.output;
  EXPECT_EQ(StatedOffsetsHold(ReadFile(Path(name + ".EXE"))), "");
  EXPECT_EQ(Run("./" + name + ".EXE -t -q").exit, Csk("t -q " + name + ".zip").exit);
  Run("./" + name + ".EXE -q -d sfx");
  Csk("x -q " + name + ".zip -d csk");
  EXPECT_EQ(Tree(Path("sfx")), Tree(Path("csk")));
  if (HaveTool("unzip")) {
    EXPECT_EQ(UnzipTest(Path(name + ".EXE")).empty(), UnzipTest(Path(name + ".zip")).empty());
  }
  if (HavePythonModule("zipfile")) {
    EXPECT_EQ(ReadWithZipfile(Path(name + ".EXE")).error.empty(), ReadWithZipfile(Path(name + ".zip")).error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SfxLegacy, ::testing::ValuesIn(LegacyFixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.empty() ? "absent" : info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace csk::test
