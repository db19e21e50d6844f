// csk: the command-line tool over the ZIP engine, for scripts and for checking the engine from outside.
// The first argument names the command; each command group contributes its table (command.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/read_commands.h"
#include "cli/stop_signals.h"

namespace {

using csk::cli::Command;

std::vector<const Command*> AllCommands() {
  std::vector<const Command*> all;
  for (const Command& c : csk::cli::ReadCommands()) all.push_back(&c);
  for (const Command& c : csk::cli::WriteCommands()) all.push_back(&c);
  for (const Command& c : csk::cli::SfxCommands()) all.push_back(&c);
  for (const Command& c : csk::cli::RepairCommands()) all.push_back(&c);
  return all;
}

void PrintHelp() {
  std::printf(
      "Usage: csk COMMAND ARCHIVE [OPTIONS] [PATTERN...]\n"
      "\n"
      "A ZIP archive tool. ARCHIVE and DIR are host paths. A PATTERN selects members by their whole stored\n"
      "name: '*' matches any run of characters (also across '/'), '?' one character, [abc] or [a-z] one of a\n"
      "set ([!a-z] one outside it); letter case is ignored; quote patterns so that the shell leaves them.\n"
      "No PATTERN selects every member, and -x PATTERN... leaves members out. Options may stand anywhere\n"
      "among the arguments; \"--\" ends them. An ARCHIVE without an extension that does not exist is looked\n"
      "for as ARCHIVE.zip; \"-\" as the ARCHIVE of l, t, x and p reads the archive from standard input.\n"
      "\n"
      "  -q, --quiet    show only errors and each command's last line\n"
      "  -v, --version  show the version\n"
      "  -j N, --threads N\n"
      "                 work with N threads (default: the cores csk may use): a, f, u and m compress, t and x\n"
      "                 test and extract on them. -j 1 does one member after another. What t and x report, and\n"
      "                 the order, are the same for every N, and so are the archives written, byte for byte,\n"
      "                 at levels 4 to 9; at levels 1 to 3 a member of 4 MiB or more is deflated in 1 MiB\n"
      "                 pieces when N > 1, so its bytes differ (its size stays within 0.5 %%). A -j without a\n"
      "                 number is x's and a's junk-paths switch\n"
      "\n"
      "Commands:\n");
  for (const Command* c : AllCommands()) {
    std::printf("  csk %s\n      %s\n", c->synopsis, c->summary);
    for (const auto& o : c->options) {
      if (!*o.help) continue;  // a sibling option's line describes it
      std::printf("      -%c, --%s%s  %s\n", o.shortName, o.longName, o.takesValue ? " VALUE" : "", o.help);
    }
  }
  std::printf(
      "\n"
      "Examples:\n"
      "  csk a docs.zip notes.txt src/          add a file and a folder (to docs.zip, made when missing)\n"
      "  csk a -y docs.zip /etc/ssl             store etc/ssl/... with its folders, modes and links as links\n"
      "  csk a --dos-names OLD.ZIP *.txt        store 8.3 names, as the desktop program does\n"
      "  csk f docs.zip notes.txt               replace notes.txt in docs.zip only if it is newer\n"
      "  csk u docs.zip notes.txt todo.txt      add new files and replace older members\n"
      "  csk m old.zip *.log                    move files into old.zip (the files are deleted after)\n"
      "  csk l docs.zip '*.txt'                 list the .txt members, in any folder\n"
      "  csk t docs.zip                         test every member\n"
      "  csk x docs.zip -d out -x '*.bak'       extract all but the .bak members into out\n"
      "  csk p docs.zip notes.txt | less        write a member to standard output\n"
      "  csk d docs.zip 'tmp/*'                 delete the members below tmp/\n"
      "  csk c docs.zip notes.txt 'Draft'       give a member a comment\n"
      "  echo 'Release 2' | csk z docs.zip      give the archive a comment\n"
      "  curl -s URL | csk l -                  list an archive read from standard input\n"
      "  csk sfx docs.zip                       make docs.EXE, a program that extracts docs.zip's members\n"
      "\n"
      "csk cannot read or write encrypted members, and cannot decode members packed with bzip2 or LZMA (l\n"
      "lists them; t and x report them as failed).\n"
      "\n"
      "Exit status: 0 success; 1 a member failed (or nothing was selected, or the run was stopped); 2 bad\n"
      "arguments, an archive that cannot be used, or output that could not be written. A progress bar is shown\n"
      "on stderr when it is a terminal. Ctrl-C (and SIGTERM, SIGHUP, SIGQUIT, or output to a closed pipe) stops\n"
      "after the current block: a rewrite is rolled back, a partial output file removed.\n"
      "An archive being rewritten is held by that program alone, and one being read cannot be changed: csk\n"
      "then says so and changes nothing. If NAME.!!! lies beside an archive NAME.ZIP and no rewrite is at\n"
      "work, an earlier rewrite was interrupted: rename it back to NAME.ZIP to recover the old archive.\n");
}

// The command's exit status, and 2 when its output could not all be written (a closed pipe, a full disk).
int Finish(int status) {
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return written || status != csk::cli::kExitOk ? status : csk::cli::kExitFatal;
}

// True for the commands that only read an archive, and so may read it from standard input.
bool ReadsOnly(const std::string& name) { return name == "l" || name == "t" || name == "x" || name == "p"; }

// Copies standard input into a new temporary file, since the archive's directory is read from its end and
// its members by seeking. Its path, or empty with a sentence on stderr.
std::string StandardInputToFile() {
  std::string path = (std::filesystem::temp_directory_path() / "csk-stdin-XXXXXX.zip").string();
  int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    std::fprintf(stderr, "csk: standard input cannot be copied to a temporary file: %s.\n", std::strerror(errno));
    return "";
  }
  char buffer[65536];
  while (true) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "csk: standard input cannot be read: %s.\n", std::strerror(errno));
      close(fd);
      unlink(path.c_str());
      return "";
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(fd, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        std::fprintf(stderr, "csk: standard input cannot be copied to %s: %s.\n", path.c_str(), std::strerror(errno));
        close(fd);
        unlink(path.c_str());
        return "";
      }
      done += w;
    }
  }
  close(fd);
  return path;
}

// The archive argument as a command uses it: a directory is refused; a name without an extension that does
// not exist stands for NAME.zip when that exists, as a stores a new archive; "-" is standard input, copied
// into the temporary file named in stdinCopy. False after a sentence on stderr.
bool ResolveArchive(const std::string& command, std::string& archive, std::string& stdinCopy) {
  std::error_code ec;
  if (archive == "-") {
    if (!ReadsOnly(command)) {
      std::fprintf(stderr, "csk %s: an archive on standard input can be listed, tested and extracted only.\n",
                   command.c_str());
      return false;
    }
    stdinCopy = StandardInputToFile();
    archive = stdinCopy;
    return !stdinCopy.empty();
  }
  if (std::filesystem::is_directory(archive, ec)) {
    std::fprintf(stderr, "csk %s: %s is a directory, not an archive.\n", command.c_str(), archive.c_str());
    return false;
  }
  if (!std::filesystem::exists(archive, ec) && std::filesystem::path(archive).extension().empty() &&
      std::filesystem::is_regular_file(archive + ".zip", ec)) {
    archive += ".zip";
  }
  return true;
}

// -j N, -jN, --threads N and --threads=N at argv[i] (N from 1 to 1024): the number of threads, for every
// command. Returns the arguments it took (0 when argv[i] is none of these: a bare -j is the junk-paths
// switch of x and of the write commands), or -1 after a
// sentence on stderr for a --threads without a count.
int TakeThreads(int argc, char** argv, int i) {
  auto count = [](const std::string& text, unsigned& n) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    n = static_cast<unsigned>(std::stoul(text));
    return n >= 1 && n <= 1024;
  };
  const std::string a = argv[i];
  const std::string next = i + 1 < argc ? argv[i + 1] : "";
  unsigned n = 0;
  int taken = 0;
  if ((a == "-j" || a == "--threads") && count(next, n)) {
    taken = 2;
  } else if (a.rfind("--threads=", 0) == 0 && count(a.substr(10), n)) {
    taken = 1;
  } else if (a.size() > 2 && a.rfind("-j", 0) == 0 && count(a.substr(2), n)) {
    taken = 1;
  } else if (a == "--threads" || a.rfind("--threads=", 0) == 0) {
    std::fprintf(stderr, "csk: --threads takes a count from 1 to 1024. See csk --help.\n");
    return -1;
  }
  if (taken > 0) csk::cli::workerCount = n;
  return taken;
}

}  // namespace

int main(int argc, char** argv) {
  csk::cli::CatchStopSignals();
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    PrintHelp();
    return argc < 2 ? csk::cli::kExitFatal : csk::cli::kExitOk;
  }
  if (!std::strcmp(argv[1], "-v") || !std::strcmp(argv[1], "--version")) {
    std::printf("csk %s\n", csk::cli::kCskVersion);
    return Finish(csk::cli::kExitOk);
  }
  std::string name = argv[1];
  for (const Command* c : AllCommands()) {
    if (name != c->name) continue;
    std::vector<std::string> rest;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
      std::string a = argv[i];
      if (a == "--") optionsEnded = true;
      if (!optionsEnded && (a == "--help" || a == "-h")) {
        PrintHelp();
        return csk::cli::kExitOk;
      }
      if (!optionsEnded && (a == "-v" || a == "--version")) {
        std::printf("csk %s\n", csk::cli::kCskVersion);
        return Finish(csk::cli::kExitOk);
      }
      if (!optionsEnded && (a == "-q" || a == "--quiet")) {
        csk::cli::quietRun = true;
        continue;
      }
      if (!optionsEnded) {
        int taken = TakeThreads(argc, argv, i);
        if (taken < 0) return csk::cli::kExitFatal;
        if (taken > 0) {
          i += taken - 1;
          continue;
        }
      }
      rest.push_back(a);
    }
    csk::cli::ParsedArgs args = csk::cli::ParseArgs(rest, c->options);
    if (!args.error.empty()) {
      std::fprintf(stderr, "csk %s: %s See csk --help.\n", c->name, args.error.c_str());
      return csk::cli::kExitFatal;
    }
    std::string stdinCopy;
    if (!args.positional.empty() && !ResolveArchive(name, args.positional[0], stdinCopy)) {
      return csk::cli::kExitFatal;
    }
    int status = Finish(c->run(args));
    if (!stdinCopy.empty()) unlink(stdinCopy.c_str());
    return status;
  }
  std::fprintf(stderr, "csk: unknown command \"%s\". See csk --help.\n", name.c_str());
  return csk::cli::kExitFatal;
}
