// The texts of the mark dialog's counters and of its focused file's details, and the counting of a
// selection, without the toolkit: "Marked Files" is the count padded with blanks to 6 characters;
// "Marked Bytes" and a file's size carry commas between groups of three digits only when they have 4 to 9
// digits; the details line is the size right-aligned to 10, then the date "nnn dd, yyyy" and the time
// "hh:mmt", three blanks apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"

namespace csk {

constexpr const char* kDetailDatePicture = "nnn dd, yyyy";
constexpr const char* kDetailTimePicture = "hh:mmt";

std::string MarkedFilesText(int count);
// Decimal, with commas for 4 to 9 digits, without for 10 digits or more.
std::string MarkedBytesText(int64_t bytes);
std::string DetailsText(uint32_t size, DosDateTime stamp);

// The total size of the named files of dir, each looked up with the mark search (0 when not found).
int64_t SelectionBytes(const std::string& dir, const std::vector<std::string>& names);

}  // namespace csk
