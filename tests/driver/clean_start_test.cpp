// The clean-start fixture: what a test finds at its start, what is put back after it, and what its end
// reports.
#include "support/ui/clean_start.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "driver_test_support.h"
#include "platform/files/dos_files.h"
#include "platform/profile/profile.h"
#include "support/ui/test_app.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "util/format.h"

namespace csk::test {
namespace {

// Reads a host file byte for byte, so the \r\n line ends of a settings file come through unchanged
// for the comparison with kMinimalIni. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A second clean start inside a test: its set-up and its end run where the test says.
struct Inner : CleanStart {
  // The test body is pure virtual in GoogleTest's base class; this empty one lets a test create an
  // Inner as a plain local object. GoogleTest does not run such an object, so its SetUp has to be
  // called by hand.
  void TestBody() override {}
  using CleanStart::C;
  using CleanStart::Modals;
  using CleanStart::SetUp;
};

TEST_F(CleanStart, DrivesSettingsFilesAndTheWindowsDirectoryAreFreshAndTheTestsOwn) {
  std::string dir;
  // Drive 0 stands for the current drive, so the answer also shows that C: is the current one.
  ASSERT_EQ(DosGetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "C:\\");
  std::string host;
  ASSERT_EQ(DosToHostPath("D:\\", host), kDosOk);
  EXPECT_EQ(std::filesystem::path(host), D());
  EXPECT_TRUE(std::filesystem::is_empty(D()));

  WriteFile("C:\\DOCS\\long file name.txt", "text");
  DosFindData found;
  ASSERT_EQ(DosFindFirst("C:\\DOCS\\*.*", kAttrArchive, found), kDosOk);
  // The short name drops the spaces and keeps six letters before the number: "long file name"
  // becomes LONGFI~1.
  EXPECT_EQ(found.name, "LONGFI~1.TXT");

  EXPECT_EQ(ReadHost(Host(kIniPath)), kMinimalIni);
  EXPECT_EQ(GetProfileString(kIniPath, "ZipDefaults", "ZipCmd", "", 8), "Add");
  WriteIni("[ZipDefaults]\r\nZipCmd=Freshen\r\n");
  // The same key was read just before the write, so this also shows that no older value is kept.
  EXPECT_EQ(GetProfileString(kIniPath, "ZipDefaults", "ZipCmd", "", 8), "Freshen");

  EXPECT_EQ(std::filesystem::path(std::getenv("CSK_WINDIR")), Host(kWindowsDir));
  // Month names are counted from 1, as the keys m1 to m12 are: index 3 is March, and m3 below
  // replaces it.
  EXPECT_EQ(Intl().monthNames[3], "March");
  WriteWinIni("[intl]\r\nsTime=.\r\ns1159=vm\r\n");
  WriteIntlIni("[date names]\r\nm3=Maart\r\n");
  // Intl() has already been used above with the fresh settings; the new values show that writing
  // the two files makes it read them again.
  EXPECT_EQ(Intl().timeSeparator, '.');
  EXPECT_EQ(Intl().amSuffix, "vm");
  EXPECT_EQ(Intl().monthNames[3], "Maart");
  EXPECT_EQ(std::filesystem::path(std::getenv("CSK_PRINT_TO")), PrintFile());
}

TEST_F(CleanStart, TheProcessWideStateIsSetBackForTheNextTest) {
  // Copied into a string, because the inner set-up changes the variable and the pointer from
  // getenv need not stay valid after that.
  const std::string drives = std::getenv("CSK_DRIVES");
  // Each value set from here on differs from the one a clean start must give, so the checks below
  // cannot pass by chance.
  HelpMode = 104;
  CancelRequested = true;
  DefaultTextFlag = false;
  LastHint = 412;
  PresetDialogAnswer(kQueryYes);
  SetIntlSettings(IntlSettings{'.', "vm", "nm", {}});
  ASSERT_EQ(DosChangeDir("D:\\"), kDosOk);
  std::filesystem::path innerC;
  {
    // The block bounds the inner fixture's life: its end runs at the closing brace, before the
    // outer map and the removed folders are checked.
    Inner next;
    next.SetUp();
    // The path is copied out, since it is needed after the inner fixture is gone.
    innerC = next.C();
    EXPECT_EQ(HelpMode, 100);
    EXPECT_FALSE(CancelRequested);
    EXPECT_FALSE(TabTarget.IsValid());
    EXPECT_TRUE(DefaultTextFlag);
    EXPECT_EQ(LastHint, 0);
    EXPECT_EQ(Intl().timeSeparator, ':');
    EXPECT_EQ(DosCurrentDrive(), 3) << "C: is current again";
    EXPECT_NE(std::string(std::getenv("CSK_DRIVES")), drives) << "drives of its own";
    // The preset answer of the earlier test is gone: the query is the inner test's own.
    next.Modals().Query(false);
    EXPECT_FALSE(AskYesNo(nullptr, "Which answer?"));
  }
  EXPECT_EQ(std::string(std::getenv("CSK_DRIVES")), drives) << "the outer test's map is back";
  EXPECT_FALSE(std::filesystem::exists(innerC)) << "the inner test's folders are removed";
}

TEST_F(CleanStart, WindowsLeftOpenAndTasksThatNeverRanFailTheTest) {
  RecordingDialog left;
  ASSERT_TRUE(left.Create());
  bool ran = false;
  // Nothing pumps the queue between this call and DropLeftTasks, so the task is still waiting
  // there.
  Later([&ran]() { ran = true; });
  ::testing::TestPartResultArray caught;
  {
    ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    // The order of these two calls fixes the order of the caught results: 0 is the window, 1 the
    // task.
    CloseLeftWindows();
    DropLeftTasks();
  }
  ASSERT_EQ(caught.size(), 2);
  EXPECT_NE(std::string(caught.GetTestPartResult(0).message())
                .find("windows left open at the end of the test (now closed):\n  DRIVERDLG \"Driver Test\""),
            std::string::npos)
      << caught.GetTestPartResult(0).message();
  EXPECT_NE(std::string(caught.GetTestPartResult(1).message()).find("1 posted messages or tasks never ran"),
            std::string::npos)
      << caught.GetTestPartResult(1).message();
  EXPECT_FALSE(left.Exists());
  // Pumping after the drop proves that the task has left the queue; a task merely reported would
  // run here.
  PumpAll();
  EXPECT_FALSE(ran) << "dropped, never run";
}

}  // namespace
}  // namespace csk::test
