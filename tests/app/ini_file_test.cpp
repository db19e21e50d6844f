// The settings editor's file logic: what the field receives, the exact bytes written back, and the two
// faults it guards against: a file longer than the field losing its tail on "Ok", and a rewrite losing the
// file when the disk fills or a write fails half way.
#include "app/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"

namespace csk::test {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ShellTest {
 protected:
  fs::path Ini() const { return C() / "PROG" / "CSK.INI"; }
  static constexpr const char* kIni = "C:\\PROG\\CSK.INI";
  // Nothing but the settings file is left in its folder.
  void ExpectNoWorkFiles(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "CSK.INI");
  }
};

TEST_F(IniFileTest, TheFieldHoldsTheFileAndOkWritesExactlyTheEditedText) {
  WriteText(Ini(), "[ZipDefaults]\r\nZipCmd=Add\r\n");
  IniFileEditor editor(kIni);
  editor.Load();
  EXPECT_EQ(editor.State(), IniEditState::kLoaded);
  EXPECT_EQ(editor.Text(), "[ZipDefaults]\r\nZipCmd=Add\r\n");
  // Line ends as the field holds them, and no line end added at the end.
  ASSERT_EQ(editor.Save("[ZipDefaults]\nZipCmd=Move"), IniSaveResult::kSaved);
  EXPECT_EQ(ReadText(Ini()), "[ZipDefaults]\nZipCmd=Move");
  ExpectNoWorkFiles(C() / "PROG");
  // A text longer than the field holds is cut to it.
  ASSERT_EQ(editor.Save(std::string(kIniEditLimit + 10, 'x')), IniSaveResult::kSaved);
  EXPECT_EQ(ReadText(Ini()).size(), kIniEditLimit);
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverWritten) {
  IniFileEditor editor(kIni);
  editor.Load();
  EXPECT_EQ(editor.State(), IniEditState::kNotLoaded);
  EXPECT_EQ(editor.Text(), "Unable to load CSK.INI!");
  EXPECT_EQ(editor.Save("anything"), IniSaveResult::kNothingToSave);
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(IniFileTest, AFileTheFieldCannotHoldWholeIsShownReadOnlyAndKeepsItsTail) {
  struct Case {
    std::string bytes;
    IniEditState state;
    size_t shown;
    const char* what;
  };
  const Case cases[] = {
      {std::string(kIniEditLimit, 'a'), IniEditState::kLoaded, kIniEditLimit,
       "exactly the limit is editable"},
      {std::string(kIniEditLimit + 1, 'b'), IniEditState::kReadOnly, kIniEditLimit, "one byte more"},
      {std::string(20000, 'c'), IniEditState::kReadOnly, kIniEditLimit, "far longer"},
      {std::string("[ZipDefaults]\0tail", 18), IniEditState::kReadOnly, 13,
       "a zero byte ends the field's text"},
  };
  for (const Case& c : cases) {
    WriteText(Ini(), c.bytes);
    IniFileEditor editor(kIni);
    editor.Load();
    EXPECT_EQ(editor.State(), c.state) << c.what;
    EXPECT_EQ(editor.Text(), c.bytes.substr(0, c.shown)) << c.what;
    EXPECT_EQ(editor.FileSize(), c.bytes.size()) << c.what;
    if (c.state == IniEditState::kReadOnly) {
      EXPECT_EQ(editor.Save(editor.Text()), IniSaveResult::kNothingToSave) << c.what;
      EXPECT_EQ(ReadText(Ini()), c.bytes) << c.what;
    }
  }
}

TEST_F(IniFileTest, AFullDiskLeavesTheOldFileAsItWas) {
  // D: holds 4096 bytes. Rewritten in place, a text of 5000 bytes would stop at the disk's end with the
  // old text already gone; written beside the old file, it fails before the old file is touched.
  const std::string old(3000, 'o');
  WriteText(D() / "CSK.INI", old);
  IniFileEditor editor("D:\\CSK.INI");
  editor.Load();
  ASSERT_EQ(editor.State(), IniEditState::kLoaded);
  EXPECT_EQ(editor.Save(std::string(5000, 'n')), IniSaveResult::kFailed);
  EXPECT_EQ(ReadText(D() / "CSK.INI"), old);
  ExpectNoWorkFiles(D());
  // A text that fits is saved.
  EXPECT_EQ(editor.Save(std::string(1000, 'n')), IniSaveResult::kSaved);
  EXPECT_EQ(ReadText(D() / "CSK.INI"), std::string(1000, 'n'));
  ExpectNoWorkFiles(D());
}

TEST_F(IniFileTest, AFailureAtAnyFileOperationLeavesTheOldOrTheNewFileWhole) {
  const std::string old = "[ZipDefaults]\r\nZipCmd=Add\r\n";
  const std::string edited = "[ZipDefaults]\r\nZipCmd=Update\r\n";
  const DosFaultOp ops[] = {DosFaultOp::kCreate, DosFaultOp::kWrite,  DosFaultOp::kAnyIo,
                            DosFaultOp::kClose,  DosFaultOp::kRename, DosFaultOp::kDelete};
  int failures = 0;
  for (DosFaultOp op : ops) {
    for (int nth = 1;; ++nth) {
      WriteText(Ini(), old);
      IniFileEditor editor(kIni);
      editor.Load();
      ASSERT_EQ(editor.State(), IniEditState::kLoaded);
      DosInjectFault(op, nth, kDosWriteError);
      const IniSaveResult result = editor.Save(edited);
      const bool fired = DosFaultCount(op) >= nth;
      DosClearFaults();
      const std::string now = ReadText(Ini());
      const std::string where =
          "operation " + std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth);
      if (result == IniSaveResult::kSaved) {
        EXPECT_EQ(now, edited) << where;
      } else {
        ++failures;
        EXPECT_EQ(result, IniSaveResult::kFailed) << where;
        EXPECT_EQ(now, old) << where;
        ExpectNoWorkFiles(C() / "PROG");
      }
      // A failed clean-up after the save may leave the old file beside the new one, never anything else.
      for (const auto& e : fs::directory_iterator(C() / "PROG")) {
        if (e.path().filename() == "CSK.INI") continue;
        EXPECT_EQ(e.path().filename(), "CSK.$B$") << where;
        EXPECT_EQ(result, IniSaveResult::kSaved) << where;
        fs::remove(e.path());
      }
      if (!fired) break;
    }
  }
  EXPECT_GT(failures, 4);  // every step that can fail was made to
}

TEST_F(IniFileTest, AReadOnlyFileIsNotRewritten) {
  WriteText(Ini(), "old");
  IniFileEditor editor(kIni);
  editor.Load();
  ASSERT_EQ(DosSetAttributes(kIni, kAttrReadOnly), kDosOk);
  EXPECT_EQ(editor.Save("new"), IniSaveResult::kFailed);
  DosSetAttributes(kIni, 0);
  EXPECT_EQ(ReadText(Ini()), "old");
  ExpectNoWorkFiles(C() / "PROG");
}

}  // namespace
}  // namespace csk::test
