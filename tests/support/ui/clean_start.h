// The clean start of a UI test, as a fixture: every test of a dialog derives from it (or names it with
// `using`). Before the test: C: and D: over fresh temporary folders (CSK_DRIVES, applied through the file
// services, every current directory at its root, C: current), the program's directory C:\CSK with a
// CSK.INI (the test may write its own), the Windows directory C:\WINDOWS (CSK_WINDIR) with WIN.INI and
// WSINTL.INI read into the international settings, printing into a PDF file of the test's own, the system
// clock, the kit's process-wide state as at start (HelpMode, CancelRequested, TabTarget, DefaultTextFlag,
// LastHint), every preset queue empty and a strict ModalPresets for the test. After it: presets never used,
// windows left open (then closed) and posted tasks that never ran (then dropped) fail the test; the
// environment is put back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "support/ui/modal_presets.h"

namespace csk::test {

class CleanStart : public ::testing::Test {
 public:
  // A CSK.INI with every key the program reads, at its default.
  static const char* const kMinimalIni;

 protected:
  CleanStart();
  ~CleanStart() override;
  void SetUp() override;

  // The answers for this test's modals.
  ModalPresets& Modals() { return modals_; }

  // The host folders behind C: and D:, and the host path of a DOS path on them (written as it is, with
  // long names left long; for making fixtures).
  std::filesystem::path C() const { return temp_.path() / "c"; }
  std::filesystem::path D() const { return temp_.path() / "d"; }
  std::filesystem::path Host(const std::string& dosPath) const;
  // Replaces the drive map (CSK_DRIVES syntax: "C=/host/dir;A=/host/floppy:1457664") and resets the drives.
  void MapDrives(const std::string& map);
  // Makes a file (and its folders) with these bytes, or copies a host file or folder into a DOS folder.
  void WriteFile(const std::string& dosPath, const std::string& bytes);
  void CopyIn(const std::filesystem::path& source, const std::string& dosDir);

  static constexpr const char* kProgramDir = "C:\\CSK";
  static constexpr const char* kIniPath = "C:\\CSK\\CSK.INI";
  static constexpr const char* kWindowsDir = "C:\\WINDOWS";
  void WriteIni(const std::string& text);
  // WIN.INI and WSINTL.INI; the international settings are read again from both.
  void WriteWinIni(const std::string& text);
  void WriteIntlIni(const std::string& text);
  // Where printing goes (CSK_PRINT_TO).
  std::filesystem::path PrintFile() const { return temp_.path() / "print.pdf"; }

  // The checks of the end, also callable earlier: each fails the test for what it finds and clears it.
  void CloseLeftWindows();
  void DropLeftTasks();

 private:
  struct SavedVariable {
    const char* name;
    std::optional<std::string> value;
  };
  void SetVariable(const char* name, const std::string& value);

  TempDir temp_;
  std::vector<SavedVariable> saved_;
  ModalPresets modals_;
};

}  // namespace csk::test
