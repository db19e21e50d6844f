// csk's writing commands over the engine: a (add), f (freshen), u (update) and m (move) compress files into
// an archive with the zip dialog's rules; d deletes members; z sets the archive comment; c sets a member's
// comment. Every rewrite goes through the engine's temporary copy, so a failure leaves the archive as it was.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/command.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/session.h"
#include "cli/stop_signals.h"
#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "util/dos_path.h"
#include "util/format.h"

namespace csk::cli {

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t interrupted = 0;

// Every stop signal (cli/stop_signals.h) sets interrupted from now on.
void CatchInterrupt() { StopOnSignals(&interrupted); }

enum class Mode { kAdd, kFreshen, kUpdate, kMove };

std::string Upper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return s;
}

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

// The DOS path of a host file. The archive keeps its host name (a long name stays long on the host) when
// its directory can be named; other files are named by their DOS names.
bool DosPathOfFile(const std::string& host, std::string& dos, std::string& error, bool keepLongName) {
  fs::path absolute = fs::absolute(host).lexically_normal();
  if (keepLongName) {
    std::string dir;
    std::string name = absolute.filename().string();
    if (HostToDosPath(absolute.parent_path().string(), dir) == 0) {
      std::string candidate = AddBackslash(dir) + name;
      std::string back;
      if (candidate.size() <= kMaxDosPath && name.find_first_of(" +,;=[]") == std::string::npos &&
          (!fs::exists(absolute) || (DosToHostPath(candidate, back) == 0 && fs::path(back) == absolute))) {
        dos = candidate;
        return true;
      }
    }
  }
  return HostToDos(absolute.string(), false, dos, error);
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

// Warns about a ".!!!" file beside the archive, which an interrupted rewrite leaves (not the work file of a
// rewrite that runs now).
void WarnInterrupted(const std::string& dosArchive, const std::string& hostArchive) {
  std::string work = LeftoverWorkFile(dosArchive);
  if (work.empty()) return;
  std::string hostWork = DosToHost(work);
  std::fprintf(stderr,
               "csk: warning: %s lies beside the archive: an earlier rewrite of %s was interrupted.\n"
               "csk: If the archive is missing or damaged, rename %s back to %s to recover the old archive;\n"
               "csk: otherwise delete it. No rewrite of the archive starts while it is there.\n",
               hostWork.c_str(), hostArchive.c_str(), hostWork.c_str(), fs::path(hostArchive).filename().c_str());
}

// Opens the named archive for a rewrite, held deny-all from now on, so that no other program reads or
// changes it until csk has finished; prints why not.
bool OpenForRewrite(Engine& engine, const std::string& hostArchive, std::string& dosArchive) {
  std::string error;
  if (!DosPathOfFile(hostArchive, dosArchive, error, true)) {
    std::fprintf(stderr, "csk: %s\n", error.c_str());
    return false;
  }
  WarnInterrupted(dosArchive, hostArchive);
  engine.OpenArchive(dosArchive, DosShare::kDenyAll);
  if (engine.lastError == kDosSharingViolation) {
    std::fprintf(stderr, "csk: %s %s; nothing was changed. Try again when it has finished.\n",
                 hostArchive.c_str(), ShareConflictText(dosArchive).c_str());
    return false;
  }
  if (engine.lastError != 0) {
    std::fprintf(stderr, "csk: cannot open %s: %s\n", hostArchive.c_str(), ResultMessage(engine.lastError).c_str());
    return false;
  }
  return true;
}

void ReportFailure(const std::string& hostArchive, uint16_t error) {
  std::fprintf(stderr, "csk: %s\n", ResultMessage(error).c_str());
  if (error == kErrWorkFileExists) return;
  std::fprintf(stderr, "csk: %s was left as it was.\n", hostArchive.c_str());
}

// After a delete or comment rewrite: releases the specs, closes the archive and reports a failure. false when
// the rewrite failed.
bool EndMaintenance(Engine& engine, SpecList& specs, const std::string& hostArchive) {
  uint16_t result = engine.lastError;
  engine.FreeSpecList(specs);
  engine.CloseArchive();
  if (result == 0) return true;
  ReportFailure(hostArchive, result);
  return false;
}

int Percent(int64_t in, int64_t out) {
  if (in == 0) return 0;
  double p = 100.0 - 100.0 * static_cast<double>(out) / static_cast<double>(in);
  return static_cast<int>(p < 0 ? p - 0.5 : p + 0.5);
}

int RunZip(const ParsedArgs& args, Mode mode, const char* command) {
  if (args.positional.size() < 2) {
    std::fprintf(stderr, "csk %s: name the archive and at least one file (see csk --help).\n", command);
    return kExitFatal;
  }
  uint8_t preference = 4;
  if (args.Has('m')) {
    const std::string& m = args.options.at('m');
    if (m == "store") preference = 1;
    else if (m == "shrink") preference = 2;
    else if (m == "implode") preference = 3;
    else if (m == "deflate") preference = 4;
    else {
      std::fprintf(stderr, "csk %s: unknown method \"%s\" (store, shrink, implode or deflate).\n", command, m.c_str());
      return kExitFatal;
    }
  }
  int level = 0;
  for (char d = '1'; d <= '9'; ++d) {
    if (args.Has(d)) level = d - '0';
  }

  std::string hostArchive = args.positional[0];
  if (fs::path(hostArchive).extension().empty()) hostArchive += ".zip";
  std::vector<std::string> hostFiles;
  std::string error;
  if (!CollectFiles({args.positional.begin() + 1, args.positional.end()}, hostFiles, error)) {
    std::fprintf(stderr, "csk %s: %s\n", command, error.c_str());
    return kExitFatal;
  }

  MapWorkingDirectories(hostArchive);
  Engine engine;
  std::string dosArchive;
  std::error_code ec;
  bool exists = fs::exists(hostArchive, ec);
  bool created = false;
  if (exists) {
    if (!OpenForRewrite(engine, hostArchive, dosArchive)) return kExitFatal;
  } else if (mode == Mode::kFreshen || mode == Mode::kUpdate) {
    std::fprintf(stderr, "csk %s: %s not found!\n", command, hostArchive.c_str());
    return kExitFatal;
  } else {
    if (!DosPathOfFile(hostArchive, dosArchive, error, true)) {
      std::fprintf(stderr, "csk: %s\n", error.c_str());
      return kExitFatal;
    }
    engine.CreateArchive(dosArchive);
    if (engine.lastError != 0) {
      std::fprintf(stderr, "csk: cannot create %s: %s\n", hostArchive.c_str(), ResultMessage(engine.lastError).c_str());
      return kExitFatal;
    }
    created = true;
  }

  // The files as DOS paths, in the order given. Once a file of a directory has its DOS path, the directory
  // is reached through a drive (mapped before or for it), and the next files of the directory are converted
  // directly.
  std::vector<std::string> files;
  std::string convertedDir;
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
    if (!DosPathOfFile(absolute, dos, error, false)) {
      std::fprintf(stderr, "csk %s: %s\n", command, error.c_str());
      engine.CloseArchive();
      if (created) DosDelete(dosArchive);
      return kExitFatal;
    }
    files.push_back(dos);
    convertedDir = dir;
  }

  engine.SetMethodPreference(preference);
  if (level) engine.SetDeflateLevel(level);
  engine.ClearOptions(OPT_NAME_ONLY | OPT_STRIP_DRIVE);
  if (!args.Has('p')) engine.SetOptions(OPT_NAME_ONLY);
  if (!args.Has('l')) engine.SetOptions(OPT_STRIP_DRIVE);

  ProgressBar bar;
  int64_t bytesIn = 0, bytesOut = 0;
  unsigned written = 0;
  std::vector<std::string> writtenSources;
  CatchInterrupt();
  engine.SetExtractQuery({});
  engine.SetAfterExtract({});
  engine.SetMemberComment({});
  // Each member's line shows at once on a terminal. Elsewhere the lines are buffered, and standard output is
  // flushed before anything goes to standard error, so that the two keep their order in a shared log.
  const bool flushEachLine = isatty(STDOUT_FILENO) != 0;
  engine.SetBeforeMember([&](uint8_t method, const std::string& name) {
    const char* verb = method == 0 ? "Storing " : method == 1 ? "Shrinking " : method == 6 ? "Imploding " : "Deflating ";
    bar.Begin(name);
    std::printf("%s%s\n", verb, name.c_str());
    if (flushEachLine) std::fflush(stdout);
  });
  engine.SetProgress([&](uint32_t done, uint32_t total) {
    bar.Update(done, total);
    return interrupted == 0;
  });
  engine.SetAfterMember([&](const CentralFields& c, const std::string& name, uint16_t result) {
    bar.End();
    if (result != 0) {
      std::fflush(stdout);
      std::fprintf(stderr, "csk: %s: %s\n", DosToHost(name).c_str(), ResultMessage(result).c_str());
      return false;
    }
    bytesIn += c.UncompressedSize();
    bytesOut += c.CompressedSize();
    ++written;
    writtenSources.push_back(name);
    return interrupted == 0;
  });

  // The freshen rule: a member is replaced by the first listed file of the same file name (letter case
  // aside, as DOS names are) that is newer: a later date, or the same date and a later time. A file that
  // matched a member is not added again by update.
  std::vector<std::string> remaining = files;
  std::vector<std::string> refreshed;
  auto freshenHook = [&](const std::string& memberName, std::string& replacement, CentralFields& c) {
    if (interrupted) return false;
    for (size_t i = 0; i < remaining.size(); ++i) {
      if (Upper(FileNamePart(remaining[i])) != Upper(memberName)) continue;
      DosFile f;
      DosDateTime stamp = 0;
      bool known = DosOpen(remaining[i], DosAccess::kReadOnly, f) == 0 && DosGetFileTime(f, stamp) == 0;
      if (f.IsOpen()) DosClose(f);
      if (!known) return false;
      std::string path = remaining[i];
      remaining.erase(remaining.begin() + static_cast<long>(i));
      uint16_t date = static_cast<uint16_t>(stamp >> 16), time = static_cast<uint16_t>(stamp);
      if (date > c.Date() || (date == c.Date() && time > c.Time())) {
        replacement = path;
        c.SetStamp(stamp);
        refreshed.push_back(path);
        return true;
      }
      return false;
    }
    return false;
  };

  auto buildSpecs = [&](const std::vector<std::string>& paths, SpecList& specs) {
    engine.NewSpecList(specs);
    for (const std::string& p : paths) {
      if (!engine.AddExactName(specs, p)) return false;
    }
    return true;
  };

  SpecList specs;
  bool ok = true;
  if (mode == Mode::kFreshen || mode == Mode::kUpdate) {
    engine.SetReplaceQuery(freshenHook);
    engine.RefreshMembers();
    ok = engine.lastError == 0;
    if (ok && mode == Mode::kUpdate && !remaining.empty() && !interrupted) {
      engine.SetReplaceQuery([&](const std::string&, std::string&, CentralFields&) { return interrupted == 0; });
      if (!buildSpecs(remaining, specs)) engine.lastError = kErrNoMemory;
      else engine.ZipFiles(specs);
      ok = engine.lastError == 0;
    }
  } else {
    engine.SetReplaceQuery([&](const std::string&, std::string&, CentralFields&) { return interrupted == 0; });
    if (!buildSpecs(files, specs)) engine.lastError = kErrNoMemory;
    else engine.ZipFiles(specs);
    ok = engine.lastError == 0;
  }
  engine.FreeSpecList(specs);
  uint16_t result = engine.lastError;
  engine.CloseArchive();
  bar.End();
  std::fflush(stdout);

  if (!ok) {
    if (created && result != kErrWorkFileExists) DosDelete(dosArchive);
    if (interrupted || result == kErrUserStop) {
      std::fprintf(stderr, "csk: Aborted by user!\n");
      if (!created) std::fprintf(stderr, "csk: %s was left as it was.\n", hostArchive.c_str());
      return kExitMemberFailed;
    }
    if (created) {
      std::fprintf(stderr, "csk: %s\ncsk: %s was not created.\n", ResultMessage(result).c_str(), hostArchive.c_str());
    } else {
      ReportFailure(hostArchive, result);
    }
    return kExitFatal;
  }

  unsigned moved = 0;
  if (mode == Mode::kMove) {
    for (const std::string& path : writtenSources) {
      DosSetAttributes(path, 0);
      if (DosDelete(path) == 0) {
        ++moved;
      } else {
        std::fflush(stdout);
        std::fprintf(stderr, "csk: %s could not be deleted.\n", DosToHost(path).c_str());
      }
    }
  }
  std::string archiveName = fs::path(hostArchive).filename().string();
  std::printf("Compressed %u files to %s\n", written, archiveName.c_str());
  std::printf("%s bytes compressed to %s bytes\n", FormatCount(bytesIn).c_str(), FormatCount(bytesOut).c_str());
  std::printf("%d percent compression\n", Percent(bytesIn, bytesOut));
  if (mode == Mode::kMove) std::printf("%u files were MOVED\n", moved);
  if (mode == Mode::kAdd || mode == Mode::kMove) {
    size_t skipped = files.size() - written;
    if (skipped) {
      std::printf("%zu files were not added: a member of the same stored name is already in the archive%s.\n",
                  skipped, args.Has('p') ? "" : " (use -p to store paths)");
    }
  }
  return kExitOk;
}

int RunAdd(const ParsedArgs& a) { return RunZip(a, Mode::kAdd, "a"); }
int RunFreshen(const ParsedArgs& a) { return RunZip(a, Mode::kFreshen, "f"); }
int RunUpdate(const ParsedArgs& a) { return RunZip(a, Mode::kUpdate, "u"); }
int RunMove(const ParsedArgs& a) { return RunZip(a, Mode::kMove, "m"); }

// Checks that some member matches the specs, so that a command that would change nothing says so.
bool AnyMemberMatches(Engine& engine, const SpecList& specs) {
  EntryList list;
  engine.NewEntryList(list);
  engine.ReadDirectory(list, specs);
  bool any = engine.lastError == 0 && list.count != 0;
  engine.FreeEntryList(list);
  return any;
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
  SpecList specs;
  engine.NewSpecList(specs);
  for (size_t i = 1; i < args.positional.size(); ++i) {
    if (!engine.AddSpec(specs, args.positional[i])) {
      std::fprintf(stderr, "csk: %s\n", ResultMessage(kErrNoMemory).c_str());
      engine.FreeSpecList(specs);
      return kExitFatal;
    }
  }
  if (!AnyMemberMatches(engine, specs)) {
    std::fprintf(stderr, "csk d: %s\n", ResultMessage(engine.lastError ? engine.lastError : kErrNothingSelected).c_str());
    engine.FreeSpecList(specs);
    return engine.lastError == kErrNothingSelected ? kExitMemberFailed : kExitFatal;
  }
  unsigned deleted = 0;
  engine.SetBeforeMember([&](uint8_t, const std::string& name) {
    std::printf("Deleting %s\n", Printable(name).c_str());
    ++deleted;
  });
  engine.DeleteMembers(specs);
  if (!EndMaintenance(engine, specs, hostArchive)) return kExitFatal;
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
  if (engine.lastError != 0) {
    ReportFailure(hostArchive, engine.lastError);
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
  SpecList specs;
  engine.NewSpecList(specs);
  std::string key = member;
  for (char& c : key) c = c == '\\' ? '/' : c;
  key = Upper(key).substr(0, kMaxNameLength);  // the engine names members by their first 79 characters
  unsigned changed = 0;
  engine.SetMemberComment([&](const CentralFields&, const std::string& name, uint8_t*& block, uint16_t& length) {
    std::string n = name;
    for (char& c : n) c = c == '\\' ? '/' : c;
    if (Upper(n) != key) return false;
    uint8_t* fresh = nullptr;
    if (!comment.empty()) {
      fresh = static_cast<uint8_t*>(engine.memory.Allocate(comment.size()));
      if (!fresh) return false;
      std::memcpy(fresh, comment.data(), comment.size());
    }
    block = fresh;
    length = static_cast<uint16_t>(comment.size());
    ++changed;
    return true;
  });
  if (!engine.AddSpec(specs, member) || !AnyMemberMatches(engine, specs)) {
    std::fprintf(stderr, "csk c: %s has no member %s.\n", hostArchive.c_str(), member.c_str());
    engine.FreeSpecList(specs);
    return kExitMemberFailed;
  }
  engine.RewriteComments(specs);
  if (!EndMaintenance(engine, specs, hostArchive)) return kExitFatal;
  if (changed == 0) {
    std::fprintf(stderr, "csk c: %s has no member %s.\n", hostArchive.c_str(), member.c_str());
    return kExitMemberFailed;
  }
  std::printf("%s of %s now has a comment of %zu bytes.\n", member.c_str(), fs::path(hostArchive).filename().c_str(),
              comment.size());
  return kExitOk;
}

std::vector<OptionSpec> ZipOptions() {
  std::vector<OptionSpec> o = {
      {'m', "method", true, "store, shrink, implode or deflate (default deflate)"},
      {'p', "paths", false, "store directory paths (default: file names only)"},
      {'l', "drive", false, "keep the drive letter in stored paths"},
  };
  static const char* levels[] = {"level1", "level2", "level3", "level4", "level5",
                                 "level6", "level7", "level8", "level9"};
  for (int i = 0; i < 9; ++i) {
    o.push_back({static_cast<char>('1' + i), levels[i], false, i == 0 ? "-1 to -9: deflate level (default 5)" : ""});
  }
  return o;
}

}  // namespace

const std::vector<Command>& WriteCommands() {
  static const std::vector<Command> commands = {
      {"a", "a ARCHIVE [-m METHOD] [-1..-9] [-p] [-l] FILE...",
       "Add files (a directory stands for every file below it, @LIST for the names in LIST): each file whose "
       "stored name is not yet in the archive is compressed and appended; the archive is created when missing.",
       ZipOptions(), RunAdd},
      {"f", "f ARCHIVE [-m METHOD] [-1..-9] [-p] [-l] FILE...",
       "Freshen: replace each member by the listed file of the same file name when that file is newer.",
       ZipOptions(), RunFreshen},
      {"u", "u ARCHIVE [-m METHOD] [-1..-9] [-p] [-l] FILE...",
       "Update: freshen, then add the listed files that match no member.", ZipOptions(), RunUpdate},
      {"m", "m ARCHIVE [-m METHOD] [-1..-9] [-p] [-l] FILE...",
       "Move: add, then delete the source of every member written once the archive is complete.", ZipOptions(),
       RunMove},
      {"d", "d ARCHIVE SPEC...", "Delete the members that match the specs.", {}, RunDelete},
      {"z", "z ARCHIVE [FILE]", "Set the archive comment from FILE, or from standard input.", {},
       RunArchiveComment},
      {"c", "c ARCHIVE MEMBER [TEXT]",
       "Set the comment of MEMBER to TEXT (or standard input); an empty text removes it.", {}, RunMemberComment},
  };
  return commands;
}

}  // namespace csk::cli
