// The shared repair run: recovery, report, exit status.
#include "actions/repair_run.h"

#include "engine/engine_errors.h"
#include "engine/member_names.h"
#include "platform/files/dos_files.h"

namespace csk::repair {
namespace {

// Why the repair could not run or could not write its output, as a sentence.
std::string FailureText(uint16_t result, const RepairRequest& request) {
  // The text carries no prefix and no full stop, because RunRepair sets it between the program's
  // name and "; nothing was written." File names come from the shown paths, so the user reads them
  // as typed and not as DOS paths.
  switch (result) {
    case kDosFileNotFound: return request.shownInput + " does not exist";
    case kDosPathNotFound: return "a folder of the path does not exist";
    case kDosAccessDenied: return "access is denied";
    case kDosSharingViolation: return request.shownInput + " is being changed by another program";
    case kDosFileExists: return "a work file beside " + request.shownOutput + " is in the way";
    case kDosWriteError: return "the disk is full";
    case kErrNoMemory: return "not enough memory";
    case kErrUserStop: return "stopped";
    case kErrArchiveExists: return request.shownOutput + " exists already";
    case kErrCannotCreate: return request.shownOutput + " is a folder";
    case kErrTargetIsOpen: return "the new archive would replace the damaged one";
    // A code without a sentence of its own leaves the switch and is reported by its decimal
    // number.
    default: break;
  }
  return "input/output error " + std::to_string(result);
}

}  // namespace

int RepairExitStatus(uint16_t result, const SalvageReport& report) {
  // These tests come first, so a run that recovered no member returns 2 whatever Complete() says;
  // Complete() only chooses between 0 and 1.
  if (result != 0 || !report.outputWritten || report.Recovered() == 0) return kExitNothing;
  return report.Complete() ? kExitAllRecovered : kExitSomeLost;
}

std::string ShownMemberName(const SalvagedMember& member) {
  // The member's own flag picks the character set: with kFlagUtf8Name the bytes are taken as
  // UTF-8, otherwise they are converted from code page 437.
  return (member.flags & kFlagUtf8Name) ? CleanUtf8(member.name) : Cp437ToUtf8(member.name);
}

int RunRepair(Engine& engine, const RepairRequest& request, std::FILE* out, std::FILE* err) {
  SalvageReport report;
  engine.SalvageArchive(request.input, request.output, request.replaceOutput, report);
  const uint16_t result = engine.LastEngineError();
  // kErrNothingSelected is let through, so that the lost members are still listed; with none
  // recovered, the run then ends at the zero check below with status 2.
  if (result != 0 && result != kErrNothingSelected) {
    std::fprintf(err, "%s: %s; nothing was written.\n", request.program, FailureText(result, request).c_str());
    return kExitNothing;
  }
  // Quiet drops the member lines and both notes on losses, but not the summary or the errors.
  if (!request.quiet) {
    for (const SalvagedMember& m : report.members) {
      const std::string name = ShownMemberName(m);
      if (m.loss == SalvageLoss::kNone) {
        std::fprintf(out, "  recovered  %s (%llu bytes)\n", name.c_str(), static_cast<unsigned long long>(m.size));
      } else {
        std::fprintf(out, "  lost       %s: %s\n", name.c_str(), SalvageLossText(m.loss));
      }
    }
    // Unseen members are known only by their number, so they get one line together: 1 gives "1
    // more member", 2 gives "2 more members".
    if (report.unseen > 0) {
      std::fprintf(out, "  lost       %u more member%s that the directory counts and that were found nowhere\n",
                   report.unseen, report.unseen == 1 ? "" : "s");
    }
    if (report.tailLost) {
      std::fprintf(out, "  The archive's directory is gone: members after the last one found may be lost.\n");
    }
  }
  const uint32_t recovered = report.Recovered();
  // This goes to out, not err: the engine ran, and the result is its finding.
  if (recovered == 0) {
    std::fprintf(out, "No member of %s could be recovered; nothing was written.\n", request.shownInput.c_str());
    return kExitNothing;
  }
  std::fprintf(out, "%u member%s recovered into %s, %u lost.\n", recovered, recovered == 1 ? "" : "s",
               request.shownOutput.c_str(), report.Lost());
  return RepairExitStatus(result, report);
}

}  // namespace csk::repair
