// Loading a file into list lines, the status line and the line search of the text viewer.
#include "viewer/text_lines.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/dos_files.h"
#include "util/format.h"
#include "util/text.h"

namespace csk {
namespace {

constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;

// a-z to A-Z, every other byte as it is.
constexpr char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Padded(int64_t value) {
  std::string text = FormatNumber(value);
  PadRight(text, ' ', kStatusNumberWidth);
  return text;
}

// True when the folded needle stands in the text at i (the caller checked the first character).
bool FoldedMatchAt(const char* text, const std::string& needle) {
  for (size_t k = 1; k < needle.size(); ++k) {
    if (Fold(text[k]) != needle[k]) return false;
  }
  return true;
}

bool Holds(std::string_view line, const std::string& needle, bool caseSensitive) {
  if (line.size() < needle.size()) return false;
  if (caseSensitive) return line.find(needle) != std::string_view::npos;
  const char first = needle[0];
  // A folded first character may come from either case of the letter.
  const bool letter = first >= 'A' && first <= 'Z';
  const char lower = letter ? static_cast<char>(first - 'A' + 'a') : first;
  const char* p = line.data();
  const char* last = p + line.size() - needle.size();
  for (; p <= last; ++p) {
    if ((*p == first || *p == lower) && FoldedMatchAt(p, needle)) return true;
  }
  return false;
}

}  // namespace

void TextLines::Clear() {
  bytes_.reset();
  size_ = 0;
  offsets_.clear();
  offsets_.shrink_to_fit();
  lengths_.clear();
  lengths_.shrink_to_fit();
}

bool TextLines::Load(const std::string& path) {
  Clear();
  DosFile file;
  if (DosOpen(path, DosAccess::kReadOnly, file) != kDosOk) return false;
  uint32_t size = 0;
  if (DosSize(file, size) != kDosOk) return false;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[std::max<uint32_t>(size, 1)]);
  if (!bytes) return false;
  // Blocks of 4096 bytes until a short one; a file that grew meanwhile is read as far as it was long.
  size_t have = 0;
  for (;;) {
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(kTextBlockSize, size - have));
    uint32_t got = 0;
    if (want == 0 || DosRead(file, bytes.get() + have, want, got) != kDosOk) break;
    have += got;
    if (got < kTextBlockSize) break;
  }
  DosClose(file);
  bytes_ = std::move(bytes);
  size_ = have;
  LoadBytes(std::string_view(bytes_.get(), size_));
  return true;
}

void TextLines::LoadBytes(std::string_view bytes) {
  offsets_.clear();
  lengths_.clear();
  if (bytes.data() != bytes_.get()) {
    bytes_.reset(new char[std::max<size_t>(bytes.size(), 1)]);
    std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  // A guess of 40 bytes a line keeps the records from growing many times over a large file.
  offsets_.reserve(size_ / 40 + 16);
  lengths_.reserve(size_ / 40 + 16);
  const char* p = bytes_.get();
  const char* end = p + size_;
  while (p < end) {
    const char* feed = static_cast<const char*>(std::memchr(p, kLineFeed, static_cast<size_t>(end - p)));
    if (feed == nullptr) {
      AddLines(p, end, false);
      break;
    }
    AddLines(p, feed, true);
    p = feed + 1;
  }
}

// The bytes from begin to end, ended by a line feed or by the end of the file: cut into pieces of 256
// characters, since the 257th character of a line starts the next one. The last piece loses a carriage
// return that stands directly before the line feed. An empty run before a line feed is an empty line.
void TextLines::AddLines(const char* begin, const char* end, bool lineFeed) {
  const char* p = begin;
  do {
    const char* stop = std::min(end, p + kMaxTextLineLength);
    size_t length = static_cast<size_t>(stop - p);
    if (stop == end && lineFeed && length > 0 && stop[-1] == kCarriageReturn) --length;
    offsets_.push_back(static_cast<uint32_t>(p - bytes_.get()));
    lengths_.push_back(static_cast<uint16_t>(length));
    p = stop;
  } while (p < end);
}

TextLine TextLines::Line(int32_t n) const {
  if (n < 1 || n > Count()) return {};
  const size_t i = static_cast<size_t>(n - 1);
  return {std::string_view(bytes_.get() + offsets_[i], lengths_[i]), n - 1, offsets_[i]};
}

std::string TextLines::StatusLine(int32_t current) const {
  int64_t number = 0;
  int64_t start = 0;
  int64_t end = 0;
  const TextLine line = Line(current);
  if (Count() > 0) {
    number = current;
    start = line.offset;
    end = start + static_cast<int64_t>(line.text.size()) + 2;
  }
  return "Line number: " + Padded(number) + "  File Offsets - start: " + Padded(start) + "  end: " + Padded(end);
}

int32_t TextLines::Find(const std::string& searchText, bool caseSensitive, int32_t from) const {
  if (searchText.empty()) return 0;
  for (int32_t n = std::max(from, 1); n <= Count(); ++n) {
    if (Holds(Line(n).text, searchText, caseSensitive)) return n;
  }
  return 0;
}

size_t TextLines::MemoryUsed() const {
  return size_ + offsets_.capacity() * sizeof(uint32_t) + lengths_.capacity() * sizeof(uint16_t);
}

std::string FoldSearchText(const std::string& text, bool caseSensitive) {
  return caseSensitive ? text : UpperCase(text);
}

}  // namespace csk
