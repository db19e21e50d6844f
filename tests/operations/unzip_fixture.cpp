// The fixture of the unzip and viewer tests.
#include "unzip_fixture.h"

#include "app/program_values.h"
#include "operations/unzip_dialog.h"
#include "platform/files/dos_files.h"
#include "resources/ids/statusdlg.h"
#include "resources/program_resources.h"
#include "support/ui/dialog_driver.h"
#include "ui/status_dialog.h"
#include "util/file_helpers.h"

namespace csk::test {

// Sets the program's shared values afresh for each test and installs the watcher that answers the
// status dialog. A derived SetUp must call this one first, since the directories and flags its
// tests rely on are set here.
void UnzipFixture::SetUp() {
  CleanStart::SetUp();
  // The text viewer's menu is one of the program's resources.
  static const bool installed = (InstallProgramResources(), true);
  (void)installed;
  Program().settings = Settings{};
  Program().workDir = "C:\\WORK";
  Program().currentDir = "C:\\";
  ASSERT_EQ(DosMakeDir("C:\\WORK"), kDosOk);
  ResetUnzipFlags();
  SetUnzipStatusWatcher([this](StatusDialog& status, UnzipRun::Stage stage) {
    // The watcher is called at other stages too. Acting before the run waits would record
    // unfinished lines and press the button too early.
    if (stage != UnzipRun::Stage::kWaitingForOkay) return;
    ++statusRuns;
    // Cleared for every run, so a test with several runs sees the lines of the last one only.
    statusLines.clear();
    for (int i = 0; i < status.List().GetCount(); ++i) statusLines.push_back(status.List().GetItemText(i));
    summary = status.Summary().GetText();
    // Pressed last, after the lines and summary are copied, because it ends the wait.
    DialogDriver(status).Press(kStatusOkay);
  });
}

void UnzipFixture::TearDown() {
  // The watcher captures this fixture, so it must be removed before the fixture is destroyed.
  SetUnzipStatusWatcher(nullptr);
  engine.CloseArchive();
}

void UnzipFixture::MakeArchive(const std::string& dosPath, const ZipArchive& archive) {
  const Bytes bytes = BuildZip(archive);
  // Built from the iterator range, so zero bytes inside the archive are kept.
  WriteFile(dosPath, std::string(bytes.begin(), bytes.end()));
}

void UnzipFixture::MakeStampedFile(const std::string& dosPath, const std::string& bytes, uint32_t stamp) {
  DosFile file;
  ASSERT_EQ(DosCreate(dosPath, file), kDosOk) << dosPath;
  uint32_t written = 0;
  ASSERT_EQ(DosWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size()), written), kDosOk);
  // The stamp is set after the write and before the close: writing later could replace it, and the
  // call needs the open file.
  ASSERT_EQ(DosSetFileTime(file, stamp), kDosOk);
  ASSERT_EQ(DosClose(file), kDosOk);
}

std::string UnzipFixture::ReadDosFile(const std::string& dosPath) {
  DosFile file;
  // A missing file gives a marker text, so a test can tell it from an empty file, which gives an
  // empty string.
  if (DosOpen(dosPath, DosAccess::kReadOnly, file) != kDosOk) return "<missing>";
  std::string bytes;
  char buffer[4096];
  uint32_t got = 0;
  while (DosRead(file, buffer, sizeof buffer, got) == kDosOk && got > 0) bytes.append(buffer, got);
  DosClose(file);
  return bytes;
}

bool UnzipFixture::Exists(const std::string& dosPath) { return FileExists(dosPath); }

ZipArchive TextArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  ZipArchive archive;
  // Members keep the order of the list, so a test can change one by its index before the archive
  // is built.
  for (const auto& [name, text] : members) archive.members.push_back(Stored(name, text));
  return archive;
}

}  // namespace csk::test
