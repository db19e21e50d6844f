// The archive viewer's members and their lines.
#include "operations/view_entry.h"

#include <algorithm>

#include "engine/member_names.h"
#include "util/format.h"

namespace csk {
namespace {

// Text as wide as the column or wider comes back uncut, which also keeps the unsigned width -
// text.size() from wrapping. "1,234" in 12 columns gets 7 blanks in front.
std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::vector<ViewEntry> MakeViewEntries(const EntryList& list) {
  std::vector<ViewEntry> entries;
  entries.reserve(list.count);
  uint16_t index = 0;
  for (const ZipEntry* e = list.head; e != nullptr; e = e->next) {
    ViewEntry v;
    v.storedName = MemberNameAnsi(*e);  // the form the engine matches exact names in, and the one shown
    v.wholeName = std::string(e->Name());
    v.name = v.storedName;
    std::replace(v.name.begin(), v.name.end(), '/', '\\');
    const uint16_t commentLength = e->central.CommentLength();
    // Without a stored comment the optional stays empty, which keeps "no comment" apart from a
    // comment text.
    if (e->comment != nullptr && commentLength != 0) {
      // The comment is taken by its recorded length, not up to a terminator; of 250 bytes the
      // first 100 are kept.
      v.comment = std::string(reinterpret_cast<const char*>(e->comment),
                              std::min<size_t>(commentLength, kViewCommentShown));
    }
    v.uncompressedSize = e->central.UncompressedSize();
    v.compressedSize = e->central.CompressedSize();
    v.date = e->central.Date();
    v.time = e->central.Time();
    v.index = index++;
    entries.push_back(std::move(v));
  }
  return entries;
}

std::string ViewLine(const ViewEntry& entry) {
  // Works on the backslashed name, since MemberFileName does not split at '/'. SRC\MAIN.C gives
  // MAIN.C and 6 blanks; a longer file name is cut at 12, so the size columns start at the same
  // place.
  std::string file = MemberFileName(entry.name).substr(0, 12);
  file.resize(12, ' ');
  // The date is widened before the shift and fills the high word: date 0x5821 and time 0x6000 give
  // 0x58216000.
  const DosDateTime stamp = (DosDateTime{entry.date} << 16) | entry.time;
  return file + RightAligned(FormatCount(entry.compressedSize), 12) +
         RightAligned(FormatCount(entry.uncompressedSize), 12) + "  " + FormatFileDate(stamp) + "  " +
         FormatFileTime(stamp);
}

std::string ViewTotalsText(uint64_t uncompressed, uint64_t compressed, size_t members) {
  return FormatCount(static_cast<int64_t>(uncompressed)) + " bytes compressed to " +
         FormatCount(static_cast<int64_t>(compressed)) + " bytes in " + std::to_string(members) + " files.";
}

// The separator itself is dropped, and the last one counts: A\B\C.TXT gives A\B.
std::string MemberDirectory(const std::string& name) {
  const size_t slash = name.find_last_of("\\:");
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// A name that ends in a separator gives an empty file name.
std::string MemberFileName(const std::string& name) {
  const size_t slash = name.find_last_of("\\:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace csk
