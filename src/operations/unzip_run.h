// The unzip or test run of one archive: the archive checked, the unzip dialog for the destination and
// the options, the extraction engine run (all members, or those of a file-spec list) with call-backs that
// feed the modeless status dialog, the summary, and one line for the transaction log. Every path closes
// the archive, clears the call-backs and goes back to the directory the file lists show.
//   UnzipRun run(owner, engine, [&log](const std::string& s) { log.AddLogLine(s); }, archive, destDir);
//   bool extracted = run.Run();   // or run.Run(&members) for the viewer's tagged members
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace csk {

class StatusDialog;
class Window;

using LogLineFn = std::function<void(const std::string& message)>;

class UnzipRun {
 public:
  UnzipRun(Window* owner, Engine& engine, LogLineFn log, std::string archive, std::string dest);

  // Runs it; true when an extraction took place (Go, and not cancelled). members: the members to take
  // (a file-spec list of names); none for all.
  bool Run(const SpecList* members = nullptr);
  // With members: only the members of these stored names (byte for byte, sorted) among those the name list
  // selects, since a name there selects every member of its 1252 form and two names may share one.
  void OnlyNames(std::vector<std::string> sortedNames) { onlyNames_ = std::move(sortedNames); }

  // Where a run is, for those that watch it (tests and the screenshots): the status dialog has just been
  // shown; the summary is in it and the run waits for "Okay".
  enum class Stage : uint8_t { kStatusShown, kWaitingForOkay };
  using StatusWatcher = std::function<void(StatusDialog& status, Stage stage)>;

  // The counters of the last run.
  uint32_t FilesExtracted() const { return filesExtracted_; }
  uint32_t BytesExtracted() const { return bytesExtracted_; }
  uint32_t FilesTested() const { return filesTested_; }
  uint32_t BadFiles() const { return badFiles_; }

 private:
  void RunMembers(StatusDialog& status, bool testing, const SpecList* members, const std::string& markDir);
  void InstallCallbacks(StatusDialog& status, bool testing);
  bool Stopped() const;

  Window* owner_;
  Engine& engine_;
  LogLineFn log_;
  std::string archive_;
  std::string dest_;
  bool failed_ = false;  // a member's error (not a failed CRC check) ended the run
  std::vector<std::string> onlyNames_;  // empty: every member the name list selects
  uint32_t filesExtracted_ = 0;
  uint32_t bytesExtracted_ = 0;
  uint32_t filesTested_ = 0;
  uint32_t badFiles_ = 0;
};

// Seam for tests and the screenshots: sees the status dialog of every run at each stage (a test presses
// its "Okay" there); empty for none.
void SetUnzipStatusWatcher(UnzipRun::StatusWatcher watcher);

// The run for the mark dialog's Unzip and the main window's dropped archive: all members into destDir.
// True when it extracted into the directory the file lists show (they are then listed anew).
bool RunUnzipForArchive(Window* owner, Engine& engine, LogLineFn log, const std::string& archive,
                        const std::string& destDir);

}  // namespace csk
