// The outside tools of the unzip dialog, replaced by small scripts on the search path: found and run in
// the destination with the archive's path as their argument, missing, and ending without a result file;
// and the real ZIP2EXE.EXE of the build folder, whose program the test then runs.
#include "operations/unzip_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "operations/unzip_run.h"
#include "platform/files/dos_files.h"
#include "platform/window/message_box.h"
#include "resources/ids/buttons.h"
#include "resources/ids/unzipdlg.h"
#include "support/outside_tools.h"
#include "unzip_fixture.h"

namespace csk::test {
namespace {

constexpr const char* kArchive = "C:\\DATA\\A.ZIP";

struct UnzipToolsTest : UnzipFixture {
  void SetUp() override {
    UnzipFixture::SetUp();
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    ASSERT_EQ(DosMakeDir("C:\\OUT"), kDosOk);
    ASSERT_EQ(DosMakeDir("C:\\TOOLS"), kDosOk);
    setenv("PATH", (Host("C:\\TOOLS").string() + ":" + savedPath_).c_str(), 1);
    MakeArchive(kArchive, TextArchive({{"A.TXT", "a"}}));
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    UnzipFixture::TearDown();
  }
  // A tool: a shell script of this body, executable, in C:\TOOLS.
  void MakeTool(const std::string& name, const std::string& body) {
    WriteFile("C:\\TOOLS\\" + name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(Host("C:\\TOOLS\\" + name), std::filesystem::perms::owner_all);
  }
  // The unzip dialog with the destination, pressing the tool's button, then Cancel; the modals the tool
  // opens are queued by expect.
  void CallFromDialog(int button, const std::string& dest, const std::function<void(ModalPresets&)>& expect) {
    Modals().OnDialog("UNZIPDLG", [=](DialogDriver& d) {
      d.SetText(kUnzipDest, dest);
      d.Press(button);
      d.Press(kBtnCancel);
    });
    expect(Modals());
    UnzipRun run(nullptr, engine, Log(), kArchive, "");
    EXPECT_FALSE(run.Run());
  }

  std::string savedPath_;
};

TEST_F(UnzipToolsTest, AToolOnTheSearchPathRunsInTheDestinationAndItsResultIsShown) {
  // The argument is the archive's DOS path; the tool writes its result into its working directory.
  MakeTool("PKZIPFIX.EXE", "echo \"$1\" > PKFIXED.ZIP");
  MakeTool("ZIP2EXE.EXE", "n=\"${1##*\\\\}\"; echo \"$#\" > \"${n%.*}.EXE\"");
  EXPECT_EQ(FindOnSearchPath("PKZIPFIX.EXE"), "C:\\TOOLS\\PKZIPFIX.EXE");
  CallFromDialog(kUnzipCallFix, "C:\\OUT",
                 [](ModalPresets& m) { m.Message("Result = C:\\OUT\\PKFIXED.ZIP"); });
  EXPECT_EQ(ReadDosFile("C:\\OUT\\PKFIXED.ZIP"), std::string(kArchive) + "\n");
  CallFromDialog(kUnzipCallExe, "C:\\OUT", [](ModalPresets& m) { m.Message("Result = C:\\OUT\\A.EXE"); });
  EXPECT_EQ(ReadDosFile("C:\\OUT\\A.EXE"), "1\n") << "one argument, not split by a shell";
  std::string dir;
  DosGetCurrentDir(0, dir);
  EXPECT_EQ(dir, "C:\\");
}

// ZIP2EXE.EXE installed in a folder of the search path: without the stub beside it, nothing is written and
// the dialog says so; with it, the program lands in the destination under the archive's name and extracts
// the archive's members when run.
TEST_F(UnzipToolsTest, TheBuiltZip2ExeLeavesARunnableSelfExtractorInTheDestination) {
  const std::filesystem::path built = CSK_BINARY_DIR;
  std::filesystem::copy_file(built / "ZIP2EXE.EXE", Host("C:\\TOOLS") / "ZIP2EXE.EXE");
  MakeArchive(kArchive, TextArchive({{"DOCS/A.TXT", "first"}, {"B.TXT", "second"}}));
  CallFromDialog(kUnzipCallExe, "C:\\OUT", [](ModalPresets& m) { m.Message("Error calling ZIP2EXE!"); });
  EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\OUT")));
  std::filesystem::copy_file(built / "csk_sfx_stub", Host("C:\\TOOLS") / "csk_sfx_stub");
  CallFromDialog(kUnzipCallExe, "C:\\OUT", [](ModalPresets& m) { m.Message("Result = C:\\OUT\\A.EXE"); });
  const ShellResult run = RunShell(Host("C:\\OUT"), "./A.EXE -d X");
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_EQ(ReadDosFile("C:\\OUT\\X\\DOCS\\A.TXT"), "first");
  EXPECT_EQ(ReadDosFile("C:\\OUT\\X\\B.TXT"), "second");
}

TEST_F(UnzipToolsTest, AMissingToolIsAShellOutError) {
  EXPECT_EQ(FindOnSearchPath("PKZIPFIX.EXE"), "");
  CallFromDialog(kUnzipCallFix, "C:\\OUT", [](ModalPresets& m) {
    m.Box(kIdOk, "Error during shell-out!").Message("File not found or other error!");
  });
  EXPECT_EQ(LastMessageBox().caption, "");
  EXPECT_EQ(LastMessageBox().flags, kMbOkCancel);
}

TEST_F(UnzipToolsTest, AToolThatLeavesNoResultIsReported) {
  MakeTool("PKZIPFIX.EXE", "exit 0");
  MakeTool("ZIP2EXE.EXE", "exit 1");
  CallFromDialog(kUnzipCallFix, "C:\\OUT", [](ModalPresets& m) { m.Message("Error calling PKZIPFIX!"); });
  CallFromDialog(kUnzipCallExe, "C:\\OUT", [](ModalPresets& m) { m.Message("Error calling ZIP2EXE!"); });
}

TEST_F(UnzipToolsTest, ADestinationThatCannotBeEnteredStartsNoTool) {
  MakeTool("PKZIPFIX.EXE", "echo > PKFIXED.ZIP");
  for (const char* dest : {"", "C:\\NOWHERE"}) {
    SCOPED_TRACE(dest);
    CallFromDialog(kUnzipCallFix, dest, [](ModalPresets& m) { m.Message("Invalid destination directory!"); });
  }
  EXPECT_FALSE(Exists("C:\\PKFIXED.ZIP"));
}

}  // namespace
}  // namespace csk::test
