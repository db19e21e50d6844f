// csk fix and PKZIPFIX.EXE from outside. A table of archives damaged in the test (cut at 10, 50 and 90 % of
// their length, the central directory zeroed, the end record removed, one member's data flipped, 1 KB of
// garbage between two members, a data-descriptor archive cut in its last member), made from a small corpus
// zipped by zip, from a data-descriptor archive that Python writes to a pipe, and from the legacy fixtures:
// the repair recovers at least as many intact members as `zip -FF` (both counted by `unzip -t`), every
// member it recovers is byte for byte the original, its output passes `unzip -t` and `csk t`, and the input
// is never changed. Then the exit codes, the refusals and PKZIPFIX.EXE's own form.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/outside_tools.h"
#include "support/sample_data.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

const std::string kPkzipfix = std::string(CSK_BINARY_DIR) + "/PKZIPFIX.EXE";

uint32_t Le32(const Bytes& b, uint64_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const Bytes& b, uint64_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Where an intact archive's members, directory and end record lie (from its central directory).
struct Layout {
  struct Member {
    uint64_t local = 0;
    uint64_t data = 0;
    uint64_t end = 0;  // end of its compressed data
  };
  std::vector<Member> members;
  uint64_t directory = 0;
  uint64_t endRecord = 0;
};

Layout LayoutOf(const Bytes& zip) {
  Layout layout;
  uint64_t e = zip.size() - 22;
  while (Le32(zip, e) != 0x06054B50) --e;
  layout.endRecord = e;
  layout.directory = Le32(zip, e + 16);
  for (uint64_t at = layout.directory; Le32(zip, at) == 0x02014B50;
       at += 46 + Le16(zip, at + 28) + Le16(zip, at + 30) + Le16(zip, at + 32)) {
    Layout::Member m;
    m.local = Le32(zip, at + 42);
    m.data = m.local + 30 + Le16(zip, m.local + 26) + Le16(zip, m.local + 28);
    m.end = m.data + Le32(zip, at + 20);
    layout.members.push_back(m);
  }
  return layout;
}

enum class Damage { kCut10, kCut50, kCut90, kDirectoryZeroed, kEndRemoved, kDataFlipped, kGarbage, kCutInLast };

struct DamageCase {
  Damage damage;
  const char* name;
};
constexpr DamageCase kDamages[] = {
    {Damage::kCut10, "cut at 10 %"},
    {Damage::kCut50, "cut at 50 %"},
    {Damage::kCut90, "cut at 90 %"},
    {Damage::kDirectoryZeroed, "central directory zeroed"},
    {Damage::kEndRemoved, "end record removed"},
    {Damage::kDataFlipped, "one member's data flipped"},
    {Damage::kGarbage, "1 KB of garbage between two members"},
    {Damage::kCutInLast, "cut in its last member"},
};

Bytes Damaged(const Bytes& zip, Damage damage) {
  const Layout layout = LayoutOf(zip);
  Bytes out = zip;
  switch (damage) {
    case Damage::kCut10:
      out.resize(zip.size() / 10);
      break;
    case Damage::kCut50:
      out.resize(zip.size() / 2);
      break;
    case Damage::kCut90:
      out.resize(zip.size() * 9 / 10);
      break;
    case Damage::kDirectoryZeroed:
      std::fill(out.begin() + static_cast<long>(layout.directory), out.begin() + static_cast<long>(layout.endRecord), 0);
      break;
    case Damage::kEndRemoved:
      out.resize(layout.endRecord);
      break;
    case Damage::kDataFlipped: {
      // The first member with data: eight bytes in its middle inverted.
      for (const Layout::Member& m : layout.members) {
        if (m.end - m.data < 16) continue;
        for (uint64_t i = 0; i < 8; ++i) out[(m.data + m.end) / 2 + i] ^= 0xFF;
        break;
      }
      break;
    }
    case Damage::kGarbage: {
      // Bytes without a 'P', so that no signature hides in them, before the second member's local header.
      Bytes garbage = RandomBytes(1024, 21);
      for (uint8_t& b : garbage) b = b == 'P' ? 'Q' : b;
      const uint64_t at = layout.members.size() > 1 ? layout.members[1].local : layout.members[0].end;
      out.insert(out.begin() + static_cast<long>(at), garbage.begin(), garbage.end());
      break;
    }
    case Damage::kCutInLast: {
      const Layout::Member& last = layout.members.back();
      out.resize((last.data + last.end) / 2);
      break;
    }
  }
  return out;
}

struct RunResult {
  int exit = -1;
  std::string output;
};

class RepairCli : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return temp_.path() / name; }

  RunResult Csk(const std::string& args) {
    ShellResult r = RunShell(temp_.path(), ShellQuote(CSK_CLI_PATH) + " " + args + " 2>&1");
    return {r.exit, r.output};
  }

  // Every member csk extracts from the archive, by name (folders recreated below a fresh folder).
  std::map<std::string, Bytes> Extracted(const fs::path& archive) {
    const fs::path dir = Path("x" + std::to_string(++extractions_));
    fs::create_directory(dir);
    RunShell(temp_.path(), ShellQuote(CSK_CLI_PATH) + " x -q " + ShellQuote(archive.string()) + " -d " +
                               ShellQuote(dir.string()) + " >/dev/null 2>&1");
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadFile(e.path());
    }
    return files;
  }

  // Members of the archive that `unzip -t` finds intact.
  int UnzipIntact(const fs::path& archive) {
    ShellResult r = RunShell(temp_.path(), "unzip -t " + ShellQuote(archive.string()) + " 2>&1 | grep -c ' OK$'");
    return std::atoi(r.output.c_str());
  }

  // `zip -FF` over the damaged archive (answering that it is a single-disk archive and ending at any split
  // it asks for), then its intact members; 0 when it wrote nothing.
  int ZipFixIntact(const fs::path& damaged) {
    const fs::path out = Path("ff.zip");
    fs::remove(out);
    RunShell(temp_.path(), "(printf 'y\\n'; yes e) 2>/dev/null | head -c 4000 | timeout 60 zip -FF " +
                               ShellQuote(damaged.string()) + " --out " + ShellQuote(out.string()) +
                               " >/dev/null 2>&1");
    return fs::exists(out) ? UnzipIntact(out) : 0;
  }

  // The whole check of one damaged archive against the original's members.
  void CheckRepair(const Bytes& damagedBytes, const std::map<std::string, Bytes>& originals) {
    const fs::path damaged = Path("damaged.zip");
    const fs::path fixed = Path("fixed.zip");
    fs::remove(fixed);
    WriteFile(damaged, damagedBytes);
    RunResult r = Csk("fix " + ShellQuote(damaged.string()) + " -o " + ShellQuote(fixed.string()));
    EXPECT_EQ(ReadFile(damaged), damagedBytes) << "the input was changed";
    const int theirs = ZipFixIntact(damaged);
    if (r.exit == 2) {
      EXPECT_FALSE(fs::exists(fixed)) << r.output;
      EXPECT_EQ(theirs, 0) << "zip -FF recovered members that csk fix did not\n" << r.output;
      return;
    }
    ASSERT_TRUE(fs::exists(fixed)) << r.output;
    // Every file recovered (folder entries hold no bytes) is the original's.
    const std::map<std::string, Bytes> recovered = Extracted(fixed);
    for (const auto& [name, bytes] : recovered) {
      auto it = originals.find(name);
      ASSERT_NE(it, originals.end()) << name << " is no member of the original\n" << r.output;
      EXPECT_TRUE(it->second == bytes) << name << " differs from the original";
    }
    EXPECT_EQ(recovered.size() == originals.size() ? 0 : 1, r.exit == 0 ? 0 : 1)
        << "exit status " << r.exit << " with " << recovered.size() << " of " << originals.size() << "\n"
        << r.output;
    // `unzip -t` passes every member it decodes (it leaves reduced ones aside, status 81); csk t all.
    ShellResult unzip = RunShell(temp_.path(), "unzip -t " + ShellQuote(fixed.string()) + " 2>&1");
    EXPECT_TRUE(unzip.exit == 0 || unzip.exit == 81) << unzip.output;
    EXPECT_EQ(unzip.output.find("bad"), std::string::npos) << unzip.output;
    EXPECT_EQ(Csk("t -q " + ShellQuote(fixed.string())).exit, 0);
    const int ours = UnzipIntact(fixed);
    EXPECT_GE(ours, theirs) << r.output;
  }

  // The table for one intact archive: every damage of kDamages (the cut in the last member only where asked).
  void CheckTable(const Bytes& intact, bool cutInLast) {
    const fs::path original = Path("original.zip");
    WriteFile(original, intact);
    const std::map<std::string, Bytes> originals = Extracted(original);
    ASSERT_FALSE(originals.empty());
    for (const DamageCase& d : kDamages) {
      if (d.damage == Damage::kCutInLast && !cutInLast) continue;
      SCOPED_TRACE(d.name);
      CheckRepair(Damaged(intact, d.damage), originals);
    }
  }

  // A small corpus zipped by zip: text, random bytes, an empty file, a tiny one and one in a folder.
  Bytes CorpusArchive() {
    const fs::path dir = Path("corpus");
    fs::create_directories(dir / "sub");
    WriteFile(dir / "text.txt", SampleText(60000, 1));
    WriteFile(dir / "random.bin", RandomBytes(20000, 2));
    WriteFile(dir / "empty.txt", {});
    WriteText(dir / "tiny.txt", "hello\n");
    WriteFile(dir / "sub" / "more.txt", SampleText(9000, 3));
    EXPECT_TRUE(ShellSucceeds(dir, "zip -q -r ../corpus.zip text.txt random.bin empty.txt tiny.txt sub"));
    return ReadFile(Path("corpus.zip"));
  }

  TempDir temp_;
  int extractions_ = 0;
};

TEST_F(RepairCli, RecoversAtLeastWhatZipFixRecoversFromTheCorpus) {
  CSK_REQUIRE_TOOL("zip");
  CSK_REQUIRE_TOOL("unzip");
  CheckTable(CorpusArchive(), false);
}

TEST_F(RepairCli, RecoversMembersWithDataDescriptors) {
  // Written to a pipe, Python's zipfile puts a descriptor after every member, stored ones included.
  CSK_REQUIRE_TOOL("zip");
  CSK_REQUIRE_TOOL("unzip");
  if (!HavePythonModule("zipfile")) GTEST_SKIP() << "python3 with zipfile is not installed";
  WriteFile(Path("text.txt"), SampleText(50000, 4));
  WriteFile(Path("random.bin"), RandomBytes(15000, 5));
  ASSERT_TRUE(ShellSucceeds(temp_.path(),
                            "python3 -c 'import sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.stdout.buffer, \"w\")\n"
                            "z.write(\"text.txt\", \"deflated.txt\", zipfile.ZIP_DEFLATED)\n"
                            "z.write(\"random.bin\", \"stored.bin\", zipfile.ZIP_STORED)\n"
                            "z.write(\"text.txt\", \"stored.txt\", zipfile.ZIP_STORED)\n"
                            "z.write(\"random.bin\", \"last.bin\", zipfile.ZIP_DEFLATED)\n"
                            "z.close()' | cat > dd.zip"));
  const Bytes dd = ReadFile(Path("dd.zip"));
  ASSERT_EQ(dd[6] & 0x08, 0x08) << "the first member has no data descriptor";
  CheckTable(dd, true);
}

TEST_F(RepairCli, RecoversAtLeastWhatZipFixRecoversFromTheLegacyFixtures) {
  // Shrunk, reduced, imploded and deflated members of DOS-era programs, and one with member comments.
  CSK_REQUIRE_LEGACY();
  CSK_REQUIRE_TOOL("zip");
  CSK_REQUIRE_TOOL("unzip");
  for (const char* fixture : {"d2-hw-shrink.zip", "d2-hw-reduce4.zip", "d2-hw-implode.zip", "d2-pkz204-normal.zip",
                              "cc-minotaur-comments.zip", "d2-pkz204-store.zip"}) {
    SCOPED_TRACE(fixture);
    CheckTable(ReadFile(LegacyDir() / fixture), false);
  }
}

TEST_F(RepairCli, ExitStatusSaysWhetherEverythingSomeOrNothingWasRecovered) {
  CSK_REQUIRE_TOOL("zip");
  const Bytes intact = CorpusArchive();
  WriteFile(Path("intact.zip"), intact);
  WriteFile(Path("cut.zip"), Damaged(intact, Damage::kCutInLast));
  WriteFile(Path("noise.zip"), RandomBytes(5000, 9));
  struct Case {
    const char* archive;
    int exit;
    bool written;
  } cases[] = {{"intact.zip", 0, true}, {"cut.zip", 1, true}, {"noise.zip", 2, false}, {"missing.zip", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string stem = fs::path(c.archive).stem().string();
    RunResult r = Csk(std::string("fix ") + c.archive);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_EQ(fs::exists(Path(stem + "-fixed.zip")), c.written) << r.output;
  }
  // The work file is gone on every path.
  for (const auto& e : fs::directory_iterator(temp_.path())) EXPECT_NE(e.path().extension(), ".$$$") << e.path();
  EXPECT_NE(Csk("fix cut.zip").output.find("exists already"), std::string::npos) << "an existing output refused";
}

TEST_F(RepairCli, ReportsEachMemberRecoveredOrLostWithTheReason) {
  CSK_REQUIRE_TOOL("zip");
  WriteFile(Path("cut.zip"), Damaged(CorpusArchive(), Damage::kCutInLast));
  RunResult r = Csk("fix cut.zip");
  EXPECT_NE(r.output.find("  recovered  text.txt (60000 bytes)\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  lost       sub/more.txt: the file ends inside its data\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("5 members recovered into cut-fixed.zip, 1 lost."), std::string::npos) << r.output;
}

TEST_F(RepairCli, NeverWritesOverTheInputAndReplacesALinkRatherThanFollowingIt) {
  CSK_REQUIRE_TOOL("zip");
  const Bytes intact = CorpusArchive();
  WriteFile(Path("a.zip"), intact);
  fs::create_symlink(Path("a.zip"), Path("link.zip"));
  for (const char* out : {"a.zip", "link.zip", "./a.zip"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(Csk(std::string("fix a.zip -o ") + out).exit, 2);
    EXPECT_EQ(ReadFile(Path("a.zip")), intact);
  }
  // A link at the output to another file is replaced by the new archive; the file it led to stays.
  WriteText(Path("other.txt"), "keep me");
  fs::remove(Path("link.zip"));
  fs::create_symlink(Path("other.txt"), Path("link.zip"));
  EXPECT_EQ(Csk("fix a.zip -o link.zip").exit, 0);
  EXPECT_FALSE(fs::is_symlink(Path("link.zip")));
  EXPECT_EQ(ReadText(Path("other.txt")), "keep me");
  EXPECT_EQ(Extracted(Path("link.zip")).size(), 5u);
}

TEST_F(RepairCli, PkzipfixWritesPkfixedZipInTheCurrentDirectoryFromADosOrAHostPath) {
  CSK_REQUIRE_TOOL("zip");
  const Bytes intact = CorpusArchive();
  fs::create_directories(Path("data"));
  fs::create_directories(Path("work"));
  WriteFile(Path("data/old.zip"), Damaged(intact, Damage::kEndRemoved));
  const std::string drives = "CSK_DRIVES=" + ShellQuote("C=/;D=" + temp_.str()) + " ";
  const std::string tool = ShellQuote(kPkzipfix);
  for (const std::string& argument : {std::string("D:\\DATA\\OLD.ZIP"), Path("data/old.zip").string()}) {
    SCOPED_TRACE(argument);
    fs::remove(Path("work/PKFIXED.ZIP"));
    ShellResult r = RunShell(Path("work"), drives + tool + " " + ShellQuote(argument) + " 2>&1");
    EXPECT_EQ(r.exit, 0) << r.output;
    EXPECT_EQ(Extracted(Path("work/PKFIXED.ZIP")).size(), 5u) << r.output;
  }
  // Nothing to recover: status 2, and an older PKFIXED.ZIP is left as it was.
  WriteFile(Path("data/noise.zip"), RandomBytes(3000, 7));
  ShellResult r = RunShell(Path("work"), drives + tool + " D:\\\\DATA\\\\NOISE.ZIP 2>&1");
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_EQ(Extracted(Path("work/PKFIXED.ZIP")).size(), 5u);
}

}  // namespace
}  // namespace csk::test
