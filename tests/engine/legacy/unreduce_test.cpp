// Unreduce over crafted streams: the escape expansion (0x90 0, copies, the long-length byte, zeros before
// the first byte), the longest distance of each factor, and bytes coded through follower sets.
#include <gtest/gtest.h>

#include <random>

#include "legacy_support.h"
#include "support/memory_codec.h"

namespace csk::test {
namespace {

TEST(Unreduce, EscapeExpansionOverEmptyFollowerSets) {
  const struct {
    const char* what;
    int factor;
    Bytes inner;  // bytes of the inner layer, each sent as 8 plain bits
    Bytes expected;
  } kCases[] = {
      {"plain bytes", 2, {'h', 'i'}, {'h', 'i'}},
      {"0x90 0 is one 0x90", 1, {'a', 0x90, 0x00, 'b'}, {'a', 0x90, 'b'}},
      {"a copy of length 2 + 3 from distance 3", 3, {'a', 'b', 'c', 0x90, 0x02, 0x02}, {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b'}},
      {"a copy before the first byte reads zeros", 4, {0x90, 0x01, 0x09, 'z'}, {0, 0, 0, 0, 'z'}},
      {"a full length field takes the next byte too: 127 + 10 + 3",
       1, {'x', 0x90, 0x7F, 10, 0}, Bytes(141, 'x')},
      {"the same at factor 4: 15 + 255 + 3", 4, {'y', 0x90, 0x0F, 255, 0}, Bytes(274, 'y')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ReduceWriter w;
    w.Plains(c.inner);
    DecodeRun d = DecodeMember(c.factor + 1, 0, w.Finish(), static_cast<uint32_t>(c.expected.size()));
    EXPECT_EQ(d.error, 0);
    EXPECT_TRUE(d.bytes == c.expected);
  }
}

TEST(Unreduce, EachFactorReachesItsLongestDistance) {
  for (int factor = 1; factor <= 4; ++factor) {
    SCOPED_TRACE("factor " + std::to_string(factor));
    const uint32_t longest = 256u << factor;  // 512, 1024, 2048, 4096
    const unsigned mask = 0xFFu >> factor;
    ReduceWriter w;
    Bytes model;
    std::mt19937 rng(static_cast<unsigned>(factor));
    // More than the output buffer holds, so that the copies read a buffer that has wrapped.
    while (model.size() < 9000) {
      auto b = static_cast<uint8_t>(rng());
      w.Plain(b);
      if (b == 0x90) w.Plain(0);
      model.push_back(b);
    }
    for (uint32_t distance : {longest, longest - 1, 257u, 1u}) {
      const uint32_t length = 7 % (mask + 1);
      const uint32_t high = (distance - 1) >> 8;
      w.Plain(0x90).Plain(static_cast<uint8_t>(high << (8 - factor) | length)).Plain(static_cast<uint8_t>(distance - 1));
      for (uint32_t i = 0; i < length + 3; ++i) model.push_back(model[model.size() - distance]);
    }
    DecodeRun d = DecodeMember(factor + 1, 0, w.Finish(), static_cast<uint32_t>(model.size()));
    EXPECT_EQ(d.error, 0);
    EXPECT_TRUE(d.bytes == model);
  }
}

TEST(Unreduce, FollowerSetsCodeBytesByIndex) {
  std::vector<Bytes> sets(256);
  sets[0] = {'x', 'y', 'z'};  // the set before the first byte: 2-bit indexes
  sets['x'] = {'y'};          // one follower: a 1-bit index
  for (int i = 0; i < 40; ++i) sets['z'].push_back(static_cast<uint8_t>('A' + i));  // damaged: 40 > 32
  ReduceWriter w(sets);
  w.Follower(2);   // 'z'
  w.Follower(31);  // the 32nd follower of 'z' (5-bit index; the 8 beyond it were dropped)
  w.Plain('q');    // after an empty set: 8 plain bits
  w.Plain('x');
  w.Plain('k');    // a plain byte despite the set of 'x': a 1 bit, then 8 bits
  w.Plain('x');
  w.Follower(0);   // 'y'
  DecodeRun d = DecodeMember(5, 0, w.Finish(), 7);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), "z`qxkxy");
}

TEST(Unreduce, EndsAtTheSizeWithTheLastCopyWhole) {
  ReduceWriter w;
  w.Plains({'a', 'b', 0x90, 0x07, 0x01, 'c'});  // "ab", then 7 + 3 bytes from distance 2
  DecodeRun d = DecodeMember(3, 0, w.Finish(), 3);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), "abababababab");
}

}  // namespace
}  // namespace csk::test
