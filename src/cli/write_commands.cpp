// csk's writing commands over the engine: a (add), f (freshen), u (update) and m (move) compress files into
// an archive through the zip run the program's zip dialog uses (actions/zip_run.h: csk parses, converts host
// paths and prints); d deletes members; z sets the archive comment; c sets a member's comment. Every rewrite
// goes through the engine's temporary copy, so a failure leaves the archive as it was.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "actions/zip_run.h"
#include "cli/command.h"
#include "cli/member_glob.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/session.h"
#include "cli/stop_signals.h"
#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/member_names.h"
#include "platform/files/host_tree.h"
#include "util/dos_path.h"

namespace csk::cli {

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t interrupted = 0;

// Every stop signal (cli/stop_signals.h) sets interrupted from now on.
void CatchInterrupt() { StopOnSignals(&interrupted); }

// Letters named in a drive map text "C=/;D=/srv".
bool LetterInMap(const std::string& map, char letter) {
  for (size_t start = 0; start < map.size();) {
    size_t end = map.find(';', start);
    if (end == std::string::npos) end = map.size();
    if (end > start + 1 && map[start + 1] == '=' && (map[start] & ~0x20) == letter) return true;
    start = end + 1;
  }
  return false;
}

// Gives the current directory, and the archive's directory when it lies elsewhere, drive letters of their
// own: files named relative to the current directory get short DOS paths (and, with -p, stored names
// relative to it, as "W:\DOCS\A.TXT" is stored as DOCS/A.TXT), and neither path depends on the generated
// short names of directories above, which change as other programs add and remove entries there.
void MapWorkingDirectories(const std::string& hostArchive) {
  const char* current = std::getenv("CSK_DRIVES");
  std::string map = current && *current ? current : "C=/";
  std::vector<std::string> dirs = {fs::current_path().string()};
  std::error_code ec;
  fs::path archiveDir = fs::absolute(hostArchive, ec).lexically_normal().parent_path();
  std::string rel = fs::relative(archiveDir, dirs[0], ec).string();
  if (!ec && (rel.empty() || rel.compare(0, 2, "..") == 0)) dirs.push_back(archiveDir.string());
  char letter = 'W';
  for (const std::string& dir : dirs) {
    if (dir == "/") continue;
    while (letter >= 'D' && LetterInMap(map, letter)) --letter;
    if (letter < 'D') break;
    map += std::string(";") + letter + "=" + dir;
    --letter;
  }
  setenv("CSK_DRIVES", map.c_str(), 1);
  DosResetDrives();
}

// Files named on the command line: a directory stands for every file below it, @LIST for the names in
// LIST, one a line. Returns false, with a sentence, for a name that does not exist.
bool CollectFiles(const std::vector<std::string>& args, std::vector<std::string>& files, std::string& error) {
  for (const std::string& arg : args) {
    if (arg.size() > 1 && arg[0] == '@') {
      std::ifstream in(arg.substr(1));
      if (!in) {
        error = "The list file " + arg.substr(1) + " cannot be read.";
        return false;
      }
      std::vector<std::string> names;
      for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) names.push_back(line);
      }
      if (!CollectFiles(names, files, error)) return false;
      continue;
    }
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      std::vector<std::string> below;
      for (auto it = fs::recursive_directory_iterator(arg, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (it->is_regular_file(ec)) below.push_back(it->path().string());
      }
      if (ec) {
        error = "The directory " + arg + " cannot be read: " + ec.message() + ".";
        return false;
      }
      std::sort(below.begin(), below.end());
      files.insert(files.end(), below.begin(), below.end());
    } else if (fs::is_regular_file(arg, ec)) {
      files.push_back(arg);
    } else {
      error = "The file " + arg + " was not found.";
      return false;
    }
  }
  return true;
}

// The host-name form of the files: the arguments as given, @LIST standing for the names in LIST, one a line;
// the engine walks directories itself. Returns false, with a sentence, for a name that names nothing (a
// symbolic link counts as a name even when it leads nowhere: -y stores it as it is).
bool CollectArguments(const std::vector<std::string>& args, std::vector<std::string>& files, std::string& error) {
  for (const std::string& arg : args) {
    if (arg.size() > 1 && arg[0] == '@') {
      std::ifstream in(arg.substr(1));
      if (!in) {
        error = "The list file " + arg.substr(1) + " cannot be read.";
        return false;
      }
      std::vector<std::string> names;
      for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) names.push_back(line);
      }
      if (!CollectArguments(names, files, error)) return false;
      continue;
    }
    HostEntry entry;
    if (HostLookAtEntry(arg, entry) != 0) {
      error = "The file " + arg + " was not found.";
      return false;
    }
    files.push_back(arg);
  }
  return true;
}

// Opens the named archive for a rewrite, held deny-all from now on, so that no other program reads or
// changes it until csk has finished; prints why not.
bool OpenForRewrite(Engine& engine, const std::string& hostArchive, std::string& dosArchive) {
  std::string error;
  if (!ArchiveDosPath(hostArchive, dosArchive, error)) {
    std::fprintf(stderr, "csk: %s\n", error.c_str());
    return false;
  }
  WarnIfRewriteInterrupted(dosArchive, hostArchive);
  engine.OpenArchive(dosArchive, DosShare::kDenyAll);
  if (engine.LastEngineError() == kDosSharingViolation) {
    std::fprintf(stderr, "csk: %s %s; nothing was changed. Try again when it has finished.\n",
                 hostArchive.c_str(), ShareConflictText(dosArchive).c_str());
    return false;
  }
  if (engine.LastEngineError() != 0) {
    std::fprintf(stderr, "csk: cannot open %s: %s\n", hostArchive.c_str(),
                 ResultMessage(engine.LastEngineError()).c_str());
    return false;
  }
  return true;
}

void ReportFailure(const std::string& hostArchive, uint16_t error) {
  std::fprintf(stderr, "csk: %s\n", ResultMessage(error).c_str());
  if (error == kErrWorkFileExists) return;
  std::fprintf(stderr, "csk: %s was left as it was.\n", hostArchive.c_str());
}

// After a delete or comment rewrite: closes the archive and reports a failure. false when the rewrite failed.
bool EndMaintenance(Engine& engine, const std::string& hostArchive) {
  uint16_t result = engine.LastEngineError();
  engine.CloseArchive();
  if (result == 0) return true;
  ReportFailure(hostArchive, result);
  return false;
}

constexpr int kFirstThoroughLevel = 4;

// The method, level and stored-name options of a, f, u and m into the request. False, with a sentence on
// stderr, for an unknown method.
bool ParseZipOptions(const ParsedArgs& args, const char* command, actions::ZipRequest& request) {
  if (args.Has('m')) {
    const std::string& m = args.options.at('m');
    if (m == "store") request.method = MethodPreference::kStore;
    else if (m == "shrink") request.method = MethodPreference::kShrink;
    else if (m == "implode") request.method = MethodPreference::kImplode;
    else if (m == "deflate") request.method = MethodPreference::kDeflate;
    else {
      std::fprintf(stderr, "csk %s: unknown method \"%s\" (store, shrink, implode or deflate).\n", command, m.c_str());
      return false;
    }
  }
  for (char d = '1'; d <= '9'; ++d) {
    if (args.Has(d)) request.level = d - '0';
  }
  // Levels 1 to 3 take the quick lazy matcher; from 4 on (the default 5 too) the thorough compressor.
  request.optimalDeflate = (request.level == 0 ? 5 : request.level) >= kFirstThoroughLevel;
  // Host names are csk's own way; --dos-names gives the program's (8.3 names, paths only with -p).
  request.hostNames = !args.Has('D');
  request.storePaths = request.hostNames ? !args.Has('j') : args.Has('p') && !args.Has('j');
  request.storeLinks = args.Has('y');
  request.keepDrive = args.Has('l');
  // -j N (or --threads N) counts for every command; -T N is the write commands' own spelling of it. The
  // writer takes at most 64.
  request.workers = static_cast<int>(std::min(Workers(), 64u));
  if (args.Has('T')) {
    const std::string& n = args.options.at('T');
    char* end = nullptr;
    long workers = std::strtol(n.c_str(), &end, 10);
    if (n.empty() || *end != 0 || workers < 1 || workers > 64) {
      std::fprintf(stderr, "csk %s: -T takes a number of threads from 1 to 64, not \"%s\".\n", command, n.c_str());
      return false;
    }
    request.workers = static_cast<int>(workers);
  }
  return true;
}

// The files as DOS paths, in the order given. Once a file of a directory has its DOS path, the directory is
// reached through a drive (mapped before or for it), and the next files of the directory are converted
// directly. False, with a sentence on stderr, for a file that cannot be named.
bool DosPathsOfFiles(const std::vector<std::string>& hostFiles, const char* command, std::vector<std::string>& files) {
  std::string convertedDir, error;
  std::error_code cwdError;
  const std::string cwd = fs::current_path(cwdError).string();
  const std::string cwdPrefix = !cwd.empty() && cwd.back() == '/' ? cwd : cwd + "/";
  for (const std::string& h : hostFiles) {
    std::string dos;
    // The absolute form; a path that joined to the working directory is already normal (as a directory
    // walk gives them) skips the general normalisation.
    std::string absolute = !h.empty() && h[0] == '/' ? h : cwdPrefix + h;
    if (cwdError || !IsNormalAbsolutePath(absolute)) absolute = fs::absolute(h).lexically_normal().string();
    std::string dir = absolute.substr(0, absolute.rfind('/'));
    if (!convertedDir.empty() && dir == convertedDir && HostToDosPath(absolute, dos) == 0 && !dos.empty() &&
        dos.size() <= kMaxDosPath) {
      files.push_back(dos);
      continue;
    }
    convertedDir.clear();
    if (!HostToDos(absolute, false, dos, error)) {
      std::fprintf(stderr, "csk %s: %s\n", command, error.c_str());
      return false;
    }
    files.push_back(dos);
    convertedDir = dir;
  }
  return true;
}

// What csk prints after a zip run: why it did not run or failed, or the summary. The exit code.
int ReportZip(const actions::ZipResult& result, const actions::ZipRequest& request, const char* command,
              const std::string& hostArchive) {
  const actions::ZipAction action = request.action;
  std::fflush(stdout);
  const std::string message = ResultMessage(result.lastError);
  switch (result.outcome) {
    case actions::ZipOutcome::kNotFound:
      std::fprintf(stderr, "csk %s: %s not found!\n", command, hostArchive.c_str());
      return kExitFatal;
    case actions::ZipOutcome::kCannotOpen:
      if (result.lastError == kDosSharingViolation) {
        std::fprintf(stderr, "csk: %s %s; nothing was changed. Try again when it has finished.\n",
                     hostArchive.c_str(), ShareConflictText(request.archivePath).c_str());
        return kExitFatal;
      }
      std::fprintf(stderr, "csk: cannot open %s: %s\n", hostArchive.c_str(), message.c_str());
      return kExitFatal;
    case actions::ZipOutcome::kCannotCreate:
      std::fprintf(stderr, "csk: cannot create %s: %s\n", hostArchive.c_str(), message.c_str());
      return kExitFatal;
    case actions::ZipOutcome::kCancelled:
      std::fprintf(stderr, "csk: Aborted by user!\n");
      // A rewrite stopped inside a member was undone; one stopped between members kept what it had written.
      if (!result.created && result.lastError != 0) {
        std::fprintf(stderr, "csk: %s was left as it was.\n", hostArchive.c_str());
        return kExitFatal;  // rolled back: nothing was done
      }
      return kExitMemberFailed;
    case actions::ZipOutcome::kFailed:
      if (!result.failedSource.empty()) {
        std::fprintf(stderr, "csk %s: %s cannot be read: %s\n", command, Printable(result.failedSource).c_str(),
                     message.c_str());
        std::fprintf(stderr, "csk: %s %s.\n", hostArchive.c_str(),
                     result.created ? "was not created" : "was left as it was");
        return kExitFatal;
      }
      if (result.created) {
        std::fprintf(stderr, "csk: %s\ncsk: %s was not created.\n", message.c_str(), hostArchive.c_str());
      } else {
        ReportFailure(hostArchive, result.lastError);
      }
      return kExitFatal;
    case actions::ZipOutcome::kFloppyCopyFailed:  // csk builds no archive in a work directory
      std::fprintf(stderr, "csk: %s could not be copied to its target.\n", hostArchive.c_str());
      return kExitFatal;
    case actions::ZipOutcome::kDone:
      break;
  }
  for (const std::string& path : result.notDeleted) {
    std::fprintf(stderr, "csk: %s could not be deleted.\n",
                 Printable(request.hostNames ? path : DosToHost(path)).c_str());
  }
  for (const std::string& path : result.changed) {
    std::fprintf(stderr, "csk: %s changed after it was stored; it was not deleted.\n",
                 Printable(request.hostNames ? path : DosToHost(path)).c_str());
  }
  // -q keeps the summary's first line (and the count of files moved), not the byte counts.
  const auto summary = actions::ZipSummary(result, action, fs::path(hostArchive).filename().string());
  for (size_t i = 0; i < summary.size(); ++i) {
    if (quietRun && (i == 1 || i == 2)) continue;
    std::printf("%s\n", summary[i].c_str());
  }
  if (action == actions::ZipAction::kAdd || action == actions::ZipAction::kMove) {
    size_t skipped = result.filesListed > result.filesWritten ? result.filesListed - result.filesWritten : 0;
    if (skipped) {
      const char* hint = request.storePaths ? "" : request.hostNames ? " (leave out -j to store paths)"
                                                                     : " (use -p to store paths)";
      std::printf("%zu files were not added: a member of the same stored name is already in the archive%s.\n",
                  skipped, hint);
      return kExitMemberFailed;
    }
  }
  // A move whose sources could not all be deleted did not do all it was asked (the archive holds them all).
  if (!result.notDeleted.empty() || !result.changed.empty()) return kExitMemberFailed;
  return kExitOk;
}

// The regular files the named files and folders hold, and their bytes: the total of the overall progress
// line, with a member for each folder when folders get entries of their own. Folders are walked as the add
// pass walks them (links to folders entered only when links are followed); what cannot be looked at is left
// out.
void CountSources(const std::vector<std::string>& named, bool followLinks, bool folderEntries, uint64_t& files,
                  uint64_t& bytes) {
  if (quietRun || isatty(STDERR_FILENO) == 0) return;  // no line to draw
  std::error_code ec;
  auto take = [&](const fs::directory_entry& e) {
    const bool regular = followLinks ? e.is_regular_file(ec) : e.is_regular_file(ec) && !e.is_symlink(ec);
    if (!regular) return;
    const uintmax_t size = e.file_size(ec);
    if (ec) return;
    ++files;
    bytes += size;
  };
  for (const std::string& name : named) {
    const fs::directory_entry top(name, ec);
    if (ec) continue;
    if (!top.is_directory(ec) || (!followLinks && top.is_symlink(ec))) {
      take(top);
      continue;
    }
    const auto options = fs::directory_options::skip_permission_denied |
                         (followLinks ? fs::directory_options::follow_directory_symlink : fs::directory_options::none);
    // A folder met again through a link (a loop) is not entered again.
    std::set<std::pair<dev_t, ino_t>> seen;
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) seen.insert({st.st_dev, st.st_ino});
    if (folderEntries) ++files;
    for (fs::recursive_directory_iterator it(name, options, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec)) {
        if (stat(it->path().c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) {
          it.disable_recursion_pending();
        } else if (folderEntries) {
          ++files;
        }
        continue;
      }
      take(*it);
    }
  }
}

int RunZip(const ParsedArgs& args, actions::ZipAction action, const char* command) {
  if (args.positional.size() < 2) {
    std::fprintf(stderr, "csk %s: name the archive and at least one file (see csk --help).\n", command);
    return kExitFatal;
  }
  actions::ZipRequest request;
  request.action = action;
  if (!ParseZipOptions(args, command, request)) return kExitFatal;

  std::string hostArchive = args.positional[0];
  if (fs::path(hostArchive).extension().empty()) hostArchive += ".zip";
  std::vector<std::string> hostFiles;
  std::string error;
  const std::vector<std::string> named(args.positional.begin() + 1, args.positional.end());
  if (!(request.hostNames ? CollectArguments(named, hostFiles, error) : CollectFiles(named, hostFiles, error))) {
    std::fprintf(stderr, "csk %s: %s\n", command, error.c_str());
    return kExitFatal;
  }
  MapWorkingDirectories(hostArchive);
  WarnOfDeepStoredPaths(!request.hostNames);  // with host names only the archive goes by a DOS path
  if (!ArchiveDosPath(hostArchive, request.archivePath, error)) {
    std::fprintf(stderr, "csk: %s\n", error.c_str());
    return kExitFatal;
  }
  if (request.hostNames) {
    request.files = hostFiles;
  } else if (!DosPathsOfFiles(hostFiles, command, request.files)) {
    return kExitFatal;
  }
  WarnIfRewriteInterrupted(request.archivePath, hostArchive);

  // Each member's line shows at once on a terminal. Elsewhere the lines are buffered, and standard output is
  // flushed before anything goes to standard error, so that the two keep their order in a shared log.
  const bool flushEachLine = isatty(STDOUT_FILENO) != 0;
  // One overall line on a terminal: the files and bytes the named files and folders hold are the run's total
  // (freshen and update may take fewer of them).
  OverallProgress overall;
  {
    uint64_t files = 0, bytes = 0;
    CountSources(hostFiles, !request.storeLinks, request.hostNames && request.storePaths, files, bytes);
    overall.AddToTotal(files, bytes);
  }
  uint64_t memberSize = 0;
  actions::ZipHooks hooks;
  // Stored names (a member being replaced keeps the name another program gave it) and file names reach the
  // terminal through Printable, so that neither can send a control sequence.
  hooks.beforeMember = [&](uint8_t method, const std::string& name) {
    const char* verb = method == 0 ? "Storing " : method == 1 ? "Shrinking " : method == 6 ? "Imploding " : "Deflating ";
    const std::string shown = Printable(name);
    memberSize = 0;
    if (quietRun) return;
    overall.Erase();
    std::printf("%s%s\n", verb, shown.c_str());
    if (flushEachLine) std::fflush(stdout);
  };
  hooks.progress = [&](uint32_t done, uint32_t total) {
    memberSize = total;
    overall.Member(done);
  };
  hooks.afterMember = [&](const CentralFields&, const std::string& file, uint16_t result) {
    overall.MemberDone(memberSize);
    if (result == 0) return;
    overall.Erase();
    std::fflush(stdout);
    std::fprintf(stderr, "csk: %s: %s\n", Printable(request.hostNames ? file : DosToHost(file)).c_str(),
                 ResultMessage(result).c_str());
  };
  hooks.cancelled = [] { return interrupted != 0; };
  CatchInterrupt();

  Engine engine;
  actions::ZipResult result = actions::RunZip(engine, request, hooks);
  overall.Finish();
  return ReportZip(result, request, command, hostArchive);
}

int RunAdd(const ParsedArgs& a) { return RunZip(a, actions::ZipAction::kAdd, "a"); }
int RunFreshen(const ParsedArgs& a) { return RunZip(a, actions::ZipAction::kFreshen, "f"); }
int RunUpdate(const ParsedArgs& a) { return RunZip(a, actions::ZipAction::kUpdate, "u"); }
int RunMove(const ParsedArgs& a) { return RunZip(a, actions::ZipAction::kMove, "m"); }

// The stored names of the open archive's members, in directory order, and which of them the filter selects.
// False, with a sentence on stderr, when the directory cannot be read or nothing is selected (exit in rc).
bool SelectNames(Engine& engine, const char* command, const std::string& hostArchive, MemberFilter& filter,
                 std::vector<std::string>& every, std::vector<std::string>& specNames, std::vector<bool>& selected,
                 int& rc) {
  ScopedEntryList list(engine);
  engine.ReadDirectory(list, SpecList{});
  uint16_t error = engine.LastEngineError();
  if (error != 0 && error != kErrNothingSelected) {
    std::fprintf(stderr, "csk %s: %s\n", command, ResultMessage(error).c_str());
    rc = kExitFatal;
    return false;
  }
  bool any = false;
  for (const ZipEntry* e = list.head; e; e = e->next) {
    every.emplace_back(e->Name());
    specNames.push_back(MemberNameAnsi(*e));
    selected.push_back(filter.Selects(e->Name(), e->central.NameLength() > e->Name().size()));
    any = any || selected.back();
  }
  for (const std::string& pattern : filter.Unmatched()) {
    std::fprintf(stderr, "csk %s: %s has no member matching %s\n", command, hostArchive.c_str(),
                 Printable(pattern).c_str());
  }
  if (!any) {
    std::fprintf(stderr, "csk %s: %s\n", command, ResultMessage(kErrNothingSelected).c_str());
    rc = kExitMemberFailed;
    return false;
  }
  return true;
}

// Hands the engine the exact names selected (in the 1252 form its specs are matched in); an exact spec
// selects the member of that whole name only. False when memory ran out.
bool ExactSpecs(Engine& engine, const std::vector<std::string>& specNames, const std::vector<bool>& selected,
                ScopedSpecList& specs) {
  for (size_t i = 0; i < specNames.size(); ++i) {
    if (selected[i] && !engine.AddExactName(specs, specNames[i])) return false;
  }
  return true;
}

// The stored names selected, sorted: what d and c act on, since two names of characters 1252 cannot hold
// may share one 1252 form, which the engine's exact name then matches for both.
std::vector<std::string> ChosenNames(const std::vector<std::string>& every, const std::vector<bool>& selected) {
  std::vector<std::string> chosen;
  for (size_t i = 0; i < every.size(); ++i) {
    if (selected[i]) chosen.push_back(every[i]);
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

int RunDelete(const ParsedArgs& args) {
  if (args.positional.size() < 2) {
    std::fprintf(stderr, "csk d: name the archive and the members to delete (see csk --help).\n");
    return kExitFatal;
  }
  const std::string& hostArchive = args.positional[0];
  MapWorkingDirectories(hostArchive);
  Engine engine;
  std::string dosArchive;
  if (!OpenForRewrite(engine, hostArchive, dosArchive)) return kExitFatal;
  MemberFilter filter({args.positional.begin() + 1, args.positional.end()}, args.List('x'));
  std::vector<std::string> every, specNames;
  std::vector<bool> selected;
  int rc = kExitOk;
  if (!SelectNames(engine, "d", hostArchive, filter, every, specNames, selected, rc)) return rc;
  ScopedSpecList specs(engine);
  if (!ExactSpecs(engine, specNames, selected, specs)) {
    std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrNoMemory).c_str());
    return kExitFatal;
  }
  // Only the stored names selected go.
  const std::vector<std::string> chosen = ChosenNames(every, selected);
  engine.SetDeleteQuery(
      [&](const ZipEntry& entry) { return std::binary_search(chosen.begin(), chosen.end(), std::string(entry.Name())); });
  unsigned deleted = 0;
  engine.SetBeforeMember([&](uint8_t, const std::string& name) {
    if (!quietRun) std::printf("Deleting %s\n", Printable(name).c_str());
    ++deleted;
  });
  engine.DeleteMembers(specs);
  if (!EndMaintenance(engine, hostArchive)) return kExitFatal;
  std::printf("Deleted %u members from %s\n", deleted, fs::path(hostArchive).filename().c_str());
  return kExitOk;
}

// A comment from a file, from the text argument, or from standard input.
bool ReadCommentText(const std::string* file, const std::string* text, std::string& comment) {
  if (text) {
    comment = *text;
    return true;
  }
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    if (!in) return false;
    comment.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }
  comment.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return true;
}

// A stop signal while the comment was read: the text may be cut short, and nothing is written.
int StoppedWhileReading() {
  std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrUserStop).c_str());
  return kExitMemberFailed;
}

int RunArchiveComment(const ParsedArgs& args) {
  if (args.positional.empty() || args.positional.size() > 2) {
    std::fprintf(stderr, "csk z: name the archive, and optionally the file holding the comment.\n");
    return kExitFatal;
  }
  const std::string& hostArchive = args.positional[0];
  std::string comment;
  bool read = ReadCommentText(args.positional.size() == 2 ? &args.positional[1] : nullptr, nullptr, comment);
  if (StopRequested()) return StoppedWhileReading();
  if (!read) {
    std::fprintf(stderr, "csk z: the comment file %s cannot be read.\n", args.positional[1].c_str());
    return kExitFatal;
  }
  if (comment.size() > 0xFFFF) {
    std::fprintf(stderr, "csk z: the comment is %zu bytes long; an archive comment holds at most 65535.\n",
                 comment.size());
    return kExitFatal;
  }
  // The end record is found by searching backwards for its signature; one inside the comment would be
  // taken for it.
  if (comment.find("PK\x05\x06") != std::string::npos) {
    std::fprintf(stderr, "csk z: the comment holds the bytes of an end-of-directory signature (PK\\5\\6).\n");
    return kExitFatal;
  }
  MapWorkingDirectories(hostArchive);
  Engine engine;
  std::string dosArchive;
  if (!OpenForRewrite(engine, hostArchive, dosArchive)) return kExitFatal;
  engine.SetArchiveComment(reinterpret_cast<const uint8_t*>(comment.data()), static_cast<uint16_t>(comment.size()));
  if (engine.LastEngineError() != 0) {
    ReportFailure(hostArchive, engine.LastEngineError());
    return kExitFatal;
  }
  std::printf("The archive comment of %s is now %zu bytes long.\n", fs::path(hostArchive).filename().c_str(),
              comment.size());
  return kExitOk;
}

int RunMemberComment(const ParsedArgs& args) {
  if (args.positional.size() < 2 || args.positional.size() > 3) {
    std::fprintf(stderr, "csk c: name the archive, the member, and optionally the comment text.\n");
    return kExitFatal;
  }
  const std::string& hostArchive = args.positional[0];
  const std::string& member = args.positional[1];
  std::string comment;
  ReadCommentText(nullptr, args.positional.size() == 3 ? &args.positional[2] : nullptr, comment);
  if (StopRequested()) return StoppedWhileReading();
  if (comment.size() > 0xFFFF) {
    std::fprintf(stderr, "csk c: a member comment holds at most 65535 bytes.\n");
    return kExitFatal;
  }
  MapWorkingDirectories(hostArchive);
  Engine engine;
  std::string dosArchive;
  if (!OpenForRewrite(engine, hostArchive, dosArchive)) return kExitFatal;
  MemberFilter filter({member}, args.List('x'));
  std::vector<std::string> every, specNames;
  std::vector<bool> selected;
  int rc = kExitOk;
  if (!SelectNames(engine, "c", hostArchive, filter, every, specNames, selected, rc)) return rc;
  // The call-back takes only the stored names selected.
  const std::vector<std::string> chosen = ChosenNames(every, selected);
  ScopedSpecList specs(engine);
  if (!ExactSpecs(engine, specNames, selected, specs)) {
    std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrNoMemory).c_str());
    return kExitFatal;
  }
  std::vector<std::string> changed;
  engine.SetMemberComment([&](const CentralFields&, const std::string& name, uint8_t*& block, uint16_t& length) {
    if (!std::binary_search(chosen.begin(), chosen.end(), name)) return false;
    uint8_t* fresh = nullptr;
    if (!comment.empty()) {
      fresh = static_cast<uint8_t*>(engine.Memory().Allocate(comment.size()));
      if (!fresh) return false;
      std::memcpy(fresh, comment.data(), comment.size());
    }
    block = fresh;
    length = static_cast<uint16_t>(comment.size());
    changed.push_back(name);
    return true;
  });
  engine.RewriteComments(specs);
  if (!EndMaintenance(engine, hostArchive)) return kExitFatal;
  for (const std::string& name : changed) {
    std::printf("%s of %s now has a comment of %zu bytes.\n", Printable(name).c_str(),
                fs::path(hostArchive).filename().c_str(), comment.size());
  }
  return kExitOk;
}

std::vector<OptionSpec> ZipOptions() {
  std::vector<OptionSpec> o = {
      {'m', "method", true, "store, shrink, implode or deflate (default deflate)"},
      {'p', "paths", false, "store directory paths (the default; with --dos-names it must be asked for)"},
      {'j', "junk-paths", false, "store file names only, no directories"},
      {'y', "symlinks", false, "store symbolic links as links (default: the files they lead to)"},
      {'D', "dos-names", false,
       "store as the desktop program does: 8.3 names (aliases for long ones), paths only with -p, no modes"},
      {'l', "drive", false, "with --dos-names -p: keep the drive letter in stored paths"},
      {'T', "compression-threads", true,
       "compression threads, 1 to 64, as -j N (default: the cores csk may use); the archive is the same for "
       "every N, except at levels 1 to 3, where a member of 4 MiB or more is deflated in 1 MiB pieces when "
       "N > 1 (size within 0.5 % of -T 1's)"},
  };
  static const char* levels[] = {"level1", "level2", "level3", "level4", "level5",
                                 "level6", "level7", "level8", "level9"};
  for (int i = 0; i < 9; ++i) {
    o.push_back({static_cast<char>('1' + i), levels[i], false,
                 i == 0 ? "-1 to -9: deflate level (default 5). 1 to 3 match lazily within 16 KiB, the desktop "
                          "program's way; 4 to 9 price every choice of literals and matches within 32 KiB: "
                          "smaller, slower"
                        : ""});
  }
  return o;
}

}  // namespace

const std::vector<Command>& WriteCommands() {
  static const std::vector<Command> commands = {
      {"a", "a ARCHIVE [-m METHOD] [-1..-9] [-j] [-y] [-T N] [--dos-names [-p] [-l]] FILE...",
       "Add files (a directory stands for itself and everything below it, @LIST for the names in LIST): each "
       "file whose stored name is not yet in the archive is compressed and appended; the archive is created when "
       "missing. Names are stored as the host has them, with their paths as given (absolute ones without the "
       "leading /), Unix modes and directory entries; --dos-names stores 8.3 names instead.",
       ZipOptions(), RunAdd},
      {"f", "f ARCHIVE [-m METHOD] [-1..-9] [-j] [-y] [-T N] [--dos-names [-p] [-l]] FILE...",
       "Freshen: replace each member by the listed file of the same stored name (with --dos-names: file name) "
       "when that file is newer.",
       ZipOptions(), RunFreshen},
      {"u", "u ARCHIVE [-m METHOD] [-1..-9] [-j] [-y] [-T N] [--dos-names [-p] [-l]] FILE...",
       "Update: freshen, then add the listed files that match no member.", ZipOptions(), RunUpdate},
      {"m", "m ARCHIVE [-m METHOD] [-1..-9] [-j] [-y] [-T N] [--dos-names [-p] [-l]] FILE...",
       "Move: add, then delete the source of every member written once the archive is complete (and each "
       "folder written that is empty then).",
       ZipOptions(),
       RunMove},
      {"d", "d ARCHIVE PATTERN... [-x PATTERN...]", "Delete the members that match a PATTERN, naming each one.",
       {ExcludeOption()}, RunDelete},
      {"z", "z ARCHIVE [FILE]", "Set the archive comment from FILE, or from standard input.", {},
       RunArchiveComment},
      {"c", "c ARCHIVE PATTERN [TEXT] [-x PATTERN...]",
       "Set the comment of each member that matches PATTERN to TEXT (or standard input); an empty text removes "
       "it.",
       {ExcludeOption()}, RunMemberComment},
  };
  return commands;
}

}  // namespace csk::cli
