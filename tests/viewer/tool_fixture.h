// The clean start of the viewer's and the file tools' tests: the offscreen application with the kit, a
// temporary drive map (C: and D: in their own temporary folders, D: of a given capacity) and a few
// helpers for files on the host side of it. Environment and drives are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "resources/program_resources.h"
#include "support/test_paths.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"

namespace csk::test {

inline Application& ToolApp() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application& app = Application::Ensure("Caskell tool test");
  static bool installed = false;
  if (!installed) {
    InitKit();
    InstallProgramResources();
    installed = true;
  }
  return app;
}

class ToolFixture : public ::testing::Test {
 protected:
  // D: holds dCapacity bytes (0: no limit).
  void MapDrives(uint64_t dCapacity = 0) {
    std::filesystem::create_directories(C());
    std::filesystem::create_directories(D());
    std::string map = "C=" + C().string() + ";D=" + D().string();
    if (dCapacity > 0) map += ":" + std::to_string(dCapacity);
    if (const char* old = std::getenv("CSK_DRIVES")) oldDrives_ = old;
    setenv("CSK_DRIVES", map.c_str(), 1);
    DosResetDrives();
    DosClearFaults();
  }
  void SetUp() override {
    ToolApp();
    ClearDialogPresets();
    MapDrives();
  }
  void TearDown() override {
    ClearDialogPresets();
    DosClearFaults();
    if (oldDrives_) {
      setenv("CSK_DRIVES", oldDrives_->c_str(), 1);
    } else {
      unsetenv("CSK_DRIVES");
    }
    DosResetDrives();
  }

  std::filesystem::path C() const { return temp_.path() / "c"; }
  std::filesystem::path D() const { return temp_.path() / "d"; }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  TempDir temp_;
  std::optional<std::string> oldDrives_;
};

// Runs the task once the next message loop (a modal dialog's, say) is running.
inline void WhenLoopRuns(std::function<void()> task) { ToolApp().Post(std::move(task)); }

}  // namespace csk::test
