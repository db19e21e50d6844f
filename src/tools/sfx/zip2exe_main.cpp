// ZIP2EXE.EXE ARCHIVE: the self-extractor maker as the unzip dialog calls it. The archive comes as a DOS path
// (from the dialog, seen through the drive map) or as a host path (from a shell); NAME.EXE, the archive's name
// with the extension EXE, is written into the current directory.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/dos_files.h"
#include "actions/sfx_maker.h"
#include "util/dos_path.h"

namespace {

constexpr const char* kProgram = "ZIP2EXE.EXE";

// A DOS path names a drive ("C:...") or separates with backslashes only.
bool LooksLikeDosPath(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return true;
  return path.find('\\') != std::string::npos && path.find('/') == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    std::printf(
        "Usage: %s ARCHIVE\n"
        "Writes ARCHIVE's name with the extension EXE into the current directory: a program that extracts the\n"
        "archive's members when it is run (NAME.EXE --help tells how). ARCHIVE is a DOS path (through the drive\n"
        "map of CSK_DRIVES) or a host path.\n",
        kProgram);
    return argc == 2 ? 0 : 2;
  }
  const std::string given = argv[1];
  std::string host = given;
  std::string exeName = csk::sfx::ExeNameFor(given);
  if (LooksLikeDosPath(given)) {
    if (csk::DosToHostPath(given, host) != csk::kDosOk) {
      std::fprintf(stderr, "%s: %s cannot be found through the drive map.\n", kProgram, given.c_str());
      return 2;
    }
    // The DOS name (an alias for a long host name), as the caller looks for it.
    exeName = csk::ChangeExtension(csk::FileNamePart(given), "EXE");
  }
  csk::sfx::MakeSummary summary;
  std::string error;
  if (!csk::sfx::MakeSelfExtractor(csk::sfx::StubBesideProgram(), host, exeName, summary, error)) {
    std::fprintf(stderr, "%s: %s.\n", kProgram, error.c_str());
    return 2;
  }
  std::printf("%s: wrote %s, %llu members after a %llu-byte extractor.\n", kProgram, exeName.c_str(),
              static_cast<unsigned long long>(summary.members), static_cast<unsigned long long>(summary.stubBytes));
  return 0;
}
