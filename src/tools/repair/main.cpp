// PKZIPFIX.EXE: the archive repair program that the unzip dialog starts. "PKZIPFIX.EXE ARCHIVE" recovers
// every member of a damaged archive that can be recovered into PKFIXED.ZIP in the current directory, and
// reports member by member what was recovered and what was lost.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files/dos_files.h"
#include "actions/repair_run.h"

namespace {

constexpr const char* kResultName = "PKFIXED.ZIP";

void PrintHelp() {
  std::printf(
      "Usage: PKZIPFIX.EXE ARCHIVE\n"
      "\n"
      "Recovers every member of a damaged ZIP archive that can be recovered into PKFIXED.ZIP in the current\n"
      "directory, replacing an older PKFIXED.ZIP there. ARCHIVE is a DOS path (C:\\DATA\\OLD.ZIP, through\n"
      "the drive map of CSK_DRIVES) or a host path (/home/me/old.zip). The archive itself is only read.\n"
      "A member is kept only when its data decodes to the right size and CRC-32; the lost ones are listed\n"
      "with the reason. No PKFIXED.ZIP is written when no member can be recovered.\n"
      "\n"
      "Exit status: 0 every member recovered; 1 some members lost; 2 none recovered, or no repair possible.\n");
}

// The archive argument as a DOS path: a host path (one with a '/') through the drive map, anything else as
// the DOS path it is (a bare name is the same in both).
bool ArchiveArgument(const std::string& argument, std::string& dosPath) {
  if (argument.find('/') == std::string::npos) return csk::DosFullPath(argument, dosPath) == csk::kDosOk;
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(argument, ec).lexically_normal().string();
  return !ec && csk::HostToDosPath(absolute, dosPath) == csk::kDosOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "/?"))) {
    PrintHelp();
    return csk::repair::kExitAllRecovered;
  }
  if (argc != 2) {
    PrintHelp();
    return csk::repair::kExitNothing;
  }
  csk::repair::RepairRequest request;
  request.program = "PKZIPFIX";
  request.shownInput = argv[1];
  request.shownOutput = kResultName;
  request.replaceOutput = true;
  if (!ArchiveArgument(argv[1], request.input)) {
    std::fprintf(stderr, "PKZIPFIX: %s cannot be reached through the drive map; nothing was written.\n", argv[1]);
    return csk::repair::kExitNothing;
  }
  if (csk::DosFullPath(kResultName, request.output) != csk::kDosOk) {
    std::fprintf(stderr, "PKZIPFIX: the current directory cannot be reached through the drive map.\n");
    return csk::repair::kExitNothing;
  }
  std::printf("PKZIPFIX: repairing %s into %s\n", request.input.c_str(), request.output.c_str());
  csk::Engine engine;
  const int status = csk::repair::RunRepair(engine, request, stdout, stderr);
  std::fflush(stdout);
  return status;
}
