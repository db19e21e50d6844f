// One zip run as the zip dialog's Go starts it: the floppy question, the status dialog with its lines,
// gauge and texts, the engine call-backs (through the shared zip run of src/actions, which holds the
// freshen, update and move rules), the comment dialogs, the messages of every failure, the summary, the
// log line and the clean-up. The dialog gathers what the user chose into ZipChoices; the session reports
// what happened in ZipRunReport.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actions/zip_run.h"
#include "engine/engine.h"
#include "marking/master_list.h"
#include "operations/zip_status.h"
#include "ui/status_dialog.h"

namespace csk {

class Dialog;

// Adds a line to the transaction log.
using ZipLogFn = std::function<void(const std::string& message)>;

// What Go read from the dialog.
struct ZipChoices {
  std::string archivePath;  // destination, backslash, name, ".ZIP"
  int action = 1;           // radio position 1 to 4: add, freshen, update, move
  int method = 1;           // radio position 1 to 4: deflate, implode, shrink, store
  int level = 9;            // deflate level as the settings give it
  int threads = 0;          // compression threads as the settings give them; 0: the cores at hand
  bool archiveComment = false;
  bool memberComments = false;
  bool storePaths = false;
  bool keepDrive = false;
  bool hostNames = false;  // store host names (the HostNames setting): the files go by their host paths
  int floppyDrive = 0;  // 1 for A, 2 for B; 0 when the destination is not a floppy
  std::string workDir;  // where a floppy's archive is built
};

struct ZipRunReport {
  bool started = false;  // false: the floppy question was answered No
  actions::ZipResult result;
  std::string summary;  // the status dialog's text at the end
  std::string logLine;  // empty when nothing was logged
};

class ZipSession {
 public:
  // owner: the zip dialog, parent of every message; list: the master list, from which the freshen rule
  // takes the files it has dealt with, and in move mode the files moved.
  ZipSession(Dialog& owner, MasterList& list, Engine& engine, ZipLogFn log);
  ZipSession(const ZipSession&) = delete;
  ZipSession& operator=(const ZipSession&) = delete;

  ZipRunReport Run(const ZipChoices& choices);

  // The status dialog while the run shows it (for tests), else nullptr.
  StatusDialog* Status() const { return status_.get(); }

 private:
  bool FloppyHasRoom(const ZipChoices& choices);
  actions::ZipHooks Hooks(const ZipChoices& choices);
  void Progress(uint32_t done, uint32_t total);
  void FlushLines();
  // The messages of a run that did not get to its summary; true when the run ended there.
  bool ReportFailure(const ZipChoices& choices, const actions::ZipResult& result);
  void RemoveFromList(const std::string& path);

  Dialog& owner_;
  MasterList& list_;
  Engine& engine_;
  ZipLogFn log_;
  std::unique_ptr<StatusDialog> status_;
  PumpThrottle throttle_;
  int lastPercent_ = -1;
  std::vector<std::string> pendingLines_;  // status lines not in the list yet  // of the last progress call, drawn or not; -1 before the first
  std::string archiveName_;
  std::map<std::string, std::string> hostToDos_;  // with host names: each file's host path to its DOS name
};

}  // namespace csk
