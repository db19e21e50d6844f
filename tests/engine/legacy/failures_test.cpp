// How each decoder ends on bad input and failed services: damaged real members end (without a hang) and
// fail the CRC-32 comparison; a failed read, a failed write and a failed allocation come back as errors.
#include <gtest/gtest.h>

#include "legacy_support.h"
#include "support/host_files.h"
#include "support/memory_codec.h"
#include "support/test_paths.h"

namespace csk::test {
namespace {

// LongStreams builds small inputs that expand to over 20000 bytes, and four tests run each of them
// through DecodeMember: once untouched, then with a read, a flush or an allocation made to fail.
// The untouched run is the baseline, since the failure tests mean something only if the same
// streams otherwise decode whole. The last test uses archive members instead, where damage gives
// no error code and shows only in the CRC-32.
struct Stream {
  const char* what;
  int method;
  uint16_t flags;
  Bytes data;
  uint32_t size;  // more than one output buffer, so that a flush happens before the end
};

std::vector<Stream> LongStreams() {
  std::vector<Stream> streams;
  {
    ShrinkWriter w;
    w.Code('a');
    // Each code names the string that its own arrival completes: the previous string plus that
    // string's first byte. So 257 is "aa" and 258 is "aaa", and starting at any other code would
    // break the chain.
    for (unsigned c = 257; c < 457; ++c) w.Code(c);  // strings of 2 to 201 bytes: 20301 in all
    streams.push_back({"unshrink", 1, 0, w.Finish(), 20301});
  }
  for (int method = 2; method <= 5; ++method) {
    ReduceWriter w;
    w.Plain('a');
    // The length bits of the byte after 0x90, all set so that an extra length byte (255) follows.
    // Method 2 gives 127 and copies of 385 bytes, method 5 gives 15 and copies of 273. The final 0
    // means distance 1, which repeats the 'a'.
    const auto full = static_cast<uint8_t>(0xFFu >> (method - 1));
    for (int i = 0; i < 80; ++i) w.Plains({0x90, full, 255, 0});  // copies of mask + 258 bytes
    streams.push_back({"unreduce", method, 0, w.Finish(), 1 + 80u * (full + 258u)});
  }
  for (uint16_t flags : {0, 6}) {
    ImplodeWriter w(flags);
    w.FlatTrees().Literal('a');
    // 318 is length symbol 63 plus the largest extra byte, 255. With flags 0 the minimum is 2, so
    // 70 matches of 320 bytes and the literal make 22401.
    for (int i = 0; i < 70; ++i) w.Match(1, w.MinimumMatch() + 318);
    streams.push_back({"explode", 6, flags, w.bits.Finish(), 1 + 70 * (w.MinimumMatch() + 318)});
  }
  return streams;
}

TEST(LegacyFailures, TheCraftedStreamsDecodeWhole) {
  for (const Stream& s : LongStreams()) {
    SCOPED_TRACE(std::string(s.what) + " method " + std::to_string(s.method));
    DecodeRun d = DecodeMember(s.method, s.flags, s.data, s.size);
    EXPECT_EQ(d.error, 0);
    EXPECT_EQ(d.bytes.size(), s.size);
    EXPECT_GT(d.flushes.size(), 1u);
  }
}

TEST(LegacyFailures, AReadErrorIsReturned) {
  for (const Stream& s : LongStreams()) {
    SCOPED_TRACE(std::string(s.what) + " method " + std::to_string(s.method));
    DecodeOptions options;
    options.blockSize = 16;
    // Half the data lies many 16-byte blocks in, so the error strikes after decoding has begun.
    options.failReadPast = static_cast<int64_t>(s.data.size() / 2);
    options.readError = 30;
    EXPECT_EQ(DecodeMember(s.method, s.flags, s.data, s.size, options).error, 30);
  }
}

TEST(LegacyFailures, AFailedWriteIsReturnedAndEndsDecoding) {
  for (const Stream& s : LongStreams()) {
    SCOPED_TRACE(std::string(s.what) + " method " + std::to_string(s.method));
    DecodeOptions options;
    options.blockSize = 16;
    options.failFlush = 1;
    options.sinkError = 101;
    DecodeRun d = DecodeMember(s.method, s.flags, s.data, s.size, options);
    EXPECT_EQ(d.error, 101);
    EXPECT_EQ(d.flushes.size(), 1u);
    // The decoder stops soon after the failed flush instead of decoding the rest.
    EXPECT_LT(d.bytes.size(), s.size);
  }
}

TEST(LegacyFailures, EachFailedAllocationGivesNoMemoryAndNoOutput) {
  for (const Stream& s : LongStreams()) {
    SCOPED_TRACE(std::string(s.what) + " method " + std::to_string(s.method));
    // A clean run counts the allocations, so the loop fails each one in turn, however many a
    // method makes.
    const int allocations = DecodeMember(s.method, s.flags, s.data, s.size).allocations;
    ASSERT_GT(allocations, 0);
    for (int nth = 1; nth <= allocations; ++nth) {
      DecodeRun d = DecodeMember(s.method, s.flags, s.data, s.size, {.failAllocation = nth});
      EXPECT_EQ(d.error, 8) << "allocation " << nth;
      EXPECT_TRUE(d.bytes.empty());
    }
  }
}

TEST(LegacyFailures, TruncatedAndBitFlippedRealMembersFailTheCrc) {
  CSK_REQUIRE_LEGACY();
  const struct {
    const char* archive;
    const char* member;
  } kMembers[] = {
      {"d2-hw-shrink.zip", "TESTDAT3.TXT"}, {"sc-reduce1.zip", "TEST.EXE"}, {"sc-reduce2.zip", "TEST.EXE"},
      {"sc-reduce3.zip", "TEST.EXE"},       {"sc-reduce4.zip", "TEST.EXE"}, {"sc-implode.zip", "EXE/TEST.EXE"},
      {"cc-lorem-implode.zip", "LOREM.TXT"},
  };
  for (const auto& pick : kMembers) {
    std::vector<Member> members = ReadMembers(ReadFile(LegacyDir() / pick.archive));
    auto m = std::find_if(members.begin(), members.end(), [&](const Member& x) { return x.name == pick.member; });
    ASSERT_NE(m, members.end()) << pick.archive << " " << pick.member;
    const size_t n = m->data.size();
    // The last cut drops a tenth: 900 of 1000 bytes remain. A member under 10 bytes would stay
    // whole and match its CRC-32.
    for (size_t cut : {size_t{0}, n / 4, n / 2, n - n / 10}) {
      SCOPED_TRACE(std::string(pick.archive) + " cut at " + std::to_string(cut));
      Bytes data(m->data.begin(), m->data.begin() + static_cast<ptrdiff_t>(cut));
      DecodeRun d = DecodeMember(m->method, m->flags, data, m->uncompressedSize);
      EXPECT_EQ(d.error, 0);
      EXPECT_TRUE(d.endOfInput);
      EXPECT_NE(d.crc, m->crc);
    }
    // Offset 1 hits the tables ahead of the data in reduced and imploded members. The end of input
    // is not checked here, as a flipped stream may reach its size first.
    for (size_t at : {size_t{1}, n / 3, 2 * n / 3}) {
      SCOPED_TRACE(std::string(pick.archive) + " bit flipped at " + std::to_string(at));
      Bytes data = m->data;
      data[at] ^= 0x10;
      DecodeRun d = DecodeMember(m->method, m->flags, data, m->uncompressedSize);
      EXPECT_EQ(d.error, 0);
      EXPECT_NE(d.crc, m->crc);
    }
  }
}

}  // namespace
}  // namespace csk::test
