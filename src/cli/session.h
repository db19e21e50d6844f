// Opening an archive named on csk's command line: host path to DOS path, the warning about an interrupted
// rewrite, and a clear sentence when the archive cannot be opened.
#pragma once

#include <string>

#include "engine/engine.h"

namespace csk::cli {

// Turns a host path into a DOS path through the file services. A path the drive map cannot express in 79
// characters gets a drive of its own (a free letter mapped onto its directory). False, with a sentence in
// error, when that fails too.
bool HostToDos(const std::string& hostPath, bool isDirectory, std::string& dosPath, std::string& error);

// The host path of a DOS path, for messages (the DOS path itself when it cannot be mapped).
std::string DosToHost(const std::string& dosPath);

// Opens the archive as the engine's current archive, for reading (deny-write). Prints a sentence to stderr
// and returns false when it cannot. Warns when a ".!!!" file that no rewrite holds lies beside the archive.
bool OpenArchiveArg(Engine& engine, const std::string& hostPath);

// The DOS path of the ".!!!" work file that a rewrite of the archive leaves while it runs (beside the file
// that a symbolic link of that name leads to).
std::string InterruptedRewritePath(const std::string& dosArchivePath);

// The ".!!!" file of an interrupted rewrite beside the archive: its DOS path, or empty when there is none
// (also when a rewrite that runs now holds it).
std::string LeftoverWorkFile(const std::string& dosArchivePath);

// Why an archive could not be opened with a share mode (result 32): "is being changed by another program"
// while another program rewrites it, "is being read by another program" while one only reads it.
std::string ShareConflictText(const std::string& dosArchivePath);

}  // namespace csk::cli
