// One zip run from the interface. The status dialog's Cancel is seen only where the progress call-back
// pumps the messages, and that call-back's answer stops the writer at once: so a cancel always ends the
// writer's pass, which undoes its rewrite (an old archive stays byte for byte, a new one is removed, and no
// source is deleted in move mode). Pumping is spaced out by PumpThrottle, and the status lines of the
// members begun in between go into the status list together at the next pump: the list of thousands of
// small files would otherwise cost more than their compression.
#include "operations/zip_session.h"

#include "app/program_values.h"
#include "platform/window/application.h"
#include "platform/window/dialog.h"
#include "ui/archive_comment_dialog.h"
#include "ui/comment_dialog.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "util/dos_path.h"

namespace csk {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

ZipSession::ZipSession(Dialog& owner, MasterList& list, Engine& engine, ZipLogFn log)
    : owner_(owner), list_(list), engine_(engine), log_(std::move(log)) {}

bool ZipSession::FloppyHasRoom(const ZipChoices& choices) {
  if (choices.floppyDrive == 0) return true;
  uint64_t freeBytes = 0;
  if (DosFreeSpace(choices.floppyDrive, freeBytes) != 0) freeBytes = 0;
  const uint64_t estimate = actions::FloppySizeEstimate(static_cast<uint64_t>(std::max(list_.ListBytes(), 0)));
  if (estimate <= freeBytes) return true;
  return AskYesNo(&owner_, FloppyQuestion(freeBytes, estimate));
}

void ZipSession::Progress(uint32_t done, uint32_t total) {
  lastPercent_ = ProgressPercent(done, total);
  if (!throttle_.Due() || !status_) return;
  FlushLines();
  status_->ShowProgress(lastPercent_);
}

// The lines gathered since the last pump go into the list at once: the list is scrolled and its last line
// selected once for them all, as nothing in between would have been seen.
void ZipSession::FlushLines() {
  if (!status_ || pendingLines_.empty()) return;
  Control lines = status_->List();
  for (size_t i = 0; i + 1 < pendingLines_.size(); ++i) lines.AddString(pendingLines_[i]);
  status_->AddLine(pendingLines_.back());
  pendingLines_.clear();
}

void ZipSession::RemoveFromList(const std::string& file) {
  auto host = hostToDos_.find(file);
  const std::string& path = host == hostToDos_.end() ? file : host->second;
  if (const MasterEntry* entry = list_.FirstThat([&](const MasterEntry& e) { return e.Name == path; })) {
    list_.Remove(entry);
  }
}

actions::ZipHooks ZipSession::Hooks(const ZipChoices& choices) {
  actions::ZipHooks hooks;
  hooks.beforeMember = [this](uint8_t code, const std::string& name) {
    pendingLines_.push_back(MemberStatusLine(code, name));
  };
  hooks.progress = [this](uint32_t done, uint32_t total) { Progress(done, total); };
  // The file the freshen rule has dealt with leaves the master list, replaced or not.
  hooks.freshenDecision = [this](const std::string&, const std::string& file, bool) { RemoveFromList(file); };
  if (choices.memberComments) {
    hooks.memberComment = [this](const std::string& name) -> std::optional<std::string> {
      if (CancelRequested) return std::nullopt;
      FlushLines();
      MemberCommentBuffer buffer{};
      if (RunMemberComment(&owner_, name, buffer) != kBtnOk) return std::nullopt;
      std::string text = BufferText(buffer);
      if (text.empty()) return std::nullopt;
      return text;
    };
  }
  if (choices.archiveComment) {
    hooks.archiveComment = [this, path = choices.archivePath]() -> std::optional<std::string> {
      std::string text;
      if (RunArchiveComment(&owner_, path, text, Program().oemFont, Program().currentDir) != kBtnOk) {
        return std::nullopt;
      }
      return text;
    };
  }
  hooks.copyingToFloppy = [this] {
    if (!status_) return;
    FlushLines();
    status_->SetSummary(kCopyingToFloppyText);
    status_->PumpMessages();
  };
  hooks.cancelled = [] { return CancelRequested; };
  return hooks;
}

bool ZipSession::ReportFailure(const ZipChoices& choices, const actions::ZipResult& result) {
  switch (result.outcome) {
    case actions::ZipOutcome::kNotFound:
      ShowMessage(&owner_, archiveName_ + " not found!");
      return true;
    case actions::ZipOutcome::kCannotOpen:
    case actions::ZipOutcome::kCannotCreate:
      ShowMessage(&owner_, "Cannot open " + archiveName_);
      return true;
    case actions::ZipOutcome::kFloppyCopyFailed:
      status_->HideStatus();
      ShowMessage(&owner_, FloppyFullText(archiveName_, static_cast<char>('A' + choices.floppyDrive - 1),
                                          result.archivePath));
      return true;
    case actions::ZipOutcome::kDone:
    case actions::ZipOutcome::kFailed:
    case actions::ZipOutcome::kCancelled:
      return false;
  }
  return false;
}

ZipRunReport ZipSession::Run(const ZipChoices& choices) {
  ZipRunReport report;
  archiveName_ = FileNamePart(choices.archivePath);
  if (!FloppyHasRoom(choices)) return report;
  report.started = true;
  CancelRequested = false;
  throttle_ = PumpThrottle();
  lastPercent_ = -1;
  pendingLines_.clear();

  actions::ZipRequest request;
  request.archivePath = choices.archivePath;
  hostToDos_.clear();
  list_.ForEach([&](const MasterEntry& e) {
    std::string dos = e.Name.substr(0, kMaxDosPath), host = e.Host;
    // With host names the engine takes the file by its host path (the one it was marked as); the list keeps
    // its DOS name.
    if (choices.hostNames && (!host.empty() || DosToHostPath(dos, host) == 0)) {
      hostToDos_[host] = dos;
      request.files.push_back(host);
      return;
    }
    // By DOS name, the one that names the marked file now: its alias may have passed to a sibling.
    std::string now;
    if (!e.Host.empty() && DosPathNow(e.Host, now) && now != dos) {
      hostToDos_[now] = dos;
      request.files.push_back(now);
      return;
    }
    request.files.push_back(dos);  // with host names, a name the map cannot place is reported as not found
  });
  request.hostNames = choices.hostNames;
  request.action = ZipActionOfRadio(choices.action);
  request.method = ZipMethodOfRadio(choices.method);
  request.level = choices.level;
  request.workers = choices.threads > 0 ? choices.threads : actions::AvailableCores();
  request.storePaths = choices.storePaths;
  request.keepDrive = choices.keepDrive;
  request.floppyTarget = choices.floppyDrive != 0;
  request.workDir = choices.workDir;

  status_ = std::make_unique<StatusDialog>(&owner_, choices.archivePath);
  status_->ShowStatus();
  status_->SetSummary(MethodRequestedText(choices.method, choices.level));
  status_->PumpMessages();

  report.result = actions::RunZip(engine_, request, Hooks(choices));
  FlushLines();
  const actions::ZipResult& result = report.result;
  if (!ReportFailure(choices, result)) {
    if (request.action == actions::ZipAction::kMove) {
      for (const std::string& file : result.moved) RemoveFromList(file);
    }
    // The gauge shows where the last member got to, which the spaced-out pumping may not have drawn.
    if (lastPercent_ >= 0) status_->ShowProgress(lastPercent_);
    report.summary = Joined(actions::ZipSummary(result, request.action, archiveName_));
    status_->SetSummary(report.summary);
    if (result.outcome == actions::ZipOutcome::kCancelled) {
      status_->HideStatus();
      ShowMessage(&owner_, kAbortedText);
    } else {
      report.logLine = actions::ZipLogLine(result, request.action, archiveName_);
      if (log_) log_(report.logLine);
      Application::Instance()->RunUntil([this] { return !status_->IsWaiting(); });
    }
  }
  status_->HideStatus();
  status_->Destroy();
  status_.reset();
  return report;
}

}  // namespace csk
