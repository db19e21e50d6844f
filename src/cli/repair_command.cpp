// csk fix: the repair of a damaged archive into a new one beside it (or at -o OUT), the same run as
// PKZIPFIX.EXE's with host paths.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/session.h"
#include "actions/repair_run.h"

namespace csk::cli {
namespace {

namespace fs = std::filesystem;

// NAME-fixed.EXT beside the archive (EXT .zip when it has none).
std::string DefaultOutput(const std::string& archive) {
  // The last extension alone is split off: docs/old.zip gives docs/old-fixed.zip, a.tar.zip gives
  // a.tar-fixed.zip, and plain old gives old-fixed.zip.
  fs::path path(archive);
  std::string extension = path.extension().string();
  if (extension.empty()) extension = ".zip";
  return (path.parent_path() / (path.stem().string() + "-fixed" + extension)).string();
}

int RunFix(const ParsedArgs& args) {
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "csk fix: name one archive to repair. See csk --help.\n");
    return kExitFatal;
  }
  repair::RepairRequest request;
  request.program = "csk fix";
  request.quiet = quietRun;
  request.shownInput = args.positional[0];
  // Giving -o both names the output and permits replacing it, so the existence check below applies
  // to the default name alone.
  request.replaceOutput = args.Has('o');
  request.shownOutput = request.replaceOutput ? args.options.at('o') : DefaultOutput(request.shownInput);
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link at the default name counts as
  // taken. A status that cannot be read is not not_found either, and also stops the run.
  if (!request.replaceOutput && fs::symlink_status(request.shownOutput, ec).type() != fs::file_type::not_found) {
    std::fprintf(stderr, "csk fix: %s exists already; name the new archive with -o OUT.\n",
                 request.shownOutput.c_str());
    return kExitFatal;
  }
  // This check does follow links, so a link to an archive is accepted; a directory, a missing path
  // or a failed lookup gives false.
  if (!fs::is_regular_file(request.shownInput, ec)) {
    std::fprintf(stderr, "csk fix: %s is not a file.\n", request.shownInput.c_str());
    return kExitFatal;
  }
  std::string error;
  // The input is converted first, and a failure there skips the output, so error holds the
  // sentence for the path that failed. Both DOS paths must be set before the repair starts.
  if (!ArchiveDosPath(request.shownInput, request.input, error) ||
      !ArchiveDosPath(request.shownOutput, request.output, error)) {
    std::fprintf(stderr, "csk fix: %s\n", error.c_str());
    return kExitFatal;
  }
  Engine engine;
  // The result becomes the exit status unchanged, so it has to keep to the 0, 1 and 2 promised in
  // the help text below.
  return repair::RunRepair(engine, request, stdout, stderr);
}

}  // namespace

const std::vector<Command>& RepairCommands() {
  static const std::vector<Command> commands = {
      {"fix", "fix ARCHIVE [-o OUT]",
       "Recover what can be recovered of a damaged ARCHIVE (only read) into ARCHIVE-fixed.zip beside it, which "
       "must not exist yet, or into OUT, which is replaced; a member is kept only when its data decodes to the "
       "right size and CRC-32, and each one is reported recovered or lost. Exit status 0: all recovered; 1: "
       "some lost; 2: none (nothing is written).",
       {{'o', "out", true, "write the new archive to OUT"}},
       RunFix},
  };
  return commands;
}

}  // namespace csk::cli
