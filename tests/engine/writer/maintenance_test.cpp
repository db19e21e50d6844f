// Archive maintenance: deleting members, rewriting member comments, and replacing the archive comment in
// place, including the exact bytes left when every member is gone and a longer comment on a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "writer_fixture.h"

namespace csk::test {
namespace {

// The traditional ZIP encryption (the public application note's keys and stream), enough to encrypt a
// member and to check its 12-byte header after a rewrite.
class ZipCipher {
 public:
  // The password is fed through the same key update as the data, starting from the fixed initial
  // keys. The keys move on with each byte, so one object serves one pass over one member, starting
  // at the first byte of its 12-byte header.
  explicit ZipCipher(const std::string& password) {
    for (char c : password) Update(static_cast<uint8_t>(c));
  }
  uint8_t Encrypt(uint8_t plain) {
    uint8_t c = static_cast<uint8_t>(plain ^ Stream());
    Update(plain);
    return c;
  }
  // The keys advance with the plain byte in both directions, here the one just recovered. That
  // keeps a decrypting object in step with the encrypting one; updating with the cipher byte would
  // garble everything after the first byte.
  uint8_t Decrypt(uint8_t cipher) {
    uint8_t p = static_cast<uint8_t>(cipher ^ Stream());
    Update(p);
    return p;
  }

 private:
  static uint32_t Crc(uint32_t reg, uint8_t b) { return UpdateCrc(reg, &b, 1); }
  // Masking to 16 bits keeps the product within 32 bits. With the initial k2_, t is 0x7892, the
  // product with 0x7893 ends in 0xABD6, and the stream byte is 0xAB. The keys are not changed
  // here, so each call needs an Update after it.
  uint8_t Stream() const {
    uint32_t t = (k2_ | 2) & 0xFFFF;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }
  // The order matters: k1_ takes the low byte of the new k0_, and k2_ takes the top byte of the
  // new k1_. The multiplication is meant to wrap at 32 bits.
  void Update(uint8_t p) {
    k0_ = Crc(k0_, p);
    k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
    k2_ = Crc(k2_, static_cast<uint8_t>(k1_ >> 24));
  }
  uint32_t k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};

class Maintenance : public WriterTest {
 protected:
  // Three members made by this writer, the second with a comment, and an archive comment.
  void MakeArchive(const std::string& comment = "the archive comment") {
    ZipArchive a;
    ZipMember two = Stored("DIR/TWO.TXT", "second member");
    two.comment = "second's comment";
    // A well-formed extra field with id 0x000A and no data, which gives the delete test something
    // to find unchanged in the copied central entry.
    two.centralExtra = {0x0A, 0x00, 0x00, 0x00};
    a.members = {Stored("ONE.TXT", "first member"), two, Stored("THREE.DOC", "third member")};
    // Tests rely on the default text: one starts its size arithmetic from its 19 bytes, and
    // another looks for it at the end of the file.
    a.comment = comment;
    WriteFile(Host("M.ZIP"), BuildZip(a));
  }
  uint16_t Delete(const std::string& spec) { return DeleteFrom("T:\\M.ZIP", spec); }
  uint16_t Comments(const std::string& spec) { return RewriteCommentsIn("T:\\M.ZIP", spec); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (auto& m : Members("T:\\M.ZIP")) names.push_back(m.name);
    return names;
  }
};

TEST_F(Maintenance, DeleteRemovesMatchingMembersAndKeepsTheRest) {
  MakeArchive();
  std::vector<std::string> announced;
  // The call-back must run for the removed member alone, with code 1; members that are kept are
  // not announced.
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

TEST_F(Maintenance, EncryptedMemberWithDataDescriptorStaysDecryptable) {
  // With a data descriptor, the last byte of an encrypted member's 12-byte header is checked against the
  // high byte of its time, else against the high byte of its CRC: a copy must keep the two consistent.
  const std::string password = "pw";
  Bytes plain = ToBytes("secret member data, copied untouched");
  ZipMember secret;
  secret.name = "SECRET.TXT";
  secret.data = plain;
  secret.flags = kFlagEncrypted | kFlagDataDescriptor;
  uint32_t crc = ReferenceCrc(plain);
  // The test can tell the two check bytes apart only if they differ. If they were equal, a copy
  // that changed the flag but not the header would still pass.
  ASSERT_NE(crc >> 24, uint32_t{secret.time} >> 8);
  ZipCipher cipher(password);
  Bytes packed;
  // Eleven filler bytes and the check byte make up the 12-byte header. The same cipher object then
  // goes on into the data, because the keys at the first data byte depend on the whole header.
  for (int i = 0; i < 11; ++i) packed.push_back(cipher.Encrypt(static_cast<uint8_t>(0x3C + 7 * i)));
  packed.push_back(cipher.Encrypt(static_cast<uint8_t>(secret.time >> 8)));
  for (uint8_t b : plain) packed.push_back(cipher.Encrypt(b));
  // Taken before the descriptor is appended, because the compressed size covers the header and
  // data only: 12 + 36 = 48, while packed grows to 64 bytes.
  secret.compressedSize = static_cast<uint32_t>(packed.size());
  Bytes descriptor(16);
  Put32(descriptor.data(), 0x08074B50u);
  Put32(descriptor.data() + 4, crc);
  Put32(descriptor.data() + 8, static_cast<uint32_t>(packed.size()));
  Put32(descriptor.data() + 12, static_cast<uint32_t>(plain.size()));
  packed.insert(packed.end(), descriptor.begin(), descriptor.end());  // the descriptor follows the data
  secret.packed = packed;

  struct Case {
    const char* rewrite;
  } cases[] = {{"delete"}, {"comments"}, {"add"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rewrite);
    // Each rewrite starts from a freshly built archive, so no case sees the result of the one
    // before.
    ZipArchive a;
    a.members = {Stored("OTHER.TXT", "another member"), secret};
    WriteFile(Host("M.ZIP"), BuildZip(a));
    if (std::string(c.rewrite) == "delete") {
      ASSERT_EQ(Delete("OTHER.TXT"), 0);
    } else if (std::string(c.rewrite) == "comments") {
      // Answering false leaves every comment alone, yet the members still pass through the
      // rewrite.
      engine_.SetMemberComment([](const CentralFields&, const std::string&, uint8_t*&, uint16_t&) { return false; });
      ASSERT_EQ(Comments("*.*"), 0);
    } else {
      ASSERT_EQ(Zip("T:\\M.ZIP", {Source("NEW.TXT", SampleText(100, 1))}), 0);
    }
    auto members = Members("T:\\M.ZIP");
    auto it = std::find_if(members.begin(), members.end(), [](const ReadMember& m) { return m.name == "SECRET.TXT"; });
    ASSERT_NE(it, members.end());
    const CentralFields& central = it->central;
    Bytes bytes = ReadFile(Host("M.ZIP"));
    uint32_t at = central.LocalOffset();
    ASSERT_LE(at + 30u, bytes.size());
    EXPECT_EQ(Get16(bytes.data() + at + 6), central.Flags()) << "local and central flags differ";
    // The data starts after the 30-byte local header, the name and the extra field. The lengths
    // come from the local header, since the central entry may have an extra field of another
    // length. For SECRET.TXT without a local extra field this is at + 40.
    uint32_t data = at + 30 + Get16(bytes.data() + at + 26) + Get16(bytes.data() + at + 28);
    ASSERT_EQ(central.CompressedSize(), 12 + plain.size());
    ASSERT_LE(data + central.CompressedSize(), bytes.size());
    ZipCipher check(password);
    uint8_t last = 0;
    // All twelve bytes have to be decrypted, although only the last is compared, because this also
    // brings the keys to the state needed for the data below.
    for (int i = 0; i < 12; ++i) last = check.Decrypt(bytes[data + i]);
    // The flag in the copied entry decides which byte is expected. A copy may keep the flag or
    // drop it, as long as the header's last byte agrees with that choice.
    uint8_t expected = (central.Flags() & kFlagDataDescriptor) ? static_cast<uint8_t>(central.Time() >> 8)
                                                               : static_cast<uint8_t>(central.Crc() >> 24);
    EXPECT_EQ(last, expected) << "the password check of the copied member fails";
    Bytes decrypted;
    for (size_t i = 0; i < plain.size(); ++i) decrypted.push_back(check.Decrypt(bytes[data + 12 + i]));
    EXPECT_EQ(decrypted, plain);
    // The descriptor is looked for only if the copy still announces one, directly after the 48
    // bytes of header and data.
    if (central.Flags() & kFlagDataDescriptor) {
      uint32_t after = data + central.CompressedSize();
      ASSERT_LE(after + 16u, bytes.size());
      EXPECT_EQ(Get32(bytes.data() + after), 0x08074B50u);
      EXPECT_EQ(Get32(bytes.data() + after + 4), crc);
      EXPECT_EQ(Get32(bytes.data() + after + 8), central.CompressedSize());
      EXPECT_EQ(Get32(bytes.data() + after + 12), plain.size());
    }
  }
}

TEST_F(Maintenance, DeleteThatMatchesNothingRewritesAnIdenticalArchive) {
  MakeArchive();
  Bytes before = ReadFile(Host("M.ZIP"));
  // A pattern without a match is not an error: the call returns 0.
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
    // A bare 22-byte end record: the signature, then zero disk numbers, entry counts, directory
    // size and offset, then the comment length. Both comments are shorter than 256 bytes, so the
    // high length byte can be a fixed 0.
    Bytes expected = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      static_cast<uint8_t>(c.comment.size()), 0};
    expected.insert(expected.end(), c.comment.begin(), c.comment.end());
    EXPECT_EQ(ReadFile(Host("M.ZIP")), expected) << c.comment;
    // The empty archive still takes new members.
    ASSERT_EQ(Zip("T:\\M.ZIP", {Source("NEW.TXT", SampleText(100, 1))}), 0);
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
    // The call-back receives the member's present comment, so the pointer is null for the two
    // members that have none.
    EXPECT_EQ(comment == nullptr, name != "DIR/TWO.TXT");
    if (name == "ONE.TXT") {
      // The new comment is allocated from the engine's own memory and handed over through the
      // reference; the test does not free it.
      comment = static_cast<uint8_t*>(engine_.Memory().Allocate(5));
      std::memcpy(comment, "fresh", 5);
      length = 5;
    } else {
      comment = nullptr;
      length = 0;
    }
    // THREE.DOC also gets null and length 0 above, but the false answer means that nothing is
    // taken from it.
    return name != "THREE.DOC";
  });
  engine_.SetOptions(kOptKeepComments);  // the rewrite reads them whatever the option word says
  EXPECT_EQ(Comments("*.*"), 0);
  auto members = Members("T:\\M.ZIP");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].comment, "fresh");
  EXPECT_EQ(members[1].comment, "");
  EXPECT_EQ(members[1].central.CommentLength(), 0);
  EXPECT_EQ(Extract("T:\\M.ZIP").size(), 3u);
  Bytes after = ReadFile(Host("M.ZIP"));
  std::string tail = "the archive comment";
  // Comparing from the back checks the file's last 19 bytes without having to know how long the
  // rewritten archive is.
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
    // The archive is opened again for each comment, because setting one leaves the file closed, as
    // checked below.
    engine_.OpenArchive("T:\\M.ZIP");
    engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(c.comment.data()),
                              static_cast<uint16_t>(c.comment.size()));
    ASSERT_EQ(engine_.LastEngineError(), 0);
    EXPECT_FALSE(EngineInternals::ArchiveFile(engine_).IsOpen());
    // Only the comment may change the size, so the expected value is carried from case to case:
    // the first replaces 19 bytes with 5 and makes the file 14 bytes shorter.
    size = size - previous + c.comment.size();
    EXPECT_EQ(std::filesystem::file_size(Host("M.ZIP")), size);
    previous = c.comment.size();
    // A second engine reads the result from the disk, so nothing the writing engine still holds in
    // memory can hide a bad end record.
    Engine reader;
    reader.OpenArchive("T:\\M.ZIP");
    ScopedEntryList list(reader);
    SpecList none;
    reader.ReadDirectory(list, none);
    EXPECT_EQ(reader.LastEngineError(), 0);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(std::string(reader.ArchiveCommentText()), c.comment.substr(0, 8128));
  }
  // With no comment, the archive ends with the 22-byte end record.
  Bytes bytes = ReadFile(Host("M.ZIP"));
  // This relies on the empty comment being the last case; after any other, the end record would
  // not start 22 bytes before the end.
  EXPECT_EQ(Get32(bytes.data() + bytes.size() - 22), kEndRecordSig);
}

TEST_F(Maintenance, LongerArchiveCommentOnAFullDiskLeavesTheArchive) {
  ZipArchive a;
  a.members = {Stored("ONE.TXT", "first member")};
  a.comment = "old";
  Bytes built = BuildZip(a);
  WriteFile(Host("F.ZIP", 'S'), built);
  // Replacing 3 comment bytes with 500 needs 497 more, well above the 100 bytes of room allowed
  // here.
  Map(built.size() + 100);
  std::string longer(500, 'c');
  engine_.OpenArchive("S:\\F.ZIP");
  ASSERT_EQ(engine_.LastEngineError(), 0);
  engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(longer.data()), 500);
  EXPECT_EQ(engine_.LastEngineError(), kDosWriteError);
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
    // With the old comment cut off, the last two bytes are the end record's comment length. They
    // are patched before the new comment is appended, while they can still be found from the end.
    Bytes wanted(built.begin(), built.end() - a.comment.size());
    Put16(wanted.data() + wanted.size() - 2, static_cast<uint16_t>(c.comment.size()));
    wanted.insert(wanted.end(), c.comment.begin(), c.comment.end());
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(nth);
      WriteFile(Host("C.ZIP"), built);
      engine_.OpenArchive("T:\\C.ZIP");
      ASSERT_EQ(engine_.LastEngineError(), 0);
      // The fault is set after the archive has been opened, so nth counts the file operations of
      // the comment change alone.
      DosInjectFault(DosFaultOp::kAnyIo, nth, kDosWriteError);
      engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(c.comment.data()),
                                static_cast<uint16_t>(c.comment.size()));
      // The count is read before the faults are cleared. It tells whether the call got as far as
      // its nth operation.
      bool fired = DosFaultCount(DosFaultOp::kAnyIo) >= nth;
      DosClearFaults();
      uint16_t result = engine_.LastEngineError();
      engine_.CloseArchive();
      // A fault that fired need not make the call fail, so the reported result decides which of
      // the two contents the file must have; a mixture of them fails either way.
      if (result == 0) {
        EXPECT_EQ(ReadFile(Host("C.ZIP")), wanted);
      } else {
        EXPECT_EQ(ReadFile(Host("C.ZIP")), built);
      }
      // Once the fault is no longer reached, every operation of the call has had its turn, and
      // this undisturbed run must succeed.
      if (!fired) {
        EXPECT_EQ(result, 0);
        break;
      }
      // Ends the test with a failure if the call still reaches its 100th operation, so that the
      // loop cannot run forever.
      ASSERT_LT(nth, 100);
    }
  }
}

}  // namespace
}  // namespace csk::test
