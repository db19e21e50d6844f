// The default CSK.INI copied beside the program: every key of every section is there with a value that
// its conversion reads (not one that falls back to the default by accident), nothing else is set, and
// the file is small enough for the settings editor to edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ini_file.h"
#include "app/settings.h"
#include "app_fixture.h"
#include "platform/profile/profile.h"
#include "util/text.h"

namespace csk::test {
namespace {

struct Key {
  const char* section;
  const char* key;
  enum Kind { kText, kWord, kFlag, kDigit, kNumber } kind;
};

constexpr Key kKeys[] = {
    {"ZipDefaults", "DefaultName", Key::kText},       {"ZipDefaults", "ZipCmd", Key::kWord},
    {"ZipDefaults", "FileComment", Key::kFlag},       {"ZipDefaults", "IndivComments", Key::kFlag},
    {"ZipDefaults", "StorePaths", Key::kFlag},        {"ZipDefaults", "DriveLetter", Key::kFlag},
    {"ZipDefaults", "HostNames", Key::kFlag},         {"ZipDefaults", "CompMethod", Key::kDigit},       {"ZipDefaults", "DeflateLevel", Key::kDigit},
    {"GeneralDefaults", "StartUpDir", Key::kText},    {"GeneralDefaults", "OutPutDir", Key::kText},
    {"GeneralDefaults", "WinX", Key::kNumber},        {"GeneralDefaults", "WinY", Key::kNumber},
    {"GeneralDefaults", "WinW", Key::kNumber},        {"GeneralDefaults", "WinH", Key::kNumber},
    {"GeneralDefaults", "FileBrowser", Key::kText},   {"GeneralDefaults", "CopyOverWritePrompt", Key::kFlag},
    {"GeneralDefaults", "Threads", Key::kNumber},
    {"UnZipDefaults", "OverWritePrompt", Key::kFlag},
};

// The settings fields that the default file leaves at their built-in defaults, by type (currentDir, the
// one field the file sets to a place, is checked on its own).
template <typename T>
struct Field {
  const char* name;
  T Settings::*member;
};
constexpr Field<std::string> kTextFields[] = {
    {"defaultName", &Settings::defaultName},
    {"destDir", &Settings::destDir},
    {"fileBrowser", &Settings::fileBrowser},
};
constexpr Field<bool> kFlagFields[] = {
    {"fileComment", &Settings::fileComment},
    {"indivComments", &Settings::indivComments},
    {"storePaths", &Settings::storePaths},
    {"driveLetter", &Settings::driveLetter},
    {"hostNames", &Settings::hostNames},
    {"copyOverWritePrompt", &Settings::copyOverWritePrompt},
    {"overWritePrompt", &Settings::overWritePrompt},
};
constexpr Field<int> kNumberFields[] = {
    {"compMethod", &Settings::compMethod},
    {"deflateLevel", &Settings::deflateLevel},
    {"winX", &Settings::winX},
    {"winY", &Settings::winY},
    {"winW", &Settings::winW},
    {"winH", &Settings::winH},
    {"threads", &Settings::threads},
};

class DefaultIniTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(CSK_BINARY_DIR) / "CSK.INI";
    ASSERT_TRUE(std::filesystem::exists(built)) << "the build copies resources/CSK.INI beside the program";
    text_ = ReadText(built);
    WriteText(C() / "PROG" / "CSK.INI", text_);
  }
  static constexpr const char* kIni = "C:\\PROG\\CSK.INI";
  std::string text_;
};

TEST_F(DefaultIniTest, EveryKeyIsThereAndParses) {
  const char* kMissing = "\x01missing";
  for (const Key& k : kKeys) {
    const std::string value = GetProfileString(kIni, k.section, k.key, kMissing, 80);
    ASSERT_NE(value, kMissing) << k.section << " " << k.key;
    switch (k.kind) {
      case Key::kText:
        break;
      case Key::kWord:
        EXPECT_TRUE(value == "Add" || value == "Freshen" || value == "Update" || value == "Move") << k.key;
        break;
      case Key::kFlag:
        EXPECT_TRUE(value == "Yes" || value == "No") << k.key << "=" << value;
        break;
      case Key::kDigit:
        EXPECT_EQ(value.size(), 1u) << k.key;
        EXPECT_TRUE(TextToNumber(value).ok) << k.key;
        break;
      case Key::kNumber:
        EXPECT_TRUE(TextToNumber(value).ok) << k.key << "=" << value;
        break;
    }
  }
  // Read as the program reads it, the file gives exactly the built-in defaults.
  const Settings s = ReadSettings(kIni, "C:\\PROG");
  const Settings d;
  for (const auto& [name, field] : kTextFields) EXPECT_EQ(s.*field, d.*field) << name;
  for (const auto& [name, field] : kFlagFields) EXPECT_EQ(s.*field, d.*field) << name;
  for (const auto& [name, field] : kNumberFields) EXPECT_EQ(s.*field, d.*field) << name;
  EXPECT_EQ(s.zipAction, d.zipAction);
  EXPECT_EQ(s.currentDir, "C:\\PROG");
}

TEST_F(DefaultIniTest, EveryLineIsACommentASectionOrAKnownKey) {
  std::string section;
  size_t start = 0;
  while (start < text_.size()) {
    size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const std::string key = line.substr(0, line.find('='));
    bool known = false;
    for (const Key& k : kKeys) known = known || (section == k.section && key == k.key);
    EXPECT_TRUE(known) << "[" << section << "] " << line;
    // A value ends at the line's end: a comment after it would become part of the value.
    EXPECT_EQ(line.find(';'), std::string::npos) << line;
  }
}

TEST_F(DefaultIniTest, TheSettingsEditorCanEditIt) {
  IniFileEditor editor(kIni);
  editor.Load();
  EXPECT_EQ(editor.State(), IniEditState::kLoaded);
  EXPECT_EQ(editor.Text(), text_);
}

}  // namespace
}  // namespace csk::test
