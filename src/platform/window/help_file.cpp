// Parsing the help file: a line scanner that opens topics at their heading lines and gathers blocks, and
// an inline reader that splits a block's text into runs. Problems are collected, never fatal: a viewer
// shows what it can read, and the file's own test lists what is wrong.
#include "platform/window/help_file.h"

#include <algorithm>
#include <cstdlib>

#include "platform/files/ansi_text.h"
#include "platform/files/dos_files.h"

namespace csk {
namespace {

std::string Trim(const std::string& text) {
  // Text of only blanks and tabs is caught first, as substr would throw on npos. For "  ab " the
  // first is 2 and the last 3, giving a length of 2.
  const size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

bool IsDigits(const std::string& text) {
  // Nine digits at most keep the number within an int for atoi. A sign is refused, so no context
  // is negative and -1 stays free to mean none.
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// "[context N] Title": true with the number and the title; false for any other line.
bool ReadHeading(const std::string& line, int& context, std::string& title, bool& malformed) {
  static const std::string kHead = "[context ";
  malformed = false;
  // The marker must stand at the very start of the line, in lower case; an indented one is
  // ordinary text.
  if (line.compare(0, kHead.size(), kHead) != 0) return false;
  const size_t close = line.find(']');
  // A missing ']' gives an empty number, which fails the digit test, so close is valid further
  // down. In "[context 12] Printing" the head takes 9 characters, ']' is at 11, and the number is
  // the 2 characters between.
  const std::string number =
      close == std::string::npos ? "" : Trim(line.substr(kHead.size(), close - kHead.size()));
  if (!IsDigits(number)) {
    malformed = true;
    return false;
  }
  context = std::atoi(number.c_str());
  title = Trim(line.substr(close + 1));
  return true;
}

// Splits a block's text into runs; problems go to the list with the block's line.
class InlineReader {
 public:
  // One reader serves one block and one Read: bold starts off, and Read moves the runs out.
  InlineReader(std::vector<std::string>& problems, std::vector<std::pair<int, int>>& links, int line)
      : problems_(problems), links_(links), line_(line) {}

  std::vector<HelpRun> Read(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      // A backslash makes the next character plain text, so it can show '*' or '{'. One at the
      // very end of the text stands for itself.
      if (c == '\\' && i + 1 < text.size()) {
        Add(std::string(1, text[++i]), kNoLink);
      } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
        bold_ = !bold_;
        ++i;
      } else if (c == '{' && ReadLink(text, i)) {
        // ReadLink moved i to the closing brace.
      } else {
        // Also takes the '{' of a link that could not be read: ReadLink left i alone, so the
        // faulty link shows as it was written.
        Add(std::string(1, c), kNoLink);
      }
    }
    // Only reported: the text stays bold to the end of its block, and the next block starts plain.
    if (bold_) Problem("bold text is not closed with **");
    return std::move(runs_);
  }

 private:
  // "{shown text|N}" starting at text[i]; on success i is left at the '}'.
  bool ReadLink(const std::string& text, size_t& i) {
    std::string shown;
    size_t j = i + 1;
    for (; j < text.size() && text[j] != '|' && text[j] != '}'; ++j) {
      if (text[j] == '\\' && j + 1 < text.size()) ++j;
      shown += text[j];
    }
    // In "{Printing|12}" the scan stops at the '|' at 9 and finds the '}' at 12, so the number is
    // the 2 characters from 10. An escaped '|' or '}' does not end the shown text.
    const size_t close = j < text.size() && text[j] == '|' ? text.find('}', j) : std::string::npos;
    const std::string number = close == std::string::npos ? "" : Trim(text.substr(j + 1, close - j - 1));
    if (shown.empty() || !IsDigits(number)) {
      Problem("a link needs the form {shown text|context}");
      return false;
    }
    const int context = std::atoi(number.c_str());
    Add(shown, context);
    // Kept for the end of Parse, since the topic it leads to may come later in the file.
    links_.emplace_back(line_, context);
    // The loop in Read then steps past the brace.
    i = close;
    return true;
  }

  void Add(const std::string& text, int link) {
    // Read hands over plain text one character at a time, and this joins it into whole runs. Links
    // are never joined, so two side by side stay separate.
    if (!runs_.empty() && runs_.back().bold == bold_ && runs_.back().link == link && link == kNoLink) {
      runs_.back().text += text;
      return;
    }
    runs_.push_back(HelpRun{text, bold_, link});
  }

  void Problem(const std::string& what) {
    // Parse sorts by the number after "line ", so this form must be kept by whoever adds a
    // problem.
    problems_.push_back("line " + std::to_string(line_) + ": " + what);
  }

  std::vector<std::string>& problems_;
  std::vector<std::pair<int, int>>& links_;
  int line_;
  bool bold_ = false;
  std::vector<HelpRun> runs_;
};

// Upper-cased words of a text: runs of letters and digits.
std::vector<std::string> WordsOf(const std::string& text) {
  // Bytes from 0xC0 up count as letters, for the accented ones of the ANSI set. "Copy-paste 2"
  // gives COPY, PASTE and 2.
  std::vector<std::string> words;
  std::string word;
  for (char c : AnsiUpper(text)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u >= 0xC0) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

bool HelpFile::Parse(const std::string& text) {
  topics_.clear();
  problems_.clear();
  std::vector<std::pair<int, int>> links;  // (line, context) of every link, checked at the end
  // Points into topics_, whose push_back may move the topics; it is therefore used up by endTopic
  // before a push and set again right after.
  HelpTopic* topic = nullptr;
  std::string blockText;
  HelpBlockKind blockKind = HelpBlockKind::kParagraph;
  int blockLine = 0;
  bool strayText = false;

  auto endBlock = [&]() {
    // Does nothing when no text is waiting, so it can be called at any boundary.
    if (topic != nullptr && !blockText.empty()) {
      InlineReader reader(problems_, links, blockLine);
      topic->blocks.push_back(HelpBlock{blockKind, reader.Read(blockText)});
    }
    blockText.clear();
  };
  auto endTopic = [&]() {
    endBlock();
    if (topic == nullptr) return;
    // Blank lines before the next heading are not part of the body; the last line's own line end
    // goes too.
    std::string& s = topic->source;
    while (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
  };

  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped before anything else, so a comment line neither ends a paragraph nor enters the
    // source, yet it still counts in the line numbers.
    if (!line.empty() && line[0] == ';') continue;

    int context = 0;
    std::string title;
    bool malformed = false;
    if (ReadHeading(line, context, title, malformed)) {
      endTopic();
      // Tested before the push, or the topic would find itself. Both topics are kept, but Find
      // returns the first.
      if (Find(context) != nullptr) {
        problems_.push_back("line " + std::to_string(number) + ": context " + std::to_string(context) +
                            " is given twice");
      }
      topics_.push_back(
          HelpTopic{context, title.empty() ? "Topic " + std::to_string(context) : title, {}, "", number});
      topic = &topics_.back();
      continue;
    }
    // Only noted; the line then goes on as ordinary text of the current topic.
    if (malformed)
      problems_.push_back("line " + std::to_string(number) + ": a heading needs the form [context N]");
    const std::string trimmed = Trim(line);
    if (topic == nullptr) {
      // Reported once, however many lines precede the first heading.
      if (!trimmed.empty() && !strayText) {
        problems_.push_back("line " + std::to_string(number) + ": text before the first topic");
        strayText = true;
      }
      continue;
    }
    topic->source += line + "\r\n";
    if (trimmed.empty()) {
      endBlock();
      continue;
    }
    // Tested on the trimmed line, so indented markers count too. The blank is required, which
    // keeps a line starting with "**" from being a bullet.
    const bool heading = trimmed.size() >= 2 && trimmed.compare(0, 2, "# ") == 0;
    const bool bullet = trimmed.size() >= 2 && trimmed.compare(0, 2, "* ") == 0;
    if (heading || bullet) {
      endBlock();
      blockKind = heading ? HelpBlockKind::kHeading : HelpBlockKind::kBullet;
      blockLine = number;
      blockText = Trim(trimmed.substr(2));
      if (heading) endBlock();  // a heading is one line: the next line starts a paragraph
      continue;
    }
    // An item goes on over indented lines only; a line at the margin after it starts a paragraph.
    const bool indented = line[0] == ' ' || line[0] == '\t';
    // After "* one", an indented "more" makes the item "one more", while "more" at the margin
    // becomes a paragraph.
    if (blockKind == HelpBlockKind::kBullet && !indented) endBlock();
    if (blockText.empty()) {
      blockKind = HelpBlockKind::kParagraph;
      blockLine = number;
      blockText = trimmed;
    } else {
      blockText += " " + trimmed;
    }
  }
  // No heading follows the last topic, and its final block must be read before the links are
  // checked.
  endTopic();

  for (const auto& [line, context] : links) {
    if (Find(context) == nullptr) {
      problems_.push_back("line " + std::to_string(line) + ": a link to context " + std::to_string(context) +
                          ", which no topic has");
    }
  }
  // In the order of the lines they are on.
  std::stable_sort(problems_.begin(), problems_.end(), [](const std::string& a, const std::string& b) {
    // atoi stops at the colon. The sort is needed because link problems are added last, and a
    // block's problems carry its first line but are found only at its end.
    return std::atoi(a.c_str() + 5) < std::atoi(b.c_str() + 5);  // after "line "
  });
  // True with problems too, as long as there is one topic to show.
  return !topics_.empty();
}

const HelpTopic* HelpFile::Find(int context) const {
  const int i = IndexOf(context);
  // The pointer holds only until the topics are parsed again or the file is replaced.
  return i < 0 ? nullptr : &topics_[static_cast<size_t>(i)];
}

int HelpFile::IndexOf(int context) const {
  for (size_t i = 0; i < topics_.size(); ++i) {
    if (topics_[i].context == context) return static_cast<int>(i);
  }
  return -1;
}

std::vector<const HelpTopic*> HelpFile::SearchTitles(const std::string& query) const {
  const std::vector<std::string> wanted = WordsOf(query);
  std::vector<const HelpTopic*> found;
  for (const HelpTopic& t : topics_) {
    const std::vector<std::string> words = WordsOf(t.title);
    const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
      // Each wanted word must begin some word of the title, in any order: "fi pr" finds "Printing
      // Files". With no words wanted, every topic matches.
      return std::any_of(words.begin(), words.end(),
                         [&](const std::string& tw) { return tw.compare(0, w.size(), w) == 0; });
    });
    if (all) found.push_back(&t);
  }
  std::stable_sort(found.begin(), found.end(), [](const HelpTopic* a, const HelpTopic* b) {
    return AnsiUpper(a->title) < AnsiUpper(b->title);
  });
  return found;
}

bool LoadHelpFile(const std::string& dosPath, HelpFile& file) {
  DosFile f;
  if (DosOpen(dosPath, DosAccess::kReadOnly, f) != kDosOk) return false;
  uint32_t size = 0;
  std::string text;
  uint32_t got = 0;
  bool ok = DosSize(f, size) == kDosOk;
  if (ok && size > 0) {
    text.resize(size);
    ok = DosRead(f, text.data(), size, got) == kDosOk;
    // Cut to what was read, so no zero bytes are parsed after a short read.
    text.resize(got);
  }
  DosClose(f);
  // A failed read leaves file untouched. An empty file has no topics, so Parse makes it a failure
  // as well.
  return ok && file.Parse(text);
}

std::string PlainText(const HelpTopic& topic) {
  std::string out;
  for (const HelpBlock& b : topic.blocks) {
    // A blank line separates blocks; bold and link targets are dropped and only the shown text
    // stays.
    if (!out.empty()) out += "\r\n\r\n";
    if (b.kind == HelpBlockKind::kBullet) out += "- ";
    for (const HelpRun& r : b.runs) out += r.text;
  }
  return out;
}

}  // namespace csk
