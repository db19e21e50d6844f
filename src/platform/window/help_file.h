// The help file's model, without the toolkit: a plain text file of topics, each opened by a line
// "[context N] Title", whose body is read into headings, paragraphs and bulleted items made of runs of
// plain, bold and link text. The first topic is the contents topic. The format, line by line:
//
//   ; comment            a line starting with ';' is skipped
//   [context 235] Title  starts the topic of context 235 (the title may be left out)
//   # Heading            a heading (one line)
//   * Item               a bulleted item; indented lines below it continue it
//   other text           a paragraph; the lines that follow it continue it up to a blank line
//
// Inside a block: **bold** turns bold on and off, {shown text|235} links to context 235, and a backslash
// takes the next character as it is (\*, \{, \}, \|, \\).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace csk {

constexpr int kNoLink = -1;

struct HelpRun {
  std::string text;
  bool bold = false;
  int link = kNoLink;  // the context a link leads to
};

enum class HelpBlockKind : uint8_t { kParagraph, kHeading, kBullet };

struct HelpBlock {
  HelpBlockKind kind = HelpBlockKind::kParagraph;
  std::vector<HelpRun> runs;
};

struct HelpTopic {
  int context = 0;
  std::string title;  // "Topic N" when the heading line gives none
  std::vector<HelpBlock> blocks;
  std::string source;  // the body's lines as written, joined by "\r\n"
  int line = 0;        // the heading line's number, from 1
};

class HelpFile {
 public:
  // Reads the text (Windows-1252, lines ended by LF or CR LF). False when it holds no topic.
  bool Parse(const std::string& text);

  const std::vector<HelpTopic>& Topics() const { return topics_; }
  // The first topic of that context, or nullptr.
  const HelpTopic* Find(int context) const;
  // The index of the context's topic in file order, or -1.
  int IndexOf(int context) const;
  // The contents topic (the first in the file), or nullptr.
  const HelpTopic* Contents() const { return topics_.empty() ? nullptr : &topics_.front(); }

  // Topics whose title has, for every word of the query, a word beginning with it (without regard to
  // case), sorted by title. An empty query gives every topic.
  std::vector<const HelpTopic*> SearchTitles(const std::string& query) const;

  // What is wrong with the file, one line each ("line 12: ..."): a link to a context no topic has, a
  // context given twice, an unclosed link or bold, a heading line that cannot be read.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::vector<HelpTopic> topics_;
  std::vector<std::string> problems_;
};

// Reads the file (a DOS path) through the DOS file services and parses it. False when it cannot be read
// or holds no topic.
bool LoadHelpFile(const std::string& dosPath, HelpFile& file);

// The topic's text without formatting: blocks joined by blank lines, bullets as "- ".
std::string PlainText(const HelpTopic& topic);

}  // namespace csk
