// Unshrink over crafted code sequences: the string being learnt, wider codes up to 13 bits, partial clears
// and the reuse of freed codes, the end of the data, and damaged strings stopped by the stack guard.
#include <gtest/gtest.h>

#include "legacy_support.h"
#include "support/memory_codec.h"

namespace csk::test {
namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

DecodeRun Unshrunk(const ShrinkWriter& w, uint32_t size = 0) { return DecodeMember(1, 0, w.Finish(), size); }

TEST(Unshrink, CodeSequencesDecode) {
  const struct {
    const char* what;
    std::function<void(ShrinkWriter&)> write;
    const char* expected;
  } kCases[] = {
      {"the code being learnt is the previous string plus its own first byte",
       [](ShrinkWriter& w) { w.Codes({'a', 257, 258}); }, "aaaaaa"},
      {"the same after a learnt string", [](ShrinkWriter& w) { w.Codes({'a', 'b', 257, 259}); }, "abababa"},
      {"a control code other than 1 and 2 is ignored",
       [](ShrinkWriter& w) { w.Codes({'a', 256, 3, 'b', 257}); }, "abab"},
      // 257 = ab, 258 = ba, 259 = abc; the clear frees the leaves 258 and 259 and keeps 257 (the prefix
      // of 259); then 258 = cd and 259 = dd are learnt again, lowest first.
      {"a partial clear frees the leaves and reuses them from the lowest up",
       [](ShrinkWriter& w) { w.Codes({'a', 'b', 257, 'c'}).PartialClear().Codes({'d', 259, 258, 257}); },
       "ababcdddcdab"},
      {"a partial clear that frees 257 hands it out first",
       [](ShrinkWriter& w) { w.Codes({'a', 'b', 'c'}).PartialClear().Codes({'x', 257}); }, "abcxcx"},
      // Damaged: 258 is learnt with the undefined code 400 as its prefix. The clear must leave 400 free
      // (taking its mark off would make it a code whose prefix lies far outside the tables), so 400 still
      // stands for the previous string plus its first byte.
      {"a damaged prefix above the cleared range stays free",
       [](ShrinkWriter& w) { w.Codes({'a', 400, 'b'}).PartialClear().Code(400); }, "aaabbb"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ShrinkWriter w;
    c.write(w);
    DecodeRun d = Unshrunk(w);
    EXPECT_EQ(d.error, 0);
    EXPECT_EQ(Text(d.bytes), c.expected);
  }
}

TEST(Unshrink, FourAnnouncementsReachThirteenBitCodesAndNoMore) {
  ShrinkWriter w;
  w.Codes({'a', 'b'});           // 257 = ab
  w.Wider().Code('c');           // 10 bits; 258 = bc
  w.Wider().Code(257);           // 11 bits; 259 = ca
  w.Wider().Code(258);           // 12 bits; 260 = abb
  w.Wider().Code(260);           // 13 bits; 261 = bca
  w.Wider().Code(261).Code('z');  // a fifth announcement: still 13 bits
  ASSERT_EQ(w.codeSize, 13u);
  DecodeRun d = Unshrunk(w);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(Text(d.bytes), "abcabbcabbbcaz");
}

TEST(Unshrink, DecodesUntilTheDataEndsWhateverTheSize) {
  ShrinkWriter w;
  w.Codes({'a', 'b', 'c'});  // 27 bits in 4 bytes: the 5 bits left over are no code
  Bytes data = w.Finish();
  DecodeRun whole = DecodeMember(1, 0, data, 1);
  EXPECT_EQ(whole.error, 0);
  EXPECT_EQ(Text(whole.bytes), "abc");
  EXPECT_TRUE(whole.endOfInput);
  data.pop_back();  // 'c' now lacks its last bits: it is dropped
  EXPECT_EQ(Text(DecodeMember(1, 0, data, 100).bytes), "ab");
  EXPECT_TRUE(DecodeMember(1, 0, {}, 0).bytes.empty());
}

TEST(Unshrink, EndlessDamagedStringsStopDecoding) {
  const struct {
    const char* what;
    std::initializer_list<unsigned> codes;
    const char* expected;
  } kCases[] = {
      // 300 is neither defined nor the next free code: it stands for the previous string plus its first
      // byte, and becomes the previous code; used again it would refer to itself forever.
      {"an undefined code used twice", {'a', 300, 300, 'b', 'c'}, "aaa"},
      // 258 = (258, 'b'): a string that is its own prefix.
      {"a code whose prefix is itself", {'a', 258, 'b', 258, 'c'}, "aaab"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ShrinkWriter w;
    w.Codes(c.codes);
    DecodeRun d = Unshrunk(w);
    EXPECT_EQ(d.error, 0);
    EXPECT_EQ(Text(d.bytes), c.expected);
  }
}

}  // namespace
}  // namespace csk::test
