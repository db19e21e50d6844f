// Tests of the text operations (edge rules at the end of a text, empty patterns, padding) and of the
// settings file's number reader.
#include "util/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace csk {
namespace {

TEST(Text, SubTextAndSearchesAtTheEdges) {
  EXPECT_EQ(SubText("ABCDEF", 2, 3), "CDE");
  EXPECT_EQ(SubText("ABCDEF", 4, 10), "EF");
  EXPECT_EQ(SubText("ABCDEF", 6, 1), "");
  EXPECT_EQ(SubText("ABCDEF", 100, 1), "");

  EXPECT_EQ(CharIndex("A.B.C", '.'), 1);
  EXPECT_EQ(CharIndex("ABC", '.'), -1);

  EXPECT_EQ(TextIndex("B.C", "A.B.C"), 2);
  EXPECT_EQ(TextIndex("X", "A.B.C"), -1);
  EXPECT_EQ(TextIndex("", "A.B.C"), -1);
  EXPECT_EQ(TextIndex("ABCD", "ABC"), -1);
}

TEST(Text, InsertAndDeleteIgnorePositionsPastTheEnd) {
  std::string t = "ACD";
  InsertChar(t, 'B', 1);
  EXPECT_EQ(t, "ABCD");
  InsertChar(t, 'E', 4);  // at the end: appended
  EXPECT_EQ(t, "ABCDE");
  InsertChar(t, 'X', 6);
  EXPECT_EQ(t, "ABCDE");

  DeleteChars(t, 1, 2);
  EXPECT_EQ(t, "ADE");
  DeleteChars(t, 1, 50);
  EXPECT_EQ(t, "A");
  DeleteChars(t, 1, 1);
  EXPECT_EQ(t, "A");
}

TEST(Text, PaddingAndTrimming) {
  std::string r = "7";
  PadRight(r, ' ', 10);
  EXPECT_EQ(r, "7         ");
  std::string l = "1,234";
  PadLeft(l, ' ', 8);
  EXPECT_EQ(l, "   1,234");
  std::string f = "AB";
  FillRight(f, '?', 8);
  EXPECT_EQ(f, "AB??????");
  std::string longer = "TOOLONGTEXT";
  PadRight(longer, ' ', 4);
  PadLeft(longer, ' ', 4);
  EXPECT_EQ(longer, "TOOLONGTEXT");

  std::string t = std::string(" 12 \t\r\n ") + '\0' + "\x1f";
  TrimRight(t);
  EXPECT_EQ(t, " 12");
  std::string keep = "A\xA0";  // a no-break space (160) is not a control character
  TrimRight(keep);
  EXPECT_EQ(keep, "A\xA0");
}

TEST(Text, UpperCasing) {
  EXPECT_EQ(UpperCase("abz-AZ{\xE9}"), "ABZ-AZ{\xE9}");  // letters a to z only
  EXPECT_EQ(AnsiUpperCase("tmp=\xE9\xE8\xFC"), "TMP=\xC9\xC8\xDC");
  const struct {
    char in;
    char out;
  } cases[] = {
      {'q', 'Q'}, {'Q', 'Q'}, {'1', '1'},
      {'\xE0', '\xC0'}, {'\xFE', '\xDE'},
      {'\xF7', '\xF7'},  // division sign
      {'\xDF', '\xDF'},  // sharp s
      {'\xB5', '\xB5'},  // micro sign
      {'\x9A', '\x8A'}, {'\x9C', '\x8C'}, {'\x9E', '\x8E'}, {'\xFF', '\x9F'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperChar(c.in), c.out) << static_cast<int>(static_cast<unsigned char>(c.in));
  }
}

TEST(Text, FindBytes) {
  const uint8_t buffer[] = {1, 'P', 'K', 5, 'P', 'K', 5, 6, 0};
  const uint8_t endSig[] = {'P', 'K', 5, 6};
  EXPECT_EQ(FindBytes(buffer, sizeof buffer, endSig, sizeof endSig), 4);  // not at 1, where only PK\5 matches
  EXPECT_EQ(FindBytes(buffer, 7, endSig, sizeof endSig), -1);  // only the first n bytes are searched
  EXPECT_EQ(FindBytes(buffer, sizeof buffer, endSig, 0), -1);
  EXPECT_EQ(FindBytes(endSig, 2, endSig, 4), -1);  // pattern longer than the buffer
  EXPECT_EQ(FindBytes(buffer, 4, buffer, 4), 0);
  EXPECT_EQ(FindBytes(buffer, sizeof buffer, buffer + 8, 1), 8);  // a match in the last byte
}

TEST(Text, TextToNumber) {
  const struct {
    std::string text;
    bool ok;
    int value;
  } cases[] = {
      {"0x10", true, 16},
      {"12 ", true, 12},
      {"1A", false, 1},
      {"-5", true, -5},
      {"+7\t\r\n", true, 7},
      {"  42", true, 42},
      {"32767", true, 32767},
      {"-32768", true, -32768},
      {"32768", false, 4},  // the digit that leaves the 16-bit range
      {"100000", false, 5},
      {"0x1F", true, 31},
      {"0xff", true, 255},
      {"0xFFFF", true, -1},  // a 16-bit pattern
      {"0x10000", false, 6},
      {"-0x10", true, -16},
      {"$20", true, 32},
      {"0X10", false, 1},   // only a lower-case x marks hexadecimal
      {"0x1G", false, 3},   // index in the text as given, not in the converted copy
      {"10x5", false, 2},
      {"0x", false, 2},
      {"", false, 0},
      {"-", false, 1},
      {"1 2", false, 1},
      {std::string(255, '0'), true, 0},
      {std::string(256, '0'), false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    NumberResult r = TextToNumber(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.value, c.value);
  }
}

}  // namespace
}  // namespace csk
