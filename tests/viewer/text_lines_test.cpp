// The viewer's lines: splitting at line feeds and after 256 characters, carriage returns, offsets, the
// status line, and the search rules of Find and Next.
#include "viewer/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_fixture.h"

namespace csk {
namespace {

struct Expected {
  std::string text;
  uint32_t offset;
};

std::vector<Expected> LinesOf(const std::string& bytes) {
  TextLines lines;
  lines.LoadBytes(bytes);
  std::vector<Expected> out;
  for (int32_t n = 1; n <= lines.Count(); ++n) {
    const TextLine line = lines.Line(n);
    EXPECT_EQ(line.index, n - 1);
    out.push_back({std::string(line.text), line.offset});
  }
  return out;
}

void ExpectLines(const std::string& bytes, const std::vector<Expected>& expected) {
  const std::vector<Expected> got = LinesOf(bytes);
  ASSERT_EQ(got.size(), expected.size()) << "for " << testing::PrintToString(bytes);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, expected[i].text) << "line " << i + 1;
    EXPECT_EQ(got[i].offset, expected[i].offset) << "line " << i + 1;
  }
}

TEST(TextLines, SplitsAtLineFeedsAndDropsACarriageReturnBeforeThem) {
  ExpectLines("one\r\ntwo\r\n", {{"one", 0}, {"two", 5}});
  ExpectLines("one\ntwo\n", {{"one", 0}, {"two", 4}});
  ExpectLines("last without end", {{"last without end", 0}});
  ExpectLines("a\n\nb", {{"a", 0}, {"", 2}, {"b", 3}});
  ExpectLines("a\r\n\r\nb", {{"a", 0}, {"", 3}, {"b", 5}});
  ExpectLines("", {});
  ExpectLines("\n", {{"", 0}});
  // A carriage return that ends no line, tabs and other control bytes stay in the text.
  ExpectLines("a\rb\tc\x01\n", {{"a\rb\tc\x01", 0}});
  ExpectLines("end\r", {{"end\r", 0}});
}

TEST(TextLines, LongLinesContinueAfterEvery256Characters) {
  const std::string head = "x\r\n";
  std::string body;
  for (int i = 0; i < 600; ++i) body += static_cast<char>('a' + i % 26);
  const uint32_t s = 3;
  ExpectLines(head + body + "\r\nnext", {{"x", 0},
                                         {body.substr(0, 256), s},
                                         {body.substr(256, 256), s + 256},
                                         {body.substr(512), s + 512},
                                         {"next", s + 602}});
  // Exactly 256 characters stay one line; the 257th starts another, also when it is a carriage return
  // that the line feed after it then removes.
  const std::string full(256, 'q');
  ExpectLines(full + "\n", {{full, 0}});
  ExpectLines(full + "\r\n", {{full, 0}, {"", 256}});
  ExpectLines(full.substr(1) + "\r\n", {{full.substr(1), 0}});
  ExpectLines(full + "z", {{full, 0}, {"z", 256}});
}

TEST(TextLines, StatusLineShowsNumberAndOffsetsPaddedToTenCharacters) {
  TextLines lines;
  lines.LoadBytes("abcde\r\nsecond line\r\n");
  const std::string first = lines.StatusLine(1);
  EXPECT_EQ(first, "Line number: 1           File Offsets - start: 0           end: 7         ");
  EXPECT_EQ(first.size(), 74u);
  EXPECT_EQ(lines.StatusLine(2),
            "Line number: 2           File Offsets - start: 7           end: 20        ");
  // Numbers are written without separators.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "0123456789\n";
  lines.LoadBytes(big);
  EXPECT_EQ(lines.StatusLine(1234),
            "Line number: 1234        File Offsets - start: 13563       end: 13575     ");
  // Without lines there is nothing to measure: zeros.
  lines.LoadBytes("");
  EXPECT_EQ(lines.StatusLine(1),
            "Line number: 0           File Offsets - start: 0           end: 0         ");
}

TEST(TextLines, FindComparesFoldedOrExactAndStartsWhereAsked) {
  TextLines lines;
  lines.LoadBytes("first\nholds ABC here\nabc small\n\xE9t\xE9 caf\xC9\nlast abc");
  // Not case-sensitive: the line is folded a-z only, the search text is folded by the caller.
  EXPECT_EQ(lines.Find(FoldSearchText("abc", false), false, 1), 2);
  EXPECT_EQ(lines.Find(FoldSearchText("abc", false), false, 3), 3);
  EXPECT_EQ(lines.Find("ABC", false, 4), 5);
  // Case-sensitive: as they are.
  EXPECT_EQ(lines.Find("abc", true, 1), 3);
  EXPECT_EQ(lines.Find("ABC", true, 3), 0);
  // Letters outside a-z are compared as they are.
  EXPECT_EQ(lines.Find(FoldSearchText("caf\xE9", false), false, 1), 0);
  EXPECT_EQ(lines.Find(FoldSearchText("caf\xC9", false), false, 1), 4);
  // A match never spans two lines; an empty text matches nothing; a start past the end finds nothing.
  EXPECT_EQ(lines.Find("FIRSTHOLDS", false, 1), 0);
  EXPECT_EQ(lines.Find("", false, 1), 0);
  EXPECT_EQ(lines.Find("LAST", false, 6), 0);
  EXPECT_EQ(lines.Find("LAST", false, 5), 5);
}

TEST(TextLines, FindDoesNotMatchAcrossThe256CharacterSplit) {
  TextLines lines;
  lines.LoadBytes(std::string(254, '.') + "needle");
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Find("NEEDLE", false, 1), 0);
  EXPECT_EQ(lines.Find("DLE", false, 1), 2);
}

class TextLinesFile : public test::ToolFixture {};

TEST_F(TextLinesFile, LoadsAFileOfManyBlocksAndLeavesAMissingOneEmpty) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  ASSERT_GT(bytes.size(), 5 * kTextBlockSize);
  Write(C() / "many.txt", bytes);
  TextLines lines;
  ASSERT_TRUE(lines.Load("C:\\MANY.TXT"));
  ASSERT_EQ(lines.Count(), 3000);
  EXPECT_EQ(lines.Line(2999).text, "line 2998");
  EXPECT_EQ(lines.Line(3000).offset, bytes.size() - std::string("line 2999\r\n").size());
  EXPECT_FALSE(lines.Load("C:\\ABSENT.TXT"));
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(TextLinesFile, AFailedReadKeepsWhatWasReadBefore) {
  Write(C() / "two.txt", std::string(kTextBlockSize, 'a') + "\nrest\n");
  DosInjectFault(DosFaultOp::kRead, 2, kDosReadError);
  TextLines lines;
  EXPECT_TRUE(lines.Load("C:\\TWO.TXT"));
  ASSERT_EQ(lines.Count(), 16);  // 4096 characters in lines of 256; the second block was not read
  EXPECT_EQ(lines.Line(16).text.size(), 256u);
}

}  // namespace
}  // namespace csk
