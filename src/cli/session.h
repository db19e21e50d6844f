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
// Whether HostToDos warns that a stored path will start at such a drive (on by default; off when no path
// given through HostToDos is stored, as with host names).
void WarnOfDeepStoredPaths(bool on);

// The host path of a DOS path, for messages (the DOS path itself when it cannot be mapped).
std::string DosToHost(const std::string& dosPath);

// The DOS path under which csk hands an archive to the engine, for reading and rewriting alike: the DOS path
// of its directory and its host name (a long name stays long on the host, and a new archive is created under
// it), or, when that cannot be named, the DOS path of the file. False, with a sentence in error, when neither
// can.
bool ArchiveDosPath(const std::string& hostArchive, std::string& dosPath, std::string& error);

// Warns on stderr when the engine would refuse to rewrite the archive because the temporary copy (".!!!")
// of an interrupted rewrite lies beside it (beside the file a symbolic link of that name leads to; not the
// work file of a rewrite that runs now), and tells how to recover the old archive from it.
void WarnIfRewriteInterrupted(const std::string& dosArchive, const std::string& hostArchive);

// Opens the archive as the engine's current archive, for reading (deny-write). Prints a sentence to stderr
// and returns false when it cannot. Warns when a ".!!!" file that no rewrite holds lies beside the archive.
bool OpenArchiveArg(Engine& engine, const std::string& hostPath);

// Why an archive could not be opened with a share mode (result 32): "is being changed by another program"
// while another program rewrites it, "is being read by another program" while one only reads it.
std::string ShareConflictText(const std::string& dosArchivePath);

}  // namespace csk::cli
