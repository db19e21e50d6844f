// The self-extractor stub: the program at the front of NAME.EXE. It opens itself as an archive (the maker
// appended one with its offsets moved past this program) and runs csk's own reading commands over it, so that
// extraction keeps every rule of csk x: stored folders made safe below the destination, no writing through
// links, the overwrite question, exit status 0, 1 or 2.
#include <elf.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/stop_signals.h"

namespace {

using csk::cli::Command;

void PrintHelp(const std::string& self) {
  std::printf(
      "Usage: %s [-d DIR] [-o] [-n] [-j] [PATTERN...] [-x PATTERN...]\n"
      "       %s -l [PATTERN...]    list the members\n"
      "       %s -t [PATTERN...]    test the members without writing anything\n"
      "\n"
      "A self-extracting archive: run without options it extracts its members into the current directory,\n"
      "recreating their stored folders below it (a drive, a leading '/' and '..' are left out of every name;\n"
      "nothing is written through a symbolic link). It asks before replacing an existing file; without a\n"
      "terminal to ask, it keeps the file and says so.\n"
      "\n"
      "  -d DIR   extract into DIR (created when missing)\n"
      "  -o       replace existing files without asking\n"
      "  -n       replace an existing file only by a newer member\n"
      "  -j       extract every member under its bare name, without its folders\n"
      "  -x       leave out the members that match any PATTERN after it\n"
      "  -q       show only errors and the last line\n"
      "  --help   show this text\n"
      "\n"
      "Exit status: 0 success; 1 a member failed, was skipped or nothing was selected; 2 bad arguments or an\n"
      "archive that cannot be used.\n",
      self.c_str(), self.c_str(), self.c_str());
}

// Whether the file holds bytes after its ELF image: the end of its last segment, section or section header
// table. A file that cannot be read as an ELF image is taken to hold them (the engine then judges).
bool HasAppendedData(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;
  Elf64_Ehdr header;
  uint64_t imageEnd = 0;
  bool read = std::fread(&header, sizeof header, 1, f) == 1 && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
              header.e_ident[EI_CLASS] == ELFCLASS64;
  if (read) {
    imageEnd = header.e_shoff + static_cast<uint64_t>(header.e_shnum) * header.e_shentsize;
    for (unsigned i = 0; read && i < header.e_phnum; ++i) {
      Elf64_Phdr segment;
      read = std::fseek(f, static_cast<long>(header.e_phoff + i * header.e_phentsize), SEEK_SET) == 0 &&
             std::fread(&segment, sizeof segment, 1, f) == 1;
      if (read) imageEnd = std::max<uint64_t>(imageEnd, segment.p_offset + segment.p_filesz);
    }
    for (unsigned i = 0; read && i < header.e_shnum; ++i) {
      Elf64_Shdr section;
      read = std::fseek(f, static_cast<long>(header.e_shoff + i * header.e_shentsize), SEEK_SET) == 0 &&
             std::fread(&section, sizeof section, 1, f) == 1;
      if (read && section.sh_type != SHT_NOBITS) {
        imageEnd = std::max<uint64_t>(imageEnd, section.sh_offset + section.sh_size);
      }
    }
  }
  const bool sized = std::fseek(f, 0, SEEK_END) == 0;
  const long size = sized ? std::ftell(f) : -1;
  std::fclose(f);
  return !read || size < 0 || static_cast<uint64_t>(size) > imageEnd;
}

const Command* FindCommand(const char* name) {
  for (const Command& c : csk::cli::ReadCommands()) {
    if (!std::strcmp(c.name, name)) return &c;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  csk::cli::CatchStopSignals();
  const std::string shown = std::filesystem::path(argc > 0 ? argv[0] : "stub").filename().string();
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    std::fprintf(stderr, "%s: cannot find its own file: %s.\n", shown.c_str(), ec.message().c_str());
    return csk::cli::kExitFatal;
  }

  // -l and -t choose the listing or the test; anything else is csk x's.
  const char* commandName = "x";
  std::vector<std::string> rest;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") optionsEnded = true;
    if (!optionsEnded && (a == "--help" || a == "-h")) {
      PrintHelp(shown);
      return csk::cli::kExitOk;
    }
    if (!optionsEnded && (a == "-l" || a == "--list" || a == "-t" || a == "--test")) {
      const char* chosen = a[1] == 'l' || a == "--list" ? "l" : "t";
      if (std::strcmp(commandName, "x") != 0 && std::strcmp(commandName, chosen) != 0) {
        std::fprintf(stderr, "%s: -l and -t cannot go together. See %s --help.\n", shown.c_str(), shown.c_str());
        return csk::cli::kExitFatal;
      }
      commandName = chosen;
      continue;
    }
    if (!optionsEnded && (a == "-q" || a == "--quiet")) {
      csk::cli::quietRun = true;
      continue;
    }
    rest.push_back(a);
  }
  const Command* command = FindCommand(commandName);
  if (!command) return csk::cli::kExitFatal;
  csk::cli::ParsedArgs args = csk::cli::ParseArgs(rest, command->options);
  if (!args.error.empty()) {
    std::fprintf(stderr, "%s: %s See %s --help.\n", shown.c_str(), args.error.c_str(), shown.c_str());
    return csk::cli::kExitFatal;
  }

  // The stub alone has nothing after its own image (whose records may well hold a signature's bytes).
  if (!HasAppendedData(self)) {
    std::fprintf(stderr, "%s: no archive is appended to this program (make one with csk sfx ARCHIVE).\n",
                 shown.c_str());
    return csk::cli::kExitFatal;
  }
  args.positional.insert(args.positional.begin(), self);
  const int status = command->run(args);
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return written || status != csk::cli::kExitOk ? status : csk::cli::kExitFatal;
}
