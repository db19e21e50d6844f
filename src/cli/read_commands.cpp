// csk's reading commands over the engine: l lists an archive's members, t tests them, x extracts them
// into a destination directory with their stored folders (or under their bare names with -j), p writes them
// to standard output.
#include "cli/read_commands.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/member_glob.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/session.h"
#include "cli/stop_signals.h"
#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/extract.h"
#include "engine/member_names.h"
#include "platform/files/dos_files.h"
#include "util/format.h"

namespace csk::cli {

namespace {

// l and t read a directory of more members than this a part at a time (Engine::ReadDirectoryInParts), so
// that what they hold does not grow with the archive.
constexpr uint32_t kDirectoryPart = 65536;

volatile std::sig_atomic_t interrupted = 0;

// A stop signal (cli/stop_signals.h) stops at the next progress step, so that the engine removes a partial
// output file, and ends a wait for an answer at once.
void CatchInterrupt() { StopOnSignals(&interrupted); }

std::string MethodName(uint16_t method) {
  switch (method) {
    case 0: return "Stored";
    case 1: return "Shrunk";
    case 2: case 3: case 4: case 5: return "Reduce" + std::to_string(method - 1);
    case 6: return "Implode";
    case 7: return "Token";
    case 8: return "Deflate";
    case 9: return "Defl64";
    case 12: return "BZip2";
    case 14: return "LZMA";
    default: return "M" + std::to_string(method);
  }
}

std::string StampText(const CentralFields& c) {
  char text[32];
  unsigned date = c.Date(), time = c.Time();
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                time >> 11, (time >> 5) & 63);
  return text;
}

// The share saved, in whole percent toward zero (23 bytes of 3000 saved 99 %, not 100), and -99 % at the
// least, as a member that grew more than that has sizes that say nothing more (a stored header around a
// tiny file, or sizes that lie).
std::string Ratio(uint64_t compressed, uint64_t uncompressed) {
  if (uncompressed == 0) return "  0%";
  // Sizes below 2^57 cannot overflow the products.
  const int64_t saved =
      compressed <= uncompressed
          ? static_cast<int64_t>((uncompressed - compressed) * 100 / uncompressed)
          : -static_cast<int64_t>(std::min<uint64_t>((compressed - uncompressed) * 100 / uncompressed, 99));
  char text[24];
  std::snprintf(text, sizeof text, "%3lld%%", static_cast<long long>(saved));
  return text;
}

// Keeps in list the members that the filter selects, in directory order, and moves the others to rest
// (released with it).
void SelectMembers(ScopedEntryList& list, ScopedEntryList& rest, MemberFilter& filter) {
  ZipEntry* entry = list.head;
  list.head = list.tail = nullptr;
  list.count = 0;
  while (entry) {
    ZipEntry* next = entry->next;
    entry->next = nullptr;
    bool cut = entry->central.NameLength() > entry->Name().size();
    EntryList& to = filter.Selects(entry->Name(), cut) ? static_cast<EntryList&>(list) : rest;
    if (to.tail) {
      to.tail->next = entry;
    } else {
      to.head = entry;
    }
    to.tail = entry;
    ++to.count;
    entry = next;
  }
}

// The member arguments after the archive, and the exclusions of -x.
MemberFilter FilterOf(const ParsedArgs& args) {
  return MemberFilter({args.positional.begin() + 1, args.positional.end()}, args.List('x'));
}

// Says which member arguments matched no member. Their number.
unsigned ReportUnmatched(const MemberFilter& filter, const std::string& archiveArg) {
  std::vector<std::string> unmatched = filter.Unmatched();
  if (unmatched.empty()) return 0;
  std::fflush(stdout);
  for (const std::string& pattern : unmatched) {
    std::fprintf(stderr, "csk: %s has no member matching %s\n", archiveArg.c_str(), Printable(pattern).c_str());
  }
  return static_cast<unsigned>(unmatched.size());
}

// Finds the entry whose central fields a call-back was given: the engine passes each entry's own fields and
// goes through the list in order, so a cursor that moves forward finds it at once.
class EntryCursor {
 public:
  explicit EntryCursor(const EntryList& list) : list_(list), at_(list.head) {}
  // The list holds the next part of the directory.
  void Restart() { at_ = list_.head; }
  std::string NameOf(const CentralFields& fields, const std::string& fallback) {
    const ZipEntry* entry = Find(fields);
    return Printable(entry ? MemberNameUtf8(*entry) : fallback);
  }
  // The entry whose fields these are, or none.
  const ZipEntry* Find(const CentralFields& fields) {
    for (int pass = 0; pass < 2; ++pass) {
      for (; at_; at_ = at_->next) {
        if (&at_->central == &fields) return at_;
      }
      at_ = list_.head;
    }
    return nullptr;
  }

 private:
  const EntryList& list_;
  const ZipEntry* at_;
};

int NeedArchive(const ParsedArgs& args, const char* command) {
  if (args.positional.empty()) {
    std::fprintf(stderr, "csk %s: name the archive (see csk --help).\n", command);
    return kExitFatal;
  }
  return kExitOk;
}

// Whether the archive holds no members: its central directory holds none (what the end record counts is
// not asked; l, t and x follow this one rule).
bool EmptyArchive(uint16_t readResult) { return readResult == kErrNothingSelected; }

// Whether the directory read just now gave its members; prints why not.
bool DirectoryRead(Engine& engine, const std::string& archiveArg) {
  if (EmptyArchive(engine.LastEngineError())) {
    std::fprintf(stderr, "csk: %s is empty: it has no members.\n", archiveArg.c_str());
    return false;
  }
  if (engine.LastEngineError() != 0) {
    std::fprintf(stderr, "csk: cannot read the directory of %s: %s\n", archiveArg.c_str(),
                 ResultMessage(engine.LastEngineError()).c_str());
    return false;
  }
  return true;
}

// Reads the whole directory of the open archive. Prints why on failure.
bool ReadMembers(Engine& engine, const std::string& archiveArg, ScopedEntryList& list) {
  engine.ReadDirectory(list, SpecList{});
  return DirectoryRead(engine, archiveArg);
}

// Opens the archive named first among args and reads the members that the filter selects, without their
// comments, as testing and extracting need them. Returns 0, or the exit code after a message.
// unmatched: the number of member arguments that matched no member (each named on stderr).
int OpenForRun(Engine& engine, const ParsedArgs& args, MemberFilter& filter, ScopedEntryList& list,
               ScopedEntryList& rest, unsigned& unmatched) {
  const std::string& archiveArg = args.positional[0];
  if (!OpenArchiveArg(engine, archiveArg)) return kExitFatal;
  engine.ClearOptions(kOptKeepComments);
  // An archive without members leaves nothing undone; one whose directory cannot be read cannot be used.
  if (!ReadMembers(engine, archiveArg, list)) {
    return engine.LastEngineError() == kErrNothingSelected ? kExitMemberFailed : kExitFatal;
  }
  SelectMembers(list, rest, filter);
  unmatched = ReportUnmatched(filter, archiveArg);
  if (list.count == 0) {
    std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrNothingSelected).c_str());
    return kExitMemberFailed;
  }
  return 0;
}

int RunList(const ParsedArgs& args) {
  if (int rc = NeedArchive(args, "l")) return rc;
  const std::string& archiveArg = args.positional[0];
  Engine engine;
  if (!OpenArchiveArg(engine, archiveArg)) return kExitFatal;
  engine.SetOptions(kOptKeepComments | kOptKeepExtras);
  ScopedEntryList list(engine), rest(engine);
  int rc = kExitOk;
  std::printf("Archive: %s\n", archiveArg.c_str());
  MemberFilter filter = FilterOf(args);
  // The directory's result is reported before its members are (it is known before the first part); a
  // failure while the parts are read comes after the members read until then.
  uint16_t reported = 0;
  bool emptyArchive = false;
  auto report = [&] {
    uint16_t error = engine.LastEngineError();
    if (error == reported) return;
    reported = error;
    emptyArchive = EmptyArchive(error);
    if (emptyArchive) return;
    std::fflush(stdout);
    std::fprintf(stderr, "csk: cannot read the directory of %s: %s\n", archiveArg.c_str(),
                 ResultMessage(error).c_str());
    rc = kExitFatal;
  };
  uint64_t totalSize = 0, totalPacked = 0;
  uint32_t listed = 0;
  unsigned directories = 0;  // directory entries, counted apart from files as t and x do
  // Also for an empty archive, which still has its comment to show. Each part keeps the members the
  // patterns select; the others are released with the part.
  engine.ReadDirectoryInParts(list, SpecList{}, kDirectoryPart, [&] {
    report();
    SelectMembers(list, rest, filter);
    rest.Free();
    if (list.count == 0) return true;
    if (listed == 0) {
      std::printf("  Length     Size  Ratio  Date       Time   Method   CRC-32    Name\n");
      std::printf("--------  --------  ----  ---------- -----  -------  --------  ----\n");
    }
    listed += list.count;
    for (const ZipEntry* e = list.head; e; e = e->next) {
      if (IsDirectoryEntry(e->Name())) ++directories;
      const CentralFields& c = e->central;
      std::printf("%8llu  %8llu  %s  %s  %-7s  %08x  %s%s\n", static_cast<unsigned long long>(c.UncompressedSize()),
                  static_cast<unsigned long long>(c.CompressedSize()),
                  Ratio(c.CompressedSize(), c.UncompressedSize()).c_str(), StampText(c).c_str(),
                  MethodName(c.Method()).c_str(), c.Crc(), Printable(MemberNameUtf8(*e)).c_str(),
                  (c.Flags() & kFlagEncrypted) ? "  (encrypted)" : "");
      if (e->comment && c.CommentLength() != 0) {
        std::string_view comment(reinterpret_cast<const char*>(e->comment), c.CommentLength());
        std::printf("          comment: %s\n", Printable(comment, true).c_str());
      }
      totalSize += c.UncompressedSize();
      totalPacked += c.CompressedSize();
    }
    return true;
  });
  report();
  const unsigned unmatched = emptyArchive || rc != kExitOk ? 0 : ReportUnmatched(filter, archiveArg);
  if (!emptyArchive && rc == kExitOk && listed == 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrNothingSelected).c_str());
    rc = kExitMemberFailed;
  }
  if (listed != 0) {
    std::printf("--------  --------  ----                                        ----\n");
    unsigned files = listed - directories;
    std::string dirText = directories == 0 ? ""
                                           : ", " + std::to_string(directories) +
                                                 (directories == 1 ? " directory" : " directories");
    std::printf("%8llu  %8llu  %s                                        %u %s%s\n",
                static_cast<unsigned long long>(totalSize), static_cast<unsigned long long>(totalPacked),
                Ratio(totalPacked, totalSize).c_str(), files, files == 1 ? "file" : "files", dirText.c_str());
  } else if (emptyArchive) {
    std::printf("The archive is empty.\n");
  }
  if (!engine.ArchiveComment().empty()) {
    std::printf("Archive comment:\n%s\n", Printable(engine.ArchiveComment(), true).c_str());
  }
  engine.CloseArchive();
  if (unmatched && rc == kExitOk) {
    std::fflush(stdout);
    std::fprintf(stderr, "csk: %u of the patterns matched no member.\n", unmatched);
    rc = kExitMemberFailed;
  }
  return rc;
}

// Shared frame of t and x: open, select, run ExtractSelected with the given call-backs.
struct RunState {
  explicit RunState(const EntryList& list) : names(list) {}
  EntryCursor names;
  OverallProgress progress;
  unsigned members = 0;
  unsigned failed = 0;
  uint64_t bytes = 0;
};

// The files (directory entries aside) and bytes of the selected members, added to the run's progress.
void AddToProgress(const EntryList& list, OverallProgress& progress) {
  uint64_t files = 0, bytes = 0;
  for (const ZipEntry* e = list.head; e; e = e->next) {
    if (!e->selected || IsDirectoryEntry(e->Name())) continue;
    ++files;
    bytes += e->central.UncompressedSize();
  }
  progress.AddToTotal(files, bytes);
}

int RunTest(const ParsedArgs& args) {
  if (int rc = NeedArchive(args, "t")) return rc;
  const std::string& archiveArg = args.positional[0];
  Engine engine;
  MemberFilter filter = FilterOf(args);
  if (!OpenArchiveArg(engine, archiveArg)) return kExitFatal;
  engine.ClearOptions(kOptKeepComments);
  ScopedEntryList list(engine), rest(engine);
  unsigned selected = 0;
  RunState run(list);
  engine.SetTestOnly(true);
  engine.SetDestination("");
  engine.SetWorkers(Workers());
  engine.SetExtractQuery({});
  engine.SetBeforeMember({});
  engine.SetProgress([&](uint64_t done, uint64_t) {
    run.progress.Member(done);
    return interrupted == 0;
  });
  engine.SetAfterExtract([&](const CentralFields& c, const std::string& path, uint16_t error) {
    if (!quietRun || error != 0) run.progress.Erase();
    run.progress.MemberDone(c.UncompressedSize());
    ++run.members;
    // Lines go out through stdout's buffer (a line at a time on a terminal), not one write per member.
    if (error == 0) {
      if (!quietRun) std::printf("%s tested ok\n", run.names.NameOf(c, path).c_str());
    } else {
      ++run.failed;
      std::printf("%s FAILED test!  %s\n", run.names.NameOf(c, path).c_str(), ResultMessage(error).c_str());
    }
    return error != kErrUserStop;
  });
  // Each part of the directory is tested as it comes; a directory at fault is reported before any member is
  // tested, and a run that ends (a stop, no memory) ends the reading too.
  uint16_t error = 0;
  bool catching = false;
  engine.ReadDirectoryInParts(list, SpecList{}, kDirectoryPart, [&] {
    if (engine.LastEngineError() != 0) return false;
    if (!catching) {
      CatchInterrupt();
      catching = true;
    }
    SelectMembers(list, rest, filter);
    rest.Free();
    if (list.count == 0) return true;
    selected += list.count;
    AddToProgress(list, run.progress);
    run.names.Restart();
    engine.ExtractSelected(list);
    error = engine.LastEngineError();
    return error == 0;
  });
  run.progress.Finish();
  const bool read = DirectoryRead(engine, archiveArg);
  const uint16_t readResult = engine.LastEngineError();
  engine.CloseArchive();
  // An archive without members leaves nothing undone; one whose directory cannot be read cannot be used.
  if (!read) return EmptyArchive(readResult) ? kExitMemberFailed : kExitFatal;
  const unsigned unmatched = ReportUnmatched(filter, archiveArg);
  if (selected == 0 && error == 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrNothingSelected).c_str());
    return kExitMemberFailed;
  }
  if (error == kErrUserStop) {
    std::fflush(stdout);
    std::fprintf(stderr, "csk: %s\n", ResultMessage(error).c_str());
    return kExitMemberFailed;
  }
  std::printf("Tested %u files.  Found %u bad files.%s\n", run.members, run.failed,
              unmatched ? ("  " + std::to_string(unmatched) + " patterns matched no member.").c_str() : "");
  return run.failed || unmatched ? kExitMemberFailed : kExitOk;
}

// Answer of the overwrite question, kept across members once "all" or "none" was chosen.
// kNoInput: no one answers (the input has ended), and each existing file is kept with a word about -o.
enum class Overwrite { kAsk, kAll, kNone, kNoInput };

// A byte read ahead from standard input to see whether anyone can answer; -1 when none is held.
int heldInput = -1;

// True when standard input has ended, found without waiting: a file or /dev/null at its end, or a closed
// pipe. Input that has not come yet (a terminal, an open pipe) may still bring an answer.
bool InputHasEnded() {
  if (heldInput >= 0) return false;
  pollfd p = {0, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
  char c = 0;
  ssize_t n = read(0, &c, 1);
  if (n == 1) heldInput = static_cast<unsigned char>(c);
  return n == 0;
}

// One line from standard input, read a byte at a time so that nothing beyond it is taken from the next
// question's answer; false at the end of the input or when a stop signal came.
bool ReadAnswer(std::string& answer) {
  answer.clear();
  if (heldInput >= 0) {
    char c = static_cast<char>(heldInput);
    heldInput = -1;
    if (c == '\n') return true;
    answer.push_back(c);
  }
  while (WaitForInput(0)) {
    char c = 0;
    ssize_t n = read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !answer.empty();
    if (c == '\n') return true;
    answer.push_back(c);
  }
  return false;
}

// False, and the existing file kept, when a stop signal came (it also ends the wait for the answer).
bool AskOverwrite(const std::string& hostPath, Overwrite& mode) {
  if (interrupted) return false;
  if (mode == Overwrite::kAll) return true;
  if (mode == Overwrite::kNone) return false;
  std::fflush(stdout);  // what was reported so far comes before the question
  if (mode == Overwrite::kAsk && InputHasEnded()) mode = Overwrite::kNoInput;
  if (mode == Overwrite::kNoInput) {
    std::fprintf(stderr, "csk: %s exists; use -o to overwrite.\n", hostPath.c_str());
    return false;
  }
  while (true) {
    std::fprintf(stderr, "%s exists. Overwrite? [y]es, [n]o, [A]ll, [N]one: ", hostPath.c_str());
    std::fflush(stderr);
    std::string answer;
    bool answered = ReadAnswer(answer);
    if (interrupted) {
      std::fprintf(stderr, "\n");
      return false;
    }
    if (!answered) {
      std::fprintf(stderr, "\ncsk: %s exists; use -o to overwrite.\n", hostPath.c_str());
      mode = Overwrite::kNoInput;  // no one to ask: keep every existing file, saying so for each
      return false;
    }
    if (answer == "y" || answer == "Y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") return false;
    if (answer == "A" || answer == "all") {
      mode = Overwrite::kAll;
      return true;
    }
    if (answer == "N" || answer == "none") {
      mode = Overwrite::kNone;
      return false;
    }
  }
}

const char* MethodVerb(uint8_t method) {
  switch (method) {
    case 0: return "Extracting ";
    case 1: return "UnShrinking ";
    case 2: case 3: case 4: case 5: return "Expanding: ";
    case 6: return "Exploding ";
    case 8: return "Inflating ";
    default: return "Extracting ";
  }
}

// Says, before the run, which members' names lose a drive, a leading '/' or a ".." on the way to the disk
// (SafeMemberPath); the engine writes them below the destination without it.
void ReportDroppedNames(const EntryList& list) {
  for (const ZipEntry* e = list.head; e; e = e->next) {
    bool dropped = false;
    std::string name = MemberNameUtf8(*e);
    SafeMemberPath(name, dropped);
    if (!dropped) continue;
    std::fflush(stdout);
    std::fprintf(stderr, "csk: %s: a drive, a leading '/' or '..' in the name is left out.\n", Printable(name).c_str());
  }
}

int RunExtract(const ParsedArgs& args) {
  if (int rc = NeedArchive(args, "x")) return rc;
  bool overwrite = args.Has('o');
  bool newerOnly = args.Has('n');
  bool junkFolders = args.Has('j');

  std::string hostDest = args.Has('d') ? args.options.at('d') : std::filesystem::current_path().string();
  std::error_code ec;
  if (!std::filesystem::is_directory(hostDest, ec)) {
    std::filesystem::create_directories(hostDest, ec);
    if (ec) {
      std::fprintf(stderr, "csk x: the destination directory %s cannot be created: %s.\n", hostDest.c_str(),
                   ec.message().c_str());
      return kExitFatal;
    }
  }

  Engine engine;
  MemberFilter filter = FilterOf(args);
  ScopedEntryList list(engine), rest(engine);
  unsigned unmatched = 0;
  if (int rc = OpenForRun(engine, args, filter, list, rest, unmatched)) return rc;
  // Members go to their host paths below the destination, opened once: no DOS path, no length limit.
  engine.SetHostPaths(true);
  engine.SetJunkFolders(junkFolders);
  engine.SetDestination(hostDest);
  if (uint16_t result = engine.LastEngineError()) {
    std::fprintf(stderr, "csk x: the destination directory %s cannot be opened: %s\n", hostDest.c_str(),
                 ResultMessage(result).c_str());
    return kExitFatal;
  }
  if (!junkFolders) ReportDroppedNames(list);
  RunState run(list);
  AddToProgress(list, run.progress);
  Overwrite mode = overwrite ? Overwrite::kAll : Overwrite::kAsk;
  unsigned skipped = 0;
  unsigned linksAsFiles = 0;
  CatchInterrupt();
  engine.SetTestOnly(false);
  engine.SetWorkers(Workers());
  engine.SetExtractQuery([&](const CentralFields& c, const std::string& outPath) {
    if (interrupted) return false;  // the run ends; nothing more is written
    if (overwrite && !newerOnly) return true;  // -o: whether the file exists decides nothing
    HostEntry existing;
    if (!engine.MemberOutputInfo(existing)) return true;  // no such file yet
    // A member that is not written is done as far as the progress line goes.
    run.progress.Erase();
    run.progress.MemberDone(c.UncompressedSize());
    std::string name = run.names.NameOf(c, outPath);
    if (newerOnly) {
      DosDateTime stamp = existing.stamp;
      // Date in the high, time in the low half: one comparison orders date first, then time.
      if (c.Stamp() <= stamp) {  // as asked: not a skip that makes the run incomplete
        std::printf("%s skipped: the existing file is not older.\n", name.c_str());
        return false;
      }
    }
    if (AskOverwrite(Printable(outPath), mode)) return true;
    ++skipped;
    if (mode != Overwrite::kNoInput) std::printf("%s skipped: the existing file is kept.\n", name.c_str());
    return false;
  });
  engine.SetBeforeMember([&](uint8_t method, const std::string& outPath) {
    if (quietRun) return;
    run.progress.Erase();
    std::printf("%s%s\n", MethodVerb(method), Printable(outPath).c_str());
  });
  // Where a folder of a member's path was wanted, as the user named the destination.
  auto refusedAt = [&] {
    std::string at = hostDest;
    if (at.empty() || at.back() != '/') at.push_back('/');
    return Printable(at + engine.MemberRefusedAt());
  };
  engine.SetProgress([&](uint64_t done, uint64_t) {
    run.progress.Member(done);
    return interrupted == 0;
  });
  engine.SetAfterExtract([&](const CentralFields& c, const std::string& outPath, uint16_t error) {
    // A directory entry is its folder; it is not counted among the files.
    const ZipEntry* entry = run.names.Find(c);
    bool directory = entry ? IsDirectoryEntry(entry->Name()) : IsDirectoryEntry(outPath);
    if (directory && error == 0) {
      if (!quietRun) {
        run.progress.Erase();
        std::printf("Creating %s/\n", Printable(outPath).c_str());
      }
      return true;
    }
    run.progress.MemberDone(c.UncompressedSize());
    ++run.members;
    const MemberNote note = error == 0 ? engine.LastMemberNote() : MemberNote::kNone;
    if (error == 0) run.bytes += c.UncompressedSize();
    if (error == 0 && note == MemberNote::kNone) return true;
    const std::string name = Printable(entry ? MemberNameUtf8(*entry) : outPath);
    if (error == 0) {
      ++linksAsFiles;
      run.progress.Erase();
      std::fflush(stdout);
      std::string target = Printable(engine.MemberLinkTarget());
      if (note == MemberNote::kLinkOutside) {
        std::fprintf(stderr, "csk: %s: link to %s points outside the destination; written as a file\n",
                     name.c_str(), target.c_str());
      } else {
        std::fprintf(stderr, "csk: %s: link target longer than a link can hold; written as a file\n",
                     name.c_str());
      }
      return true;
    }
    ++run.failed;
    run.progress.Erase();
    std::fflush(stdout);  // stdout is buffered: its lines so far come before the message on stderr
    if (error == kErrThroughLink) {
      std::fprintf(stderr,
                   "csk: %s: not extracted: the folder %s is a symbolic link; nothing is written through it.\n",
                   name.c_str(), refusedAt().c_str());
    } else if (error == kErrNotAFolder) {
      std::fprintf(stderr, "csk: %s: not extracted: %s exists and is not a folder.\n", name.c_str(),
                   refusedAt().c_str());
    } else {
      std::fprintf(stderr, "csk: %s: %s\n", name.c_str(), ResultMessage(error).c_str());
    }
    if (error == kErrCrcMismatch) {
      std::fprintf(stderr, "csk: %s was written as decoded.\n", Printable(outPath).c_str());
    }
    return error != kErrUserStop;
  });
  engine.ExtractSelected(list);
  uint16_t lastError = engine.LastEngineError();
  run.progress.Finish();
  engine.CloseArchive();
  if (lastError == kErrUserStop || interrupted) {
    lastError = kErrUserStop;
    std::fflush(stdout);
    std::fprintf(stderr, "csk: %s\n", ResultMessage(lastError).c_str());
    return kExitMemberFailed;
  }
  // The last line counts what was not done: members skipped or failed, patterns that matched nothing.
  std::string undone;
  if (skipped) undone += "; " + std::to_string(skipped) + " skipped";
  if (run.failed) undone += "; " + std::to_string(run.failed) + " failed";
  if (linksAsFiles) {
    undone += "; " + std::to_string(linksAsFiles) +
              (linksAsFiles == 1 ? " link written as a file" : " links written as files");
  }
  if (unmatched) undone += "; " + std::to_string(unmatched) + " patterns matched no member";
  std::printf("Extracted %s bytes from %u files%s.\n", FormatCount(static_cast<int64_t>(run.bytes)).c_str(),
              run.members - run.failed, undone.c_str());
  return undone.empty() ? kExitOk : kExitMemberFailed;
}

// p: each selected member decoded into a private temporary directory, one at a time (members of one bare
// name in different folders would meet there), copied to standard output byte for byte and removed.
int RunPrint(const ParsedArgs& args) {
  if (int rc = NeedArchive(args, "p")) return rc;
  std::string work = (std::filesystem::temp_directory_path() / "csk-p-XXXXXX").string();
  if (!mkdtemp(work.data())) {
    std::fprintf(stderr, "csk p: a temporary directory cannot be made: %s.\n", std::strerror(errno));
    return kExitFatal;
  }
  struct RemoveWork {
    std::string path;
    ~RemoveWork() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removeWork{work};
  std::string dosWork, error;
  if (!HostToDos(work, true, dosWork, error)) {
    std::fprintf(stderr, "csk p: %s\n", error.c_str());
    return kExitFatal;
  }
  Engine engine;
  MemberFilter filter = FilterOf(args);
  ScopedEntryList list(engine), rest(engine);
  unsigned unmatched = 0;
  if (int rc = OpenForRun(engine, args, filter, list, rest, unmatched)) return rc;
  RunState run(list);
  CatchInterrupt();
  engine.SetTestOnly(false);
  engine.SetDestination(dosWork);
  engine.SetExtractQuery([&](const CentralFields&, const std::string&) { return interrupted == 0; });
  engine.SetProgress([&](uint32_t, uint32_t) { return interrupted == 0; });
  uint16_t memberError = 0;
  engine.SetAfterExtract([&](const CentralFields&, const std::string&, uint16_t result) {
    memberError = result;
    return result != kErrUserStop;
  });
  for (ZipEntry* e = list.head; e; e = e->next) e->selected = 0;
  uint16_t lastError = 0;
  for (ZipEntry* e = list.head; e && lastError == 0 && !interrupted; e = e->next) {
    if (IsDirectoryEntry(e->Name())) continue;
    e->selected = 1;
    memberError = 0;
    engine.ExtractSelected(list);
    e->selected = 0;
    lastError = engine.LastEngineError();
    std::filesystem::path out = std::filesystem::path(work) / engine.MemberHostName();
    std::string name = Printable(MemberNameUtf8(*e));
    if (memberError == kErrUserStop) break;
    // A member whose CRC-32 disagrees is written as decoded, as x writes it, and reported.
    std::ifstream in(out, std::ios::binary);
    if (in) {
      char buffer[65536];
      while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        if (std::fwrite(buffer, 1, static_cast<size_t>(in.gcount()), stdout) != static_cast<size_t>(in.gcount())) {
          lastError = kErrUserStop;  // a closed pipe or a full disk: nothing more can be written
          break;
        }
      }
    }
    in.close();
    std::error_code ec;
    std::filesystem::remove(out, ec);
    ++run.members;
    if (memberError != 0) {
      ++run.failed;
      std::fflush(stdout);
      std::fprintf(stderr, "csk p: %s: %s\n", name.c_str(), ResultMessage(memberError).c_str());
    }
  }
  engine.CloseArchive();
  if (lastError == kErrUserStop || interrupted) {
    std::fflush(stdout);
    if (interrupted) std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrUserStop).c_str());
    return kExitMemberFailed;
  }
  if (lastError != 0) {
    std::fprintf(stderr, "csk p: %s\n", ResultMessage(lastError).c_str());
    return kExitMemberFailed;
  }
  return run.failed || unmatched ? kExitMemberFailed : kExitOk;
}

}  // namespace

const std::vector<Command>& ReadCommands() {
  static const std::vector<Command> commands = {
      {"l", "l ARCHIVE [PATTERN...] [-x PATTERN...]",
       "List the members (sizes, ratio, date, time, method, CRC-32, name, comment), the totals and the archive "
       "comment.",
       {ExcludeOption()},
       RunList},
      {"t", "t ARCHIVE [PATTERN...] [-x PATTERN...]",
       "Test the members: decode each one and check its CRC-32 without writing anything.",
       {ExcludeOption()},
       RunTest},
      {"x", "x ARCHIVE [-d DIR] [-j] [-o] [-n] [PATTERN...] [-x PATTERN...]",
       "Extract the members into DIR (default: the current directory) with their stored folders, Unix "
       "permissions and symbolic links, at any path length (a drive, a leading '/' and '..' are left out of every "
       "name, nothing is written through a link, and a link whose target leaves DIR becomes a file holding it).",
       {{'d', "dir", true, "extract into DIR (created when missing)"},
        {'j', "junk-paths", false, "extract every member under its bare name, without its folders"},
        {'o', "overwrite", false, "replace existing files without asking"},
        {'n', "newer", false, "replace an existing file only by a newer member"},
        ExcludeOption()},
       RunExtract},
      {"p", "p ARCHIVE [PATTERN...] [-x PATTERN...]",
       "Write the members' contents to standard output, one after another, byte for byte (nothing else goes "
       "there).",
       {ExcludeOption()},
       RunPrint},
  };
  return commands;
}

}  // namespace csk::cli
