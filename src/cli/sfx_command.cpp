// csk sfx: makes a self-extracting program of an archive, the stub built beside csk followed by the archive
// with its offsets moved past it (tools/sfx/sfx_maker.h).
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/command.h"
#include "actions/sfx_maker.h"
#include "util/format.h"

namespace csk::cli {
namespace {

int RunSfx(const ParsedArgs& args) {
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "csk sfx: name one archive (see csk --help).\n");
    return kExitFatal;
  }
  const std::string& archive = args.positional[0];
  // A bare name such as a.zip has an empty parent path, so the default output is then relative to
  // the working directory. options.at would throw without -o, hence the test first.
  std::string out = args.Has('o') ? args.options.at('o')
                                  : (std::filesystem::path(archive).parent_path() / sfx::ExeNameFor(archive)).string();
  sfx::MakeSummary summary;
  std::string error;
  // The text in error is expected without a final period, since the format adds one; summary is
  // read only after success.
  if (!sfx::MakeSelfExtractor(sfx::StubBesideProgram(), archive, out, summary, error)) {
    std::fprintf(stderr, "csk sfx: %s.\n", error.c_str());
    return kExitFatal;
  }
  // The member count is cast to match %llu whatever its own type. The strings from FormatCount are
  // temporaries that live until printf returns, so their c_str pointers stay valid for the call.
  std::printf("Wrote %s: %s bytes, %llu members after a %s-byte extractor.\n", out.c_str(),
              FormatCount(static_cast<int64_t>(summary.outputBytes)).c_str(),
              static_cast<unsigned long long>(summary.members),
              FormatCount(static_cast<int64_t>(summary.stubBytes)).c_str());
  return kExitOk;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<Command>& SfxCommands() {
  static const std::vector<Command> commands = {
      {"sfx", "sfx ARCHIVE [-o OUT]",
       "Make a self-extracting program of the archive: OUT (default: the archive's name with the extension EXE, "
       "beside it) extracts the members when run (OUT --help tells how) and is still an archive for l, t and x.",
       {{'o', "output", true, "write the program to OUT (an existing file is replaced)"}},
       RunSfx},
  };
  return commands;
}

}  // namespace csk::cli
