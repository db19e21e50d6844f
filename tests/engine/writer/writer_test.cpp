// The archive writer: header fields of new members, the store fall-back, round trips at every level, the
// copy and add passes (order, duplicate test, the archive never added to itself, stored names), refresh,
// archives written by other programs, and creating archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "util/dos_path.h"
#include "writer_fixture.h"

namespace csk::test {
namespace {

class Writer : public WriterTest {};

Bytes LocalFields(const Bytes& archive, uint32_t offset) {
  return Bytes(archive.begin() + offset + 4, archive.begin() + offset + 30);
}

TEST_F(Writer, NewMemberHeadersFollowMethodAndLevel) {
  using enum MethodPreference;
  struct Case {
    MethodPreference preference;
    int level;
    uint16_t method, versionNeeded, flags;
  } cases[] = {
      {kDeflate, 1, 8, 20, 0x0004}, {kDeflate, 5, 8, 20, 0},    {kDeflate, 8, 8, 20, 0},
      {kDeflate, 9, 8, 20, 0x0002}, {kStore, 9, 0, 10, 0},
  };
  std::string src = Source("DOCS/NOTE.TXT", SampleText(20000, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "preference " << int(c.preference) << " level " << c.level);
    std::string archive = "T:\\H" + std::to_string(c.level) + std::to_string(int(c.preference)) + ".ZIP";
    ASSERT_EQ(Zip(archive, {src}, c.preference, c.level), 0);
    auto members = Members(archive);
    ASSERT_EQ(members.size(), 1u);
    const CentralFields& f = members[0].central;
    EXPECT_EQ(members[0].name, "NOTE.TXT");
    EXPECT_EQ(f.Method(), c.method);
    EXPECT_EQ(f.VersionNeeded(), c.versionNeeded);
    EXPECT_EQ(f.Flags(), c.flags);
    EXPECT_EQ(f.VersionMadeBy(), 20);
    EXPECT_EQ(Get16(f.bytes + central::kDiskStart), 0);
    EXPECT_EQ(f.ExternalAttributes() >> 16, 0u);
    EXPECT_EQ(f.ExternalAttributes() & kAttrArchive, kAttrArchive);
    EXPECT_EQ(f.InternalAttributes(), c.method == 8 ? 1 : 0);  // deflate judged it text
    EXPECT_EQ(f.UncompressedSize(), 20000u);
    EXPECT_EQ(f.Crc(), ReferenceCrc(SampleText(20000, 1)));
    // The 26 bytes after the local signature are the central bytes 6 to 31.
    Bytes bytes = ReadFile(Host(archive.substr(3)));
    EXPECT_EQ(LocalFields(bytes, f.LocalOffset()),
              Bytes(f.bytes + central::kLocalImage, f.bytes + central::kLocalImage + 26));
    EXPECT_EQ(Extract(archive)["NOTE.TXT"], SampleText(20000, 1));
  }
}

TEST_F(Writer, StoresWhatCompressionCannotShrinkWithoutTrace) {
  // Random data, an empty file and one byte all end up stored; the archive holds exactly the headers,
  // the source bytes and the directory, so nothing of the deflate attempt is left.
  Bytes random = RandomBytes(70000, 7);
  std::vector<std::string> files = {Source("R.BIN", random), Source("E.DAT", {}), Source("O.DAT", {'x'})};
  ASSERT_EQ(Zip("T:\\S.ZIP", files, MethodPreference::kDeflate, 9), 0);
  auto members = Members("T:\\S.ZIP");
  ASSERT_EQ(members.size(), 3u);
  uint64_t expected = 22;
  for (const ReadMember& m : members) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.central.Method(), 0);
    EXPECT_EQ(m.central.VersionNeeded(), 10);
    EXPECT_EQ(m.central.Flags(), 0);
    EXPECT_EQ(m.central.CompressedSize(), m.central.UncompressedSize());
    expected += 30 + 46 + 2 * m.name.size() + m.central.UncompressedSize();
  }
  EXPECT_EQ(members[1].central.Crc(), 0u);
  EXPECT_EQ(members[1].central.UncompressedSize(), 0u);
  EXPECT_EQ(std::filesystem::file_size(Host("S.ZIP")), expected);
  EXPECT_EQ(Extract("T:\\S.ZIP")["R.BIN"], random);
}

TEST_F(Writer, RoundTripsAtEveryLevel) {
  Bytes repetitive(200000, 'a');
  for (size_t i = 0; i < repetitive.size(); i += 1000) repetitive[i] = 'b';
  std::map<std::string, Bytes> inputs = {
      {"EMPTY.DAT", {}},
      {"ONE.DAT", {'z'}},
      {"W16383.DAT", SampleText(16383, 3)},
      {"W16384.DAT", SampleText(16384, 4)},
      {"W16385.DAT", SampleText(16385, 5)},
      {"TEXT.TXT", SampleText(150000, 6)},
      {"RANDOM.BIN", RandomBytes(40000, 7)},
      {"REPEAT.DAT", repetitive},
  };
  std::vector<std::string> files;
  for (auto& [name, data] : inputs) files.push_back(Source("IN/" + name, data));
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE(level);
    std::string archive = "T:\\L" + std::to_string(level) + ".ZIP";
    ASSERT_EQ(Zip(archive, files, MethodPreference::kDeflate, level), 0);
    auto out = Extract(archive);
    for (auto& [name, data] : inputs) EXPECT_EQ(out[name], data) << name;
    for (const ReadMember& m : Members(archive)) {
      if (m.central.Method() == 8) {
        EXPECT_LT(m.central.CompressedSize(), m.central.UncompressedSize());
      }
    }
  }
}

TEST_F(Writer, AddAppendsAfterExistingMembersAndSkipsNamesAlreadyPresent) {
  ZipArchive old;
  old.members = {Stored("B.TXT", "old member"), Stored("A.TXT", "a member called A.TXT")};
  old.comment = "kept comment";
  WriteFile(Host("X.ZIP"), BuildZip(old));
  std::string data = Source("DOCS/DATA.TXT", SampleText(3000, 1));
  std::string c = Source("DOCS/C.TXT", SampleText(100, 1));
  ASSERT_EQ(Zip("T:\\X.ZIP", {data, c}), 0);
  auto members = Members("T:\\X.ZIP");
  ASSERT_EQ(members.size(), 4u);
  // DATA.TXT merely contains the member name A.TXT: it is added all the same.
  EXPECT_EQ(members[0].name, "B.TXT");
  EXPECT_EQ(members[1].name, "A.TXT");
  EXPECT_EQ(members[2].name, "DATA.TXT");
  EXPECT_EQ(members[3].name, "C.TXT");
  Bytes before = ReadFile(Host("X.ZIP"));
  // The same files again, and another file of a stored name already present (letter case aside): nothing
  // is added, and the rewritten archive is identical.
  std::string other = Source("OTHER/c.txt", SampleText(50, 1));
  ASSERT_EQ(Zip("T:\\X.ZIP", {data, c, other}), 0);
  EXPECT_EQ(ReadFile(Host("X.ZIP")), before);
  std::string tail = "kept comment";
  EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), before.rbegin()));
}

TEST_F(Writer, NeverAddsTheArchiveOrItsWorkFile) {
  Source("A.TXT", SampleText(500, 1));
  Source("B.TXT", SampleText(700, 1));
  ASSERT_EQ(Zip("T:\\SELF.ZIP", {"T:\\A.TXT"}), 0);
  engine_.OpenArchive("T:\\SELF.ZIP");
  ASSERT_EQ(engine_.LastEngineError(), 0);
  ScopedSpecList specs(engine_);
  ASSERT_TRUE(engine_.AddSpec(specs, "T:\\*.*"));
  engine_.ZipFiles(specs);
  specs.Free();
  ASSERT_EQ(engine_.LastEngineError(), 0);
  engine_.CloseArchive();
  std::vector<std::string> names;
  for (auto& m : Members("T:\\SELF.ZIP")) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_FALSE(std::filesystem::exists(Host("SELF.!!!")));
}

// The temporary name comes from the path alone: the archive's directory and its file name up to the first
// dot, with ".!!!". A host name of several dots has two spellings, its long name and its DOS alias, and each
// gives its own name; a rewrite is refused exactly when the file of the name of the spelling it was given
// exists.
TEST_F(Writer, TemporaryNameIsTheFileNameUpToItsFirstDot) {
  struct Case {
    const char* archive;
    const char* temporary;
  } cases[] = {
      {"C:\\DATA\\BACKUP.ZIP", "C:\\DATA\\BACKUP.!!!"},
      {"C:\\DATA\\backup.2024.zip", "C:\\DATA\\backup.!!!"},
      {"C:BACKUP.ZIP", "C:BACKUP.!!!"},
      {"BACKUP", "BACKUP.!!!"},
  };
  for (const Case& c : cases) EXPECT_EQ(Engine::TemporaryPath(c.archive), c.temporary) << c.archive;

  ASSERT_EQ(Zip("T:\\backup.2024.zip", {Source("A.TXT", SampleText(300, 1))}), 0);
  std::string alias;
  ASSERT_EQ(DosFullPath("T:\\backup.2024.zip", alias), 0);
  ASSERT_EQ(alias, "T:\\BACKUP~1.ZIP");
  const std::string spellings[] = {"T:\\backup.2024.zip", alias};
  for (int i = 0; i < 2; ++i) {
    const std::string& given = spellings[i];
    const std::string& other = spellings[1 - i];
    SCOPED_TRACE(given);
    std::filesystem::path work = Host(FileNamePart(Engine::TemporaryPath(given)));
    WriteFile(work, ToBytes("an earlier rewrite's copy"));
    EXPECT_TRUE(Engine::TemporaryCopyExists(given));
    EXPECT_FALSE(Engine::TemporaryCopyExists(other));
    EXPECT_EQ(Zip(given, {Source("B.TXT", SampleText(200, 1))}), kErrWorkFileExists);
    EXPECT_EQ(Zip(other, {Source("B.TXT", SampleText(200, 1))}), 0);
    EXPECT_EQ(ReadFile(work), ToBytes("an earlier rewrite's copy"));
    std::filesystem::remove(work);
  }
}

TEST_F(Writer, StoredNamesFollowTheOptionWord) {
  struct Case {
    uint16_t options;
    const char* path;
    const char* stored;
  } cases[] = {
      {kOptStripParent, "C:\\DOCS\\NOTE.TXT", "C:\\DOCS\\NOTE.TXT"},
      {kOptStripParent | kOptStripDrive, "C:\\DOCS\\NOTE.TXT", "DOCS\\NOTE.TXT"},
      {kOptStripParent | kOptNameOnly, "C:\\DOCS\\NOTE.TXT", "NOTE.TXT"},
      {kOptStripParent, "..\\UP\\A.TXT", "UP\\A.TXT"},
      {0, "..\\UP\\A.TXT", "..\\UP\\A.TXT"},
      {kOptStripDrive, "C:A.TXT", "A.TXT"},
  };
  for (const Case& c : cases) {
    SetOptionWord(c.options);
    EXPECT_EQ(EngineInternals::StoredName(engine_, c.path), c.stored) << c.path;
  }
  // Paths as stored in the archive: forward slashes, the final dot of a name without extension kept.
  SetOptionWord(kOptStripParent | kOptStripDrive);
  std::string readme = Source("DOCS/README", SampleText(10, 1));
  ASSERT_EQ(Zip("T:\\P.ZIP", {readme, Source("DOCS/SUB/X.TXT", SampleText(10, 1))}), 0);
  auto members = Members("T:\\P.ZIP");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "DOCS/README.");
  EXPECT_EQ(members[1].name, "DOCS/SUB/X.TXT");
}

TEST_F(Writer, NameOnlyKeepsOneOfTwoEqualFileNames) {
  engine_.SetOptions(kOptNameOnly);
  ASSERT_EQ(Zip("T:\\N.ZIP",
                {Source("ONE/SAME.TXT", SampleText(10, 1)), Source("TWO/SAME.TXT", SampleText(20, 2))}),
            0);
  auto members = Members("T:\\N.ZIP");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].central.UncompressedSize(), 10u);
}

TEST_F(Writer, RefreshCopiesOrReplacesMembersInPlace) {
  std::string a = Source("A.TXT", SampleText(4000, 1));
  std::string b = Source("B.TXT", SampleText(5000, 2));
  ASSERT_EQ(Zip("T:\\R.ZIP", {a, b}), 0);
  Bytes before = ReadFile(Host("R.ZIP"));

  // No ReplaceQuery: every member copied, the archive identical.
  engine_.OpenArchive("T:\\R.ZIP");
  engine_.SetReplaceQuery({});
  engine_.RefreshMembers();
  EXPECT_EQ(engine_.LastEngineError(), 0);
  engine_.CloseArchive();
  EXPECT_EQ(ReadFile(Host("R.ZIP")), before);

  // Replace A.TXT from another file: it keeps its place and name.
  std::string newer = Source("NEW/A.TXT", SampleText(9000, 9));
  std::vector<std::string> asked;
  engine_.OpenArchive("T:\\R.ZIP");
  engine_.SetReplaceQuery([&](const std::string& name, std::string& path, CentralFields&) {
    asked.push_back(name);
    if (name == "A.TXT") path = newer;
    return name == "A.TXT";
  });
  engine_.RefreshMembers();
  EXPECT_EQ(engine_.LastEngineError(), 0);
  engine_.CloseArchive();
  EXPECT_EQ(asked, (std::vector<std::string>{"A.TXT", "B.TXT"}));
  auto members = Members("T:\\R.ZIP");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "A.TXT");
  EXPECT_EQ(members[0].central.UncompressedSize(), 9000u);
  auto out = Extract("T:\\R.ZIP");
  EXPECT_EQ(out["A.TXT"], SampleText(9000, 9));
  EXPECT_EQ(out["B.TXT"], SampleText(5000, 2));
}

TEST_F(Writer, ReplacedMemberKeepsCommentAttributesAndVersionMadeByButDropsItsExtraField) {
  ZipArchive old;
  ZipMember m = Stored("DIR/A.TXT", "old data");
  m.comment = "member comment";
  m.centralExtra = {0x55, 0x54, 0x01, 0x00, 0x07};
  m.versionMadeBy = 0x0314;
  old.members = {m, Stored("Z.TXT", "zz")};
  Bytes built = BuildZip(old);
  // External attributes: the read-only bit, set in the central header (offset 38 of the first record).
  ZipLayout layout = LayoutOf(old);
  built[layout.directoryOffset + 38] = kAttrReadOnly;
  WriteFile(Host("K.ZIP"), built);
  std::string src = Source("A.TXT", SampleText(3000, 1));
  engine_.OpenArchive("T:\\K.ZIP");
  engine_.SetReplaceQuery([&](const std::string& name, std::string& path, CentralFields&) {
    if (name == "A.TXT") path = src;
    return true;
  });
  engine_.RefreshMembers();
  ASSERT_EQ(engine_.LastEngineError(), 0);
  engine_.CloseArchive();
  auto members = Members("T:\\K.ZIP");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "DIR/A.TXT");
  EXPECT_EQ(members[0].comment, "member comment");
  EXPECT_EQ(members[0].central.VersionMadeBy(), 0x0314);
  EXPECT_EQ(members[0].central.ExternalAttributes(), kAttrReadOnly);
  EXPECT_EQ(members[0].central.ExtraLength(), 0);
  EXPECT_EQ(members[0].central.UncompressedSize(), 3000u);
  EXPECT_EQ(Extract("T:\\K.ZIP")["A.TXT"], SampleText(3000, 1));
}

// The limits from which the writer uses Zip64, lowered for one test and put back afterwards: small archives
// then take the paths of members of 4 GiB, offsets past 4 GiB and more than 65,535 members.
struct LoweredZip64Limits {
  LoweredZip64Limits(uint64_t size, uint64_t count) {
    Zip64SizeFrom() = size;
    Zip64CountFrom() = count;
  }
  ~LoweredZip64Limits() {
    Zip64SizeFrom() = kMarker32;
    Zip64CountFrom() = 0x10000;
  }
};

bool Contains(const Bytes& bytes, uint32_t signature) {
  uint8_t sig[4];
  Put32(sig, signature);
  return std::search(bytes.begin(), bytes.end(), sig, sig + 4) != bytes.end();
}

bool HaveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

TEST_F(Writer, Zip64IsWrittenOnlyWhereAValueDoesNotFit) {
  std::vector<std::string> files = {Source("BIG.TXT", SampleText(6000, 3)), Source("RAND.BIN", RandomBytes(2500, 4)),
                                    Source("A.TXT", SampleText(40, 5)), Source("B.TXT", SampleText(10, 6))};
  // At the formats' limits nothing of Zip64 is written.
  ASSERT_EQ(Zip("T:\\PLAIN.ZIP", files), 0);
  Bytes plain = ReadFile(Host("PLAIN.ZIP"));
  EXPECT_FALSE(Contains(plain, kZip64EndSig));
  for (const ReadMember& m : Members("T:\\PLAIN.ZIP")) {
    EXPECT_FALSE(m.central.NeedsZip64()) << m.name;
    EXPECT_TRUE(m.extra.empty()) << m.name;
  }

  // Sizes of 2000 bytes or more and offsets past it are Zip64 values; three members or more need the Zip64
  // end record. Stored and deflated members both.
  for (MethodPreference preference : {MethodPreference::kDeflate, MethodPreference::kStore}) {
    SCOPED_TRACE(static_cast<int>(preference));
    LoweredZip64Limits lowered(2000, 3);
    const std::string name = preference == MethodPreference::kStore ? "STORED.ZIP" : "WIDE.ZIP";
    std::filesystem::remove(Host(name));
    ASSERT_EQ(Zip("T:\\" + name, files, preference), 0);
    Bytes wide = ReadFile(Host(name));
    EXPECT_TRUE(Contains(wide, kZip64EndSig));
    EXPECT_TRUE(Contains(wide, kZip64LocatorSig));
    auto members = Members("T:\\" + name);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].central.UncompressedSize(), 6000u);
    EXPECT_TRUE(members[0].central.Marked(central::kUncompressedSize));
    EXPECT_EQ(members[0].central.VersionNeeded(), kVersionZip64);
    EXPECT_EQ(members[0].extra.size() >= 4 ? Get16(members[0].extra.data()) : 0, kZip64ExtraId);
    EXPECT_TRUE(members[3].central.Marked(central::kLocalOffset));  // B.TXT lies past 2000 bytes
    EXPECT_FALSE(members[3].central.Marked(central::kUncompressedSize));
    auto out = Extract("T:\\" + name);
    EXPECT_EQ(out["BIG.TXT"], SampleText(6000, 3));
    EXPECT_EQ(out["RAND.BIN"], RandomBytes(2500, 4));
    EXPECT_EQ(out["B.TXT"], SampleText(10, 6));

    // Other readers take the archive as it is.
    const std::string path = Host(name).string();
    if (HaveTool("unzip")) {
      EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0);
    }
    if (HaveTool("7zz")) {
      EXPECT_EQ(std::system(("7zz t '" + path + "' >/dev/null").c_str()), 0);
    }
    if (HaveTool("python3")) {
      std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "assert [i.filename for i in z.infolist()] == ['BIG.TXT', 'RAND.BIN', 'A.TXT', 'B.TXT']\n";
      WriteFile(Host("check.py"), ToBytes(script));
      EXPECT_EQ(std::system(("python3 '" + Host("check.py").string() + "' '" + path + "'").c_str()), 0);
    }

    // A rewrite (deleting a member) keeps the other members whole, their Zip64 values moved with them.
    engine_.OpenArchive("T:\\" + name);
    ScopedSpecList specs(engine_);
    ASSERT_TRUE(engine_.AddSpec(specs, "RAND.BIN"));
    engine_.DeleteMembers(specs);
    ASSERT_EQ(engine_.LastEngineError(), 0);
    engine_.CloseArchive();
    auto kept = Extract("T:\\" + name);
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept["BIG.TXT"], SampleText(6000, 3));
    EXPECT_EQ(kept["B.TXT"], SampleText(10, 6));
    if (HaveTool("unzip")) {
      EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0);
    }
  }
}

TEST_F(Writer, CopiesMembersOfArchivesWithAnotherLayoutWhole) {
  // A leading program, a local extra field longer than the central one, a gap between members, and a name
  // longer than the 79 characters an entry keeps.
  std::string longName = "LONG/" + std::string(90, 'N') + ".TXT";
  ZipArchive other;
  other.prefix = Bytes(300, 0xCC);
  ZipMember a = Stored("FIRST.TXT", "first member's data");
  a.localExtra = Bytes(28, 0x11);
  a.centralExtra = {0x0A, 0x00, 0x00, 0x00};
  ZipMember l = Stored(longName, "long-named data");
  ZipMember z = Stored("LAST.TXT", "last");
  other.members = {a, l, z};
  other.comment = "from elsewhere";
  WriteFile(Host("O.ZIP"), BuildZip(other));

  ASSERT_EQ(Zip("T:\\O.ZIP", {Source("NEW.TXT", SampleText(100, 1))}), 0);
  auto members = Members("T:\\O.ZIP");
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].extra, a.centralExtra);
  EXPECT_EQ(members[1].central.NameLength(), longName.size());
  EXPECT_EQ(members[0].central.LocalOffset(), 0u);  // the leading program is not copied
  auto out = Extract("T:\\O.ZIP");
  EXPECT_EQ(out["FIRST.TXT"], ToBytes("first member's data"));
  EXPECT_EQ(out["LAST.TXT"], ToBytes("last"));
  EXPECT_EQ(out["NEW.TXT"], SampleText(100, 1));
  // The whole long name is in both headers of the rewritten archive.
  Bytes bytes = ReadFile(Host("O.ZIP"));
  uint32_t at = members[1].central.LocalOffset();
  EXPECT_EQ(
      std::string(bytes.begin() + at + 30, bytes.begin() + at + 30 + static_cast<long>(longName.size())),
      longName);
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find(longName), static_cast<size_t>(at + 30));
  EXPECT_NE(text.rfind(longName), text.find(longName));
}

TEST_F(Writer, CallbacksAtTheirPlaces) {
  std::string a = Source("A.TXT", SampleText(10000, 1));
  std::string b = Source("B.TXT", SampleText(10, 1));
  std::vector<std::string> events;
  engine_.CreateArchive("T:\\CB");
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(engine_.ArchivePath(), "T:\\CB.ZIP");
  engine_.SetBeforeMember([&](uint8_t code, const std::string& name) {
    events.push_back("before " + std::to_string(code) + " " + name);
  });
  engine_.SetProgress([&](uint32_t done, uint32_t total) {
    std::string event = "progress " + std::to_string(total);
    if (done == total && events.back() != event) events.push_back(event);
    return true;
  });
  engine_.SetReplaceQuery([&](const std::string& path, std::string&, CentralFields&) {
    events.push_back("query " + path);
    return path != "T:B.TXT";  // dropped
  });
  engine_.SetAfterMember([&](const CentralFields&, const std::string& name, uint16_t error) {
    events.push_back("after " + name + " " + std::to_string(error));
    return true;
  });
  engine_.SetMemberComment(
      [&](const CentralFields&, const std::string& name, uint8_t*& comment, uint16_t& length) {
        events.push_back("comment " + name);
        comment = static_cast<uint8_t*>(engine_.Memory().Allocate(3));
        std::memcpy(comment, "hey", 3);
        length = 3;
        return true;
      });
  ScopedSpecList specs(engine_);
  engine_.AddExactName(specs, a);
  engine_.AddExactName(specs, b);
  engine_.ZipFiles(specs);
  specs.Free();
  ASSERT_EQ(engine_.LastEngineError(), 0);
  engine_.CloseArchive();
  EXPECT_EQ(events, (std::vector<std::string>{"query T:A.TXT", "before 8 A.TXT", "progress 10000",
                                              "after T:A.TXT 0", "comment A.TXT", "query T:B.TXT"}));
  auto members = Members("T:\\CB.ZIP");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].comment, "hey");
}

TEST_F(Writer, CreateArchiveRefusesAnExistingFileAndBuildsFloppyTargetsInTheWorkDirectory) {
  WriteFile(Host("HERE.ZIP"), ToBytes("not touched"));
  engine_.CreateArchive("T:\\HERE");
  EXPECT_EQ(engine_.LastEngineError(), kErrArchiveExists);
  EXPECT_EQ(ReadFile(Host("HERE.ZIP")), ToBytes("not touched"));

  std::filesystem::create_directory(Host("WORK"));
  engine_.SetFloppyTarget(true, "T:\\WORK");
  engine_.CreateArchive("S:\\DISK.ZIP");
  ASSERT_EQ(engine_.LastEngineError(), 0);
  EXPECT_EQ(engine_.FinalArchivePath(), "S:\\DISK.ZIP");
  EXPECT_EQ(engine_.WorkArchivePath(), "T:\\WORK\\DISK.ZIP");
  EXPECT_EQ(engine_.ArchivePath(), "T:\\WORK\\DISK.ZIP");
  EXPECT_TRUE(std::filesystem::exists(Host("WORK/DISK.ZIP")));
  EXPECT_FALSE(std::filesystem::exists(Host("DISK.ZIP", 'S')));
}

}  // namespace
}  // namespace csk::test

namespace csk::test {
namespace {

// Past 65,535 members the counts go into the Zip64 end record: an archive of 69,999 members (its end record's
// count wrapped, as old writers left it) takes a 70,000th, and reads back with all of them.
TEST_F(WriterTest, AnArchiveOfSeventyThousandMembersTakesTheZip64EndRecord) {
  ZipArchive many;
  many.members.resize(69999);
  for (size_t i = 0; i < many.members.size(); ++i) many.members[i].name = "F" + std::to_string(i);
  WriteFile(Host("MANY.ZIP"), BuildZip(many));

  ASSERT_EQ(Zip("T:\\MANY.ZIP", {Source("NEW.TXT", SampleText(100, 1))}), 0);
  Engine reader;
  reader.OpenArchive("T:\\MANY.ZIP");
  ASSERT_EQ(reader.LastEngineError(), 0);
  EXPECT_EQ(reader.MemberCount(), 70000u);
  ScopedEntryList list(reader);
  SpecList none;
  reader.ReadDirectory(list, none);
  ASSERT_EQ(reader.LastEngineError(), 0);
  EXPECT_EQ(list.count, 70000u);
  EXPECT_EQ(list.tail->Name(), "NEW.TXT");
  reader.SetTestOnly(true);
  reader.ExtractSelected(list);
  EXPECT_EQ(reader.LastEngineError(), 0);
  list.Free();
  reader.CloseArchive();
  if (std::system("command -v python3 >/dev/null") == 0) {
    std::string check = "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                        "assert len(z.infolist()) == 70000 and z.infolist()[-1].filename == 'NEW.TXT'\" '" +
                        Host("MANY.ZIP").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
}

}  // namespace
}  // namespace csk::test
