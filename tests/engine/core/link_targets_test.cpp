// Which stored link targets may become links below a destination: read from the link's folder, they stay
// inside it even when links on the way lead elsewhere. The file-or-link decision in extraction rests on it.
#include <gtest/gtest.h>

#include "engine/extract.h"

namespace csk {
namespace {

TEST(LinkTargets, OnlyLeadingParentStepsWithinTheLinksDepthStayInside) {
  struct Case {
    const char* target;
    size_t depth;  // folders between the destination and the link
    bool inside;
  } cases[] = {
      {"libx.so.1", 0, true},  {"sub/real.txt", 0, true}, {"./a/./b", 0, true},
      {"..", 1, true},                                                         // the destination itself
      {"../in_link", 1, true}, {"../../lib/x", 2, true},  {"../x", 0, false},  // above the destination
      {"../../x", 1, false},   {"a/../../x", 2, false},  // a ".." after a name: a link at "a" could lead
                                                         // anywhere, and ".." from there
      {"a/..", 0, false},      {"/etc/passwd", 3, false}, {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(LinkStaysInside(c.target, c.depth), c.inside);
  }
  EXPECT_FALSE(LinkStaysInside(std::string_view("a\0b", 3), 0));  // no host link can hold a zero byte
}

TEST(LinkTargets, UnixModesComeOnlyFromMembersMadeByUnix) {
  constexpr uint32_t kLink = 0120777u << 16;
  EXPECT_EQ(StoredUnixMode(0x031E, kLink), 0120777u);
  EXPECT_TRUE(IsLinkMode(StoredUnixMode(0x031E, kLink)));
  EXPECT_EQ(StoredUnixMode(0x0014, kLink), 0u);  // made by DOS: the high half means nothing
  EXPECT_FALSE(IsLinkMode(StoredUnixMode(0x031E, 0100755u << 16)));
  EXPECT_FALSE(IsLinkMode(0140755u));  // a socket's type shares bits with a link's
}

}  // namespace
}  // namespace csk
