// The outside programs as black boxes (see the header). Every command line quotes its paths; output is
// read through a pipe, so nothing is left in the folders the tests look at.
#include "support/outside_tools.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "support/host_files.h"
#include "support/test_paths.h"

namespace csk::test {

namespace {

// The exit status of a finished shell: its own, or 128 + the signal that ended it.
int ExitOf(int status) {
  // pclose answers -1 when it could not get a status. That is no wait status, so it is passed on
  // before the macros take it apart.
  if (status == -1) return -1;
  // A shell that ends with exit 3 gives 3, and one ended by signal 9 gives 137, so a killed
  // command never reads as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Standard output of a command and its exit status.
std::pair<int, Bytes> Capture(const std::string& command) {
  // The pipe carries standard output only. What the command writes to standard error goes to the
  // test's own unless the command line redirects it.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, {}};
  Bytes bytes;
  uint8_t chunk[65536];
  // The output is read to its end before pclose. Closing the pipe earlier would lose the rest and
  // could end the command with SIGPIPE, which changes its exit status.
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  return {ExitOf(pclose(pipe)), bytes};
}

// The redirections bind to the last command of a line only, so callers pass a single simple
// command.
bool Succeeds(const std::string& command) { return Capture(command + " >/dev/null 2>&1").first == 0; }

// A yes-or-no answer per name, asked once.
bool Cached(std::map<std::string, bool>& cache, const std::string& name, bool (*ask)(const std::string&)) {
  // A false answer is kept like a true one, so a missing program is looked up, and noted on
  // stderr, only once.
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  return cache[name] = ask(name);
}

bool LookUpTool(const std::string& name) {
  bool found = Succeeds("command -v " + ShellQuote(name));
  if (!found)
    std::fprintf(stderr, "note: %s is not installed; the checks that use it are left out\n", name.c_str());
  return found;
}

// HaveTool goes first: without python3 the import is not tried, and the note on stderr names
// python3 instead of the module.
bool LookUpModule(const std::string& module) {
  return HaveTool("python3") && Succeeds("python3 -c " + ShellQuote("import " + module));
}

// unzip matches names as patterns, against its own (possibly converted) form of non-ASCII names: the
// pattern escapes the wildcard characters and lets any run of non-ASCII bytes match anything. A pattern
// that matched a second member would show in the length of what comes back.
std::string NamePattern(const std::string& name) {
  // For example, "a[1].txt" becomes "a[[]1[]].txt", and a name with the two UTF-8 bytes of one
  // accented letter between "na" and "ve" becomes "na*ve".
  std::string p;
  bool inRun = false;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative, and the comparison below would never
    // hold without this cast.
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      // Only the first byte of a run writes the star; inRun holds back the others until an ASCII
      // byte ends the run.
      if (!inRun) p += '*';
      inRun = true;
      continue;
    }
    inRun = false;
    if (c == '*' || c == '?' || c == '[' || c == ']') {
      p += '[';
      p += c;
      p += ']';
    } else {
      p += c;
    }
  }
  return p;
}

std::optional<Bytes> OutputOf(const std::string& command) {
  auto [exit, bytes] = Capture(command);
  // Bytes that arrived before the failure are dropped too, so a caller never compares half an
  // output. An empty output with exit 0 is still a value.
  if (exit != 0) return std::nullopt;
  return bytes;
}

// A program's verdict on an archive: accepted when it exits with 0 and says the words that mean so.
std::string Verdict(const std::string& what, const std::filesystem::path& archive,
                    const std::string& okWords) {
  // The shell has moved to the archive's folder when it meets the path, so archive has to be an
  // absolute path; a relative one would be looked up from the wrong place.
  ShellResult r = RunShell(archive.parent_path(), what + " " + ShellQuote(archive.string()));
  if (r.exit == 0 && r.output.find(okWords) != std::string::npos) return {};
  return what + " exited with " + std::to_string(r.exit) + ":\n" + r.output;
}

}  // namespace

bool HaveTool(const std::string& name) {
  // The map is never deleted, so a call made while static objects are being destroyed still finds
  // it.
  static std::map<std::string, bool>* cache = new std::map<std::string, bool>;
  return Cached(*cache, name, LookUpTool);
}

bool HavePythonModule(const std::string& module) {
  // Modules have a map of their own, because a module and a program may share a name and have
  // different answers.
  static std::map<std::string, bool>* cache = new std::map<std::string, bool>;
  return Cached(*cache, module, LookUpModule);
}

std::string ShellQuote(const std::string& text) {
  // The shell has no escape inside single quotes, so each quote closes the text, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ShellResult RunShell(const std::filesystem::path& dir, const std::string& line) {
  // The parentheses make 2>&1 cover the whole of line, even when it holds several commands. If cd
  // fails, line does not run and the status of cd comes back.
  auto [exit, bytes] = Capture("cd " + ShellQuote(dir.string()) + " && (" + line + ") 2>&1");
  return {exit, std::string(bytes.begin(), bytes.end())};
}

::testing::AssertionResult ShellSucceeds(const std::filesystem::path& dir, const std::string& line) {
  ShellResult r = RunShell(dir, line);
  if (r.exit == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << line << "\nexited with " << r.exit << ":\n" << r.output;
}

std::string UnzipTest(const std::filesystem::path& archive) {
  return Verdict("unzip -t", archive, "No errors detected");
}

std::string SevenZipTest(const std::filesystem::path& archive) {
  return Verdict("7zz t", archive, "Everything is Ok");
}

ZipfileRead ReadWithZipfile(const std::filesystem::path& archive) {
  // The script hands its results over as files in out: member i goes to a file called i, and the
  // names go to "names", one on each line. Numbered files avoid trouble with slashes in names, but
  // a name must not hold a line break. Names come back as zipfile decoded them, in UTF-8, not as
  // the raw bytes of the archive.
  ZipfileRead read;
  TempDir out;
  const char* script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "bad = z.testzip()\n"
      "assert bad is None, 'testzip: ' + bad\n"
      "names = z.namelist()\n"
      "for i, n in enumerate(names):\n"
      "    open(sys.argv[2] + '/%d' % i, 'wb').write(z.read(n))\n"
      "open(sys.argv[2] + '/names', 'w', encoding='utf-8').write(''.join(n + '\\n' for n in names))\n";
  ShellResult r = RunShell(out.path(), "python3 -c " + ShellQuote(script) + " " +
                                           ShellQuote(archive.string()) + " " + ShellQuote(out.str()));
  // A failed assert or any exception ends python3 with a nonzero status, and its traceback is in
  // r.output. The members then stay empty.
  if (r.exit != 0) {
    read.error = "zipfile exited with " + std::to_string(r.exit) + ":\n" + r.output;
    return read;
  }
  std::istringstream names(ReadText(out.path() / "names"));
  std::string name;
  // The counter follows the script's enumerate, so the third line of "names" belongs to the file
  // "2".
  for (int i = 0; std::getline(names, name); ++i) {
    read.members.emplace_back(name, ReadFile(out.path() / std::to_string(i)));
  }
  return read;
}

std::optional<Bytes> UnzipMember(const std::filesystem::path& archive, const std::string& name) {
  // This goes through OutputOf because RunShell would mix unzip's messages into the member's
  // bytes.
  return OutputOf("unzip -p " + ShellQuote(archive.string()) + " " + ShellQuote(NamePattern(name)) +
                  " 2>/dev/null");
}

std::optional<Bytes> UnzipAll(const std::filesystem::path& archive) {
  return OutputOf("unzip -p " + ShellQuote(archive.string()) + " 2>/dev/null");
}

std::vector<Bytes> CompressWithPythonZlib(const Bytes& data,
                                          const std::vector<std::pair<int, int>>& settings) {
  // Each setting travels as one argument, such as "9,0" for level 9 and strategy 0, and the stream
  // of setting i comes back in the file "in" followed by i. A window value of -15 asks zlib for
  // raw deflate, without header or checksum.
  TempDir dir;
  WriteFile(dir.path() / "in", data);
  const char* script =
      "import sys, zlib\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "for i, a in enumerate(sys.argv[2:]):\n"
      "    lv, st = map(int, a.split(','))\n"
      "    c = zlib.compressobj(lv, zlib.DEFLATED, -15, 9, st)\n"
      "    open(sys.argv[1] + str(i), 'wb').write(c.compress(d) + c.flush())\n";
  std::string line = "python3 -c " + ShellQuote(script) + " " + ShellQuote((dir.path() / "in").string());
  for (auto [level, strategy] : settings)
    line += " " + std::to_string(level) + "," + std::to_string(strategy);
  // The streams keep the order of settings, so callers can pair them by index after checking that
  // the result is not empty.
  std::vector<Bytes> streams;
  if (RunShell(dir.path(), line).exit != 0) return streams;
  for (size_t i = 0; i < settings.size(); ++i)
    streams.push_back(ReadFile(dir.path() / ("in" + std::to_string(i))));
  return streams;
}

std::vector<std::string> CheckWithPythonZlib(const std::vector<ZlibCase>& cases) {
  std::vector<std::string> failures;
  TempDir dir;
  // Each line of the list is a file base, a tab and the case's name, so a name must hold no tab or
  // line break. Both pointers of a case have to be valid during this call.
  std::string list;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string base = (dir.path() / ("c" + std::to_string(i))).string();
    WriteFile(base + ".raw", *cases[i].original);
    WriteFile(base + ".def", *cases[i].compressed);
    list += base + "\t" + cases[i].name + "\n";
  }
  WriteText(dir.path() / "cases.txt", list);
  const char* script =
      "import sys, zlib\n"
      "for line in open(sys.argv[1]):\n"
      "    base, name = line.rstrip('\\n').split('\\t')\n"
      "    raw = open(base + '.raw', 'rb').read()\n"
      "    comp = open(base + '.def', 'rb').read()\n"
      "    try:\n"
      "        d = zlib.decompressobj(-15)\n"
      "        out = d.decompress(comp) + d.flush()\n"
      "        if not d.eof:\n"
      "            print(name, 'stream has no final block')\n"
      "        elif d.unused_data:\n"
      "            print(name, 'bytes after the final block:', len(d.unused_data))\n"
      "        elif out != raw:\n"
      "            print(name, 'decoded', len(out), 'bytes, expected', len(raw))\n"
      "    except zlib.error as e:\n"
      "        print(name, 'zlib error:', e)\n"
      "print('checked', sum(1 for _ in open(sys.argv[1])))\n";
  ShellResult r = RunShell(dir.path(), "python3 -c " + ShellQuote(script) + " cases.txt");
  std::istringstream lines(r.output);
  std::string line;
  bool sawSummary = false;
  while (std::getline(lines, line)) {
    // rfind from position 0 is a test for the start of the line. A case's name must not begin with
    // this word, or its failure line would be taken for the summary.
    if (line.rfind("checked ", 0) == 0) {
      sawSummary = line == "checked " + std::to_string(cases.size());
    } else {
      failures.push_back(line);
    }
  }
  // No failure lines is not enough for a pass: a script that died early could print none. With 3
  // cases the summary has to read "checked 3".
  if (r.exit != 0 || !sawSummary) {
    failures.push_back("the python3 check did not complete (exit " + std::to_string(r.exit) + ")");
  }
  return failures;
}

}  // namespace csk::test
