// Extraction and testing of archive members: which members, under which output names, with which
// call-backs, and the per-member routine that checks a member, creates the output file, runs the decoder
// for its method through DecodeInput/DecodeOutput, restores the date and time and verifies the CRC-32.
// The operations themselves are Engine members (engine.h); this header holds what they share with tests.
#pragma once

#include <cstdint>
#include <string_view>

namespace csk {

// True for a member that names a directory rather than a file ("DOCS/"): its bare file name is empty.
// Directories are never recreated, so extraction passes over such entries.
bool IsDirectoryEntry(std::string_view name);

// The cores this process may run on (its CPU affinity), at least 1: the number of workers that keeps every
// one of them busy (Engine::SetWorkers).
unsigned AvailableCores();

// The bare file name of a member name: what follows its last '/', '\\' or ':' (the whole name without one).
std::string_view BareName(std::string_view name);

}  // namespace csk
