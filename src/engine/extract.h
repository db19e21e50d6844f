// Extraction and testing of archive members: which members, under which output names, with which
// call-backs, and the per-member routine that checks a member, creates the output file, runs the decoder
// for its method through DecodeInput/DecodeOutput, restores the date and time and verifies the CRC-32.
// The operations themselves are Engine members (engine.h); this header holds what they share with tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace csk {

// True for a member that names a directory rather than a file ("DOCS/"): its bare file name is empty.
// Directories are never recreated, so extraction passes over such entries.
bool IsDirectoryEntry(std::string_view name);

// The cores this process may run on (its CPU affinity), at least 1: the number of workers that keeps every
// one of them busy (Engine::SetWorkers).
unsigned AvailableCores();

// The bare file name of a member name: what follows its last '/', '\\' or ':' (the whole name without one).
std::string_view BareName(std::string_view name);

// The path a stored name (UTF-8) is written to below a destination, made safe, one host name per element:
// '\\' and ':' separate as '/' does; a leading drive and every empty, "." and ".." component are left out (so
// that no name starts at a root or climbs out of the destination); controls and the characters
// " * < > ? | become '_'. For a directory entry ("DOCS/") every element is a folder; for a file member the
// last is its name, and the list is empty (or ends in a folder) when the name gives no file.
// dropped: whether a drive, a leading separator or ".." was left out.
std::vector<std::string> SafeMemberPath(std::string_view name, bool& dropped);

// A member whose version made by says Unix (high byte 3) and whose external attributes hold a mode in
// their high 16 bits; 0 otherwise.
uint32_t StoredUnixMode(uint16_t versionMadeBy, uint32_t externalAttributes);
// Whether that mode is a symbolic link's.
bool IsLinkMode(uint32_t mode);

// Whether a link's target, read from the folder that holds the link (depth folders below the
// destination), stays inside the destination wherever links along it lead: not empty and not absolute, no
// zero byte, its ".." components all at its start and no more of them than depth. (A ".." after another
// component could climb out of the folder a link on the way leads to.)
bool LinkStaysInside(std::string_view target, size_t depth);

}  // namespace csk
