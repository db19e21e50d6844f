// Tests of the environment lookup: the name is upper-cased, entries are matched as stored, the first
// match wins, and values are cut to 255 characters.
#include "util/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/drive_map.h"

namespace csk {
namespace {

// An environment block over the given entries.
class Block {
 public:
  explicit Block(std::vector<std::string> entries) : texts_(std::move(entries)) {
    for (std::string& t : texts_) pointers_.push_back(t.data());
    pointers_.push_back(nullptr);
  }
  MasterEnvironment env() const { return {true, pointers_.data()}; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

TEST(Environment, MatchesUpperCasedNamesAgainstEntriesAsStored) {
  Block upper({"PATH=C:\\DOS", "TMP=C:\\TEMP", "TMP=D:\\SECOND"});
  Block lower({"tmp=C:\\TEMP"});
  Block prefix({"TMPDIR=C:\\OTHER", "TMP=C:\\TEMP"});
  Block accented({"\xC9T\xC9=summer"});

  const struct {
    const Block* block;
    std::string name;
    std::string value;
  } cases[] = {
      {&upper, "TMP=", "C:\\TEMP"},     // the first of two entries
      {&upper, "tmp=", "C:\\TEMP"},     // the name is upper-cased
      {&upper, "TMP", "C:\\TEMP"},      // and gets its '='
      {&lower, "TMP=", ""},             // a lower-case entry is never found
      {&lower, "tmp=", ""},
      {&prefix, "TMP=", "C:\\TEMP"},    // TMPDIR= does not begin with TMP=
      {&accented, "\xE9t\xE9=", "summer"},  // Windows ANSI upper-casing of the name
      {&upper, "", ""},
      {&upper, "TEMP=", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetEnvValue(c.block->env(), c.name), c.value);
  }
}

TEST(Environment, ValuesAreCutTo255Characters) {
  Block block({"TMP=" + std::string(300, 'x')});
  EXPECT_EQ(GetEnvValue(block.env(), "TMP="), std::string(255, 'x'));
  EXPECT_EQ(GetEnvValue(MasterEnvironment{}, "TMP="), "");  // nothing found at start-up
}

TEST(Environment, ReadsTheProcessEnvironment) {
  ASSERT_EQ(std::getenv("CSK_ENV_PROBE"), nullptr);
  test::ScopedEnv probe("CSK_ENV_PROBE", "C:\\WORK");
  EXPECT_EQ(GetEnvValue(GetMasterEnvironment(), "csk_env_probe="), "C:\\WORK");
  probe.Set(std::nullopt);
  EXPECT_EQ(GetEnvValue(GetMasterEnvironment(), "CSK_ENV_PROBE="), "");
}

}  // namespace
}  // namespace csk
