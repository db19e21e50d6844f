// The text viewer's lines: a file read once into memory and cut into list lines of at most 256
// characters, each with its 0-based index and the file offset of its first byte; the status line of the
// current line; and the search of Find and Next. No windowing here, so that the rules can be tested alone.
// The bytes are held once, as read; a line is a run of them (its text never crosses a removed line end),
// so a record is only its offset and length: a file of 3 million lines costs 18 MB of records beside its
// own bytes, where a copy of every text would double the file in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace csk {

constexpr size_t kTextBlockSize = 4096;    // bytes read at a time
constexpr size_t kMaxTextLineLength = 256; // characters of one list line; a longer line continues below
constexpr size_t kStatusNumberWidth = 10;  // each number of the status line is padded to this width

// One line as the list shows it.
struct TextLine {
  std::string_view text;  // without its line end; valid while the TextLines holding it live unchanged
  int32_t index = 0;      // 0-based position among the lines
  uint32_t offset = 0;    // file offset of the line's first byte
};

class TextLines {
 public:
  // Reads the file in 4096-byte blocks: a line feed ends a line (a carriage return directly before it is
  // dropped); a 257th character starts a new line; what is left at the end is the last line. Every other
  // byte is kept as it is. A file that cannot be opened (or not held in memory) leaves no lines; false then.
  bool Load(const std::string& path);
  // The same rules over bytes in memory (tests and the benchmark use it directly).
  void LoadBytes(std::string_view bytes);
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(offsets_.size()); }
  // Line n, 1 <= n <= Count(); an empty record for any other n.
  TextLine Line(int32_t n) const;

  // "Line number: N  File Offsets - start: S  end: E", N the line number, S its offset, E = S + its
  // length + 2 (the line end it is taken to have), each padded with blanks to 10 characters. Without any
  // line, N, S and E are 0: there is no line to measure.
  std::string StatusLine(int32_t current) const;

  // The first line from `from` (1-based) to the last whose text holds the search text: compared as they
  // are when caseSensitive, otherwise after folding a-z to A-Z in the line (the search text is expected
  // folded already, see FoldSearchText). 0 when none does, when from is past the last line, and for an
  // empty search text.
  int32_t Find(const std::string& searchText, bool caseSensitive, int32_t from) const;

  // Bytes held for the file and for the line records (the benchmark reports them).
  size_t MemoryUsed() const;

 private:
  void AddLines(const char* begin, const char* end, bool lineFeed);

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  std::vector<uint32_t> offsets_;
  std::vector<uint16_t> lengths_;
};

// The search text as Find keeps it: folded a-z to A-Z unless the search is case-sensitive.
std::string FoldSearchText(const std::string& text, bool caseSensitive);

}  // namespace csk
