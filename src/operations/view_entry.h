// The archive viewer's members: one ViewEntry per member in central-directory order, the 54-column line
// that shows it, the totals text and the parts of a name. A member keeps its whole name; only the shown
// line cuts the file name to its 12 columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/directory.h"

namespace csk {

constexpr size_t kViewCommentShown = 100;  // characters of a stored comment the viewer holds
constexpr size_t kViewCommentEdit = 69;    // characters the comment field takes
constexpr size_t kViewLineWidth = 54;

struct ViewEntry {
  std::string storedName;              // the stored name in its Windows-1252 form, for selecting the member again
  std::string wholeName;               // the stored name byte for byte: two names may share one 1252 form
  std::string name;                    // every slash turned into a backslash
  std::optional<std::string> comment;  // the first 100 characters of the stored comment; none without one
  uint32_t uncompressedSize = 0;
  uint32_t compressedSize = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint16_t index = 0;  // position in the central directory, from 0
  bool edited = false;
};

// The entries of a list read with comments, in its order.
std::vector<ViewEntry> MakeViewEntries(const EntryList& list);

// Columns 1-12 the file name without directory, 13-24 and 25-36 the compressed and uncompressed sizes
// with commas, right-aligned, two blanks, the date "mm-dd-yy", two blanks, the time "hh:mmt".
std::string ViewLine(const ViewEntry& entry);

// FormatCount(uncompressed) + " bytes compressed to " + FormatCount(compressed) + " bytes in " + N + "
// files."
std::string ViewTotalsText(uint64_t uncompressed, uint64_t compressed, size_t members);

// The directory part of a backslashed name ("SRC" for SRC\MAIN.C), empty without one; and the file name.
std::string MemberDirectory(const std::string& name);
std::string MemberFileName(const std::string& name);

}  // namespace csk
