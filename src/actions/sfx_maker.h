// The self-extractor maker shared by `csk sfx` and ZIP2EXE.EXE: the stub program followed by an archive
// whose every offset (local header offsets in the central directory, the end record's directory offset, the
// Zip64 end record and its locator) is moved by the stub's length, so that the result is both a program
// and an archive that any reader opens without offset warnings. Host paths throughout; no engine, no Qt.
#pragma once

#include <cstdint>
#include <string>

namespace csk::sfx {

// The stub's file name, built beside csk, caskell and ZIP2EXE.EXE.
constexpr const char* kStubFileName = "csk_sfx_stub";

// The host path of the stub beside the running program (found through /proc/self/exe).
std::string StubBesideProgram();

// NAME.EXE for an archive name: the file name with its extension (if any) replaced by "EXE". Only the last
// path component counts; a dot in a folder name is no extension.
std::string ExeNameFor(const std::string& archiveFileName);

struct MakeSummary {
  uint64_t stubBytes = 0;
  uint64_t members = 0;
  uint64_t outputBytes = 0;
};

// Writes outPath: the stub, then the archive with its offsets adjusted. The output is written under a
// temporary name in its folder and renamed only once complete (an existing file of that name is replaced),
// with the mode 0755 as the umask allows. An input that is not a sound single-disk archive with members is
// refused. False, with a sentence in error (no trailing full stop), when nothing was written.
bool MakeSelfExtractor(const std::string& stubPath, const std::string& archivePath, const std::string& outPath,
                       MakeSummary& summary, std::string& error);

}  // namespace csk::sfx
