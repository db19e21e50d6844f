// Recovering the members of a damaged archive into a new one: what Engine::SalvageArchive (salvage.cpp)
// reports, member by member. A member is recovered only when its data decoded to the right size and CRC-32;
// every other member it came across is listed as lost, with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace csk {

// Why a member could not be recovered.
enum class SalvageLoss : uint8_t {
  kNone,            // recovered
  kEncrypted,       // its data is encrypted and cannot be checked
  kMethod,          // a compression method the engine does not decode
  kTruncated,       // the file ends inside its data
  kDamaged,         // its data does not decode, or decodes to another size or CRC-32
  kUnchecked,       // it decodes, but no header or data descriptor holds a CRC-32 to check it against
  kNoLocalHeader,   // the directory lists it, but its local header is not where the directory says
};

struct SalvagedMember {
  std::string name;              // the stored name, as its header holds it
  SalvageLoss loss = SalvageLoss::kNone;
  uint64_t localOffset = 0;      // where its local header was found (or, for kNoLocalHeader, was said to be)
  uint64_t size = 0;             // uncompressed bytes (recovered members)
  bool fromDirectory = false;    // name, times, comment and attributes came from the central directory
  uint16_t flags = 0;            // its general-purpose flags (bit 11: the name is UTF-8)
};

struct SalvageReport {
  std::vector<SalvagedMember> members;  // in the order of the input file
  bool endRecordFound = false;          // the input has an end record that names a central directory
  bool directorySound = false;          // every member the end record counts has a matching central header
  uint32_t endRecordCount = 0;          // the member count of the end record (when found)
  uint32_t unseen = 0;                  // members the end record counts that were found nowhere
  bool tailLost = false;                // neither an end record nor a central header is left: members
                                        // after the last one found may be missing unseen
  bool outputWritten = false;           // the new archive is complete under its name

  uint32_t Recovered() const {
    uint32_t n = 0;
    for (const SalvagedMember& m : members) n += m.loss == SalvageLoss::kNone ? 1 : 0;
    return n;
  }
  // Members lost: those listed as lost, and those the end record counts that were found nowhere.
  uint32_t Lost() const { return static_cast<uint32_t>(members.size()) - Recovered() + unseen; }
  // True when no member is known to be lost: every one found was recovered, the end record counts no
  // more, and some of the directory is left to say where the members end.
  bool Complete() const { return Lost() == 0 && !tailLost; }
};

// The sentence for a loss ("its data is damaged"), without a full stop.
const char* SalvageLossText(SalvageLoss loss);

}  // namespace csk
