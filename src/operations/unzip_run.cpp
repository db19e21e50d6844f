// The unzip or test run.
#include "operations/unzip_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "engine/engine_errors.h"
#include "engine/extract.h"
#include "operations/unzip_dialog.h"
#include "operations/unzip_rules.h"
#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/text_compare.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "ui/status_dialog.h"
#include "util/dos_path.h"

namespace csk {
namespace {

// Takes one archive through a check, the unzip dialog and the engine, extracting or testing its
// members while a modeless status dialog shows lines and progress. Run holds the outer frame and
// its clean-up; RunMembers sets up the engine, starts it and shows the summary. The engine reports
// back through the functions that InstallCallbacks registers, which update the counters and
// failed_. The counters feed the summary, while failed_ and CancelRequested decide whether the
// engine goes on. The call-backs keep a reference to the status dialog, so they must be cleared
// once the engine is done.
constexpr int kHelpUnzip = 103;

// The static is built at the first call, whichever function makes it, and one watcher serves all
// runs.
UnzipRun::StatusWatcher& Watcher() {
  static UnzipRun::StatusWatcher watcher;
  return watcher;
}

void Watch(StatusDialog& status, UnzipRun::Stage stage) {
  // Calling an empty std::function throws, so a run without a watcher has to be caught here.
  if (Watcher()) Watcher()(status, stage);
}

// The full form of a directory for comparing; the text itself when it does not resolve.
std::string FullDir(const std::string& dir) {
  std::string full;
  return DosFullPath(dir, full) == kDosOk ? full : dir;
}

}  // namespace

UnzipRun::UnzipRun(Window* owner, Engine& engine, LogLineFn log, std::string archive, std::string dest)
    : owner_(owner),
      engine_(engine),
      log_(std::move(log)),
      archive_(std::move(archive)),
      dest_(std::move(dest)) {}

// A failed CRC check does not set failed_, so one damaged member does not stop the rest.
bool UnzipRun::Stopped() const { return CancelRequested || failed_; }

bool UnzipRun::Run(const SpecList* members) {
  const int savedHelp = HelpMode;
  HelpMode = kHelpUnzip;
  std::string markDir;
  DosGetCurrentDir(0, markDir);
  filesExtracted_ = bytesExtracted_ = filesTested_ = badFiles_ = 0;
  failed_ = false;
  bool extracted = false;
  // The body is a lambda so that each early return still reaches the clean-up after it. Its
  // locals, the record list and both dialogs, are gone before the archive is closed.
  [&]() {
    engine_.OpenArchive(archive_);
    ScopedEntryList records(engine_);
    if (engine_.LastEngineError() == 0 && engine_.MemberCount() != 0)
      engine_.ReadDirectory(records, SpecList{});
    if (engine_.LastEngineError() != 0 || engine_.MemberCount() == 0) {
      ShowMessage(owner_, FileNamePart(archive_) + kNotAZipSuffix);
      return;
    }
    UnzipDialog dialog(owner_, archive_, dest_, markDir);
    const int result = dialog.Execute();
    if (result != kBtnOk && result != kBtnTest) return;
    const bool testing = result == kBtnTest;
    dest_ = dialog.Destination();
    // Only an extraction enters the destination, so a directory that does not exist stops an
    // extraction but not a test.
    if (!testing && DosChangeDir(dest_) != kDosOk) {
      ShowMessage(owner_, kInvalidDestText);
      return;
    }
    StatusDialog status(owner_, archive_);
    status.ShowStatus();
    Watch(status, Stage::kStatusShown);
    RunMembers(status, testing, members, markDir);
    extracted = !testing && !status.Cancelled() && !CancelRequested;
  }();
  engine_.ClearCallbacks();
  engine_.SetTestOnly(false);
  engine_.CloseArchive();
  DosChangeDir(markDir);
  HelpMode = savedHelp;
  return extracted;
}

void UnzipRun::RunMembers(StatusDialog& status, bool testing, const SpecList* members,
                          const std::string& markDir) {
  filesTested_ = badFiles_ = 0;
  engine_.SetDestination(dest_);
  // Members are decoded on as many threads as the settings ask for; the call-backs stay on this thread.
  const int threads = Program().settings.threads;
  // A setting of 0 or less means one worker per available core; 4 means four workers.
  engine_.SetWorkers(threads > 0 ? static_cast<unsigned>(threads) : AvailableCores());
  // Both sides are resolved first, so a relative destination can still match markDir.
  // RunUnzipForArchive reads this flag after the run.
  Flags().destIsMarkedDir = CompareNoCase(FullDir(dest_), FullDir(markDir)) == 0;
  InstallCallbacks(status, testing);
  engine_.SetTestOnly(testing);
  if (testing) status.SetSummary(kTestingText);
  if (members != nullptr) {
    if (!onlyNames_.empty()) {
      // The folder call-back serves as a filter here: it leaves the folder text alone and returns
      // false for names not in the list. binary_search needs onlyNames_ sorted.
      engine_.SetMemberFolder([this](const ZipEntry& entry, std::string&) {
        return std::binary_search(onlyNames_.begin(), onlyNames_.end(), std::string(entry.Name()));
      });
    }
    engine_.ExtractMatching(*members);
  } else {
    engine_.ExtractByName("*.*");
  }
  engine_.ClearCallbacks();
  // A cancelled run ends here: it gets no summary, no log line and no wait for the button.
  if (CancelRequested || status.Cancelled()) {
    ShowMessage(&status, kAbortedText);
    status.HideStatus();
    return;
  }
  std::string text;
  if (testing) {
    text = TestSummary(filesTested_, badFiles_);
    log_("Tested " + archive_);
  } else {
    text = ExtractSummary(bytesExtracted_, filesExtracted_);
    log_("Unzipped from " + archive_);
  }
  engine_.SetTestOnly(false);
  status.SetSummary(text);
  Watch(status, Stage::kWaitingForOkay);
  // The status dialog is modeless, so nothing else would hold the run here; messages are handled
  // until the user has answered it.
  Application::Ensure().RunUntil([&status]() { return !status.IsWaiting(); });
  status.HideStatus();
}

void UnzipRun::InstallCallbacks(StatusDialog& status, bool testing) {
  engine_.ClearCallbacks();
  // A test counts each member before its check, so filesTested_ includes the bad ones: five
  // members with one CRC failure give 5 tested and 1 bad.
  engine_.SetBeforeMember([this, &status, testing](uint8_t method, const std::string& name) {
    status.PumpMessages();
    if (testing) {
      ++filesTested_;
      return;
    }
    if (Stopped()) return;
    if (const auto line = ReportLine(method, name)) status.AddLine(*line);
  });
  if (!testing) {
    engine_.SetExtractQuery([this, &status](const CentralFields& member, const std::string& outPath) {
      status.PumpMessages();
      bool replace = true;
      DosFindData found;
      // The attributes make the search find read-only, hidden and system files too, so these also
      // go through the overwrite rules. With no file found, replace stays true.
      if (DosFindFirst(outPath, kAttrReadOnly | kAttrHidden | kAttrSystem, found) == kDosOk) {
        switch (SettleExisting(Flags().newerOnly, Flags().overwrite, member.Stamp(), found.stamp)) {
          case ExistingFile::kReplace:
            break;
          case ExistingFile::kKeep:
            replace = false;
            break;
          case ExistingFile::kAsk:
            replace = AskYesNo(&status, outPath + kOverwriteSuffix);
            status.SetFocus();
            break;
        }
      }
      return replace && !Stopped();
    });
  }
  engine_.SetProgress([this, &status, testing](uint32_t done, uint32_t total) {
    status.ShowProgress(RunPercent(testing, filesTested_, engine_.MemberCount(), done, total));
    return !Stopped();
  });
  // The order of the checks matters: an extracted member is counted and left first, then a CRC
  // failure is reported and the run goes on, then a good test gets its line. What remains is a
  // real error, and false ends the run.
  engine_.SetAfterExtract(
      [this, &status, testing](const CentralFields& member, const std::string& outPath, uint16_t error) {
        status.PumpMessages();
        if (!testing && error == 0) {
          ++filesExtracted_;
          bytesExtracted_ += member.UncompressedSize();
          return !CancelRequested;
        }
        const std::string name = testing ? FileNamePart(outPath) : outPath;
        if (engine_.CrcFailed()) {
          status.AddLine(name + kFailedTestSuffix);
          ShowMessage(&status, name + kFailedTestSuffix);
          ++badFiles_;
          return !CancelRequested;
        }
        if (error == 0) {
          status.AddLine(name + kTestedOkSuffix);
          return !CancelRequested;
        }
        // A stop the user asked for shows as the abort message; any other error ends the run with its line.
        if (error != kErrUserStop) {
          status.AddLine(FailedMemberLine(name, error));
          failed_ = true;
        }
        return false;
      });
}

void SetUnzipStatusWatcher(UnzipRun::StatusWatcher watcher) { Watcher() = std::move(watcher); }

// Run is asked first because destIsMarkedDir is set only in RunMembers; after a run that ended
// earlier, the flag could still be that of a previous one.
bool RunUnzipForArchive(Window* owner, Engine& engine, LogLineFn log, const std::string& archive,
                        const std::string& destDir) {
  UnzipRun run(owner, engine, std::move(log), archive, destDir);
  return run.Run() && Flags().destIsMarkedDir;
}

}  // namespace csk
