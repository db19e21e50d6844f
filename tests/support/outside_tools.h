// The outside programs the tests use as black boxes (unzip, zip, 7zz, python3 with zipfile and zlib):
// whether one is there, shell lines run in a folder, and the checks that judge an archive or a deflate
// stream by what those programs make of it. A test that needs a missing program skips with a message
// naming it (CSK_REQUIRE_TOOL); a check inside a larger test that goes without one is named on stderr.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/sample_data.h"

namespace csk::test {

// True when the program is on the PATH (looked up once per program). The first time a program is missing,
// one line on stderr says that the checks using it are left out.
bool HaveTool(const std::string& name);
// True when python3 is there and imports the module (looked up once per module).
bool HavePythonModule(const std::string& module);

// The text quoted for sh: in single quotes, each quote inside written as '\''.
std::string ShellQuote(const std::string& text);

struct ShellResult {
  int exit = -1;       // the exit status, or 128 + the signal that ended the shell
  std::string output;  // standard output and standard error together
};
// Runs line with sh in the folder dir.
ShellResult RunShell(const std::filesystem::path& dir, const std::string& line);
// For ASSERT_TRUE and EXPECT_TRUE: line run in dir exits with 0; if not, the message gives the line, its
// exit status and its output.
::testing::AssertionResult ShellSucceeds(const std::filesystem::path& dir, const std::string& line);

// Each check returns an empty text when the program accepts the archive, else what went wrong.
// `unzip -t`: exit status 0 and "No errors detected".
std::string UnzipTest(const std::filesystem::path& archive);
// `7zz t`: exit status 0 and "Everything is Ok".
std::string SevenZipTest(const std::filesystem::path& archive);

// Python's zipfile over the archive: testzip finds no bad member, then every member is read.
struct ZipfileRead {
  std::string error;                                   // empty when zipfile read the whole archive
  std::vector<std::pair<std::string, Bytes>> members;  // name and bytes, in directory order
};
ZipfileRead ReadWithZipfile(const std::filesystem::path& archive);

// What `unzip -p` prints for the member called name (raw name bytes), or nothing when it fails.
std::optional<Bytes> UnzipMember(const std::filesystem::path& archive, const std::string& name);
// What `unzip -p` prints for the whole archive: every member it can decode, in directory order.
std::optional<Bytes> UnzipAll(const std::filesystem::path& archive);

// Raw deflate streams made by Python's zlib from data, one for each (level, strategy) pair; empty when
// python3 failed.
std::vector<Bytes> CompressWithPythonZlib(const Bytes& data,
                                          const std::vector<std::pair<int, int>>& settings);

// Raw deflate streams decoded by Python's zlib, each to be its original exactly, with nothing after the
// final block. Returns one line for each case that failed, naming the case and the reason.
struct ZlibCase {
  std::string name;
  const Bytes* original;
  const Bytes* compressed;
};
std::vector<std::string> CheckWithPythonZlib(const std::vector<ZlibCase>& cases);

}  // namespace csk::test

// Skips the current test when an outside program it needs is not installed.
#define CSK_REQUIRE_TOOL(name)                                                       \
  do {                                                                               \
    if (!::csk::test::HaveTool(name)) GTEST_SKIP() << (name) << " is not installed"; \
  } while (0)

// Skips the current test when python3 or one of its modules is not installed.
#define CSK_REQUIRE_PYTHON_MODULE(module)                                            \
  do {                                                                               \
    if (!::csk::test::HavePythonModule(module))                                      \
      GTEST_SKIP() << "python3 with its module " << (module) << " is not installed"; \
  } while (0)
