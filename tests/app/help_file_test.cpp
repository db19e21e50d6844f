// The help file's model: topics by context with the first as contents, blocks and runs of the format,
// the problems a faulty file reports, the search over titles, and the program's own CSK.HLP, which must
// have a topic for every context the program opens and links that all lead somewhere.
#include "platform/window/help_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_fixture.h"

namespace csk::test {
namespace {

// A compact picture of a topic's blocks: H| heading, P| paragraph, *| item; runs as text, [b:bold],
// [link->N].
std::string Shape(const HelpTopic& t) {
  std::string out;
  for (const HelpBlock& b : t.blocks) {
    switch (b.kind) {
      case HelpBlockKind::kHeading:
        out += "H|";
        break;
      case HelpBlockKind::kParagraph:
        out += "P|";
        break;
      case HelpBlockKind::kBullet:
        out += "*|";
        break;
    }
    for (const HelpRun& r : b.runs) {
      if (r.link != kNoLink) {
        out += "[" + r.text + (r.bold ? "(b)" : "") + "->" + std::to_string(r.link) + "]";
      } else if (r.bold) {
        out += "[b:" + r.text + "]";
      } else {
        out += r.text;
      }
    }
    out += "\n";
  }
  return out;
}

TEST(HelpFile, TopicsOpenAtTheirHeadingsAndTheFirstIsTheContents) {
  HelpFile f;
  ASSERT_TRUE(f.Parse("; a comment\n[context 7] Contents\r\nSee {marking|235}.\r\n[context 235]\nMark.\n"));
  ASSERT_EQ(f.Topics().size(), 2u);
  EXPECT_EQ(f.Contents()->context, 7);
  EXPECT_EQ(f.Find(7)->title, "Contents");
  EXPECT_EQ(f.Find(235)->title, "Topic 235");  // no title given
  EXPECT_EQ(f.Find(235)->source, "Mark.");
  EXPECT_EQ(f.IndexOf(235), 1);
  EXPECT_EQ(f.Find(999), nullptr);
  EXPECT_TRUE(f.Problems().empty());
  EXPECT_FALSE(f.Parse("no topics here\n"));
}

TEST(HelpFile, BlocksAndRunsFollowTheMarkup) {
  struct Case {
    const char* body;
    const char* shape;
  };
  const Case cases[] = {
      {"One line\nand the next\n\nA second paragraph", "P|One line and the next\nP|A second paragraph\n"},
      {"# Heading\nText under it", "H|Heading\nP|Text under it\n"},
      {"* First\n  goes on\n* Second\nBack at the margin",
       "*|First goes on\n*|Second\nP|Back at the margin\n"},
      {"Some **bold** words", "P|Some [b:bold] words\n"},
      {"Go to {the first topic|1} now", "P|Go to [the first topic->1] now\n"},
      {"A **{bold link|1}** here", "P|A [bold link(b)->1] here\n"},
      {"Literal \\*\\* and \\{x|1\\} and \\\\", "P|Literal ** and {x|1} and \\\n"},
      {"**2** * 3", "P|[b:2] * 3\n"},
      {"A {link that\n  spans|1} lines", "P|A [link that spans->1] lines\n"},
  };
  for (const Case& c : cases) {
    HelpFile f;
    ASSERT_TRUE(f.Parse(std::string("[context 1] T\n") + c.body + "\n"));
    EXPECT_EQ(Shape(f.Topics()[0]), c.shape) << c.body;
    EXPECT_TRUE(f.Problems().empty()) << c.body << ": " << (f.Problems().empty() ? "" : f.Problems()[0]);
  }
}

TEST(HelpFile, AFaultyFileNamesItsProblemsByLine) {
  HelpFile f;
  ASSERT_TRUE(
      f.Parse("stray text\n"                  // 1
              "[context 1] A\n"               // 2
              "See {nowhere|42}.\n"           // 3
              "Open **bold\n"                 // 4
              "\n"                            // 5
              "A {broken link} stays text\n"  // 6
              "[context x] B\n"               // 7
              "[context 1] Again\n"));        // 8
  const std::vector<std::string> expected = {
      "line 1: text before the first topic",
      "line 3: bold text is not closed with **",
      "line 3: a link to context 42, which no topic has",
      "line 6: a link needs the form {shown text|context}",
      "line 7: a heading needs the form [context N]",
      "line 8: context 1 is given twice",
  };
  EXPECT_EQ(f.Problems(), expected);
  EXPECT_EQ(f.Find(1)->title, "A");  // the first of a context counts
  EXPECT_EQ(PlainText(*f.Find(1)), "See nowhere. Open bold\r\n\r\nA {broken link} stays text [context x] B");
}

TEST(HelpFile, SearchFindsTitlesByTheBeginningsOfTheirWordsSortedByTitle) {
  HelpFile f;
  ASSERT_TRUE(
      f.Parse("[context 1] Contents\n[context 2] Viewing an Archive\n[context 3] Unzipping an archive\n"
              "[context 4] The Text Viewer\n"));
  auto contexts = [&](const std::string& query) {
    std::vector<int> out;
    for (const HelpTopic* t : f.SearchTitles(query)) out.push_back(t->context);
    return out;
  };
  EXPECT_EQ(contexts(""), (std::vector<int>{1, 4, 3, 2}));
  EXPECT_EQ(contexts("arch"), (std::vector<int>{3, 2}));
  EXPECT_EQ(contexts("ARCHIVE unz"), (std::vector<int>{3}));
  EXPECT_EQ(contexts("view"), (std::vector<int>{4, 2}));
  EXPECT_EQ(contexts("rchive"), (std::vector<int>{}));  // words are matched from their beginnings
}

class ProgramHelpFile : public ShellTest {};

TEST_F(ProgramHelpFile, HasATopicForEveryContextTheProgramOpensAndNoProblems) {
  const std::filesystem::path built = std::filesystem::path(CSK_BINARY_DIR) / "CSK.HLP";
  ASSERT_TRUE(std::filesystem::exists(built)) << "the build copies resources/CSK.HLP beside the program";
  std::filesystem::copy_file(built, C() / "PROG" / "CSK.HLP");
  HelpFile f;
  ASSERT_TRUE(LoadHelpFile("C:\\PROG\\CSK.HLP", f));
  EXPECT_EQ(f.Problems(), std::vector<std::string>{});
  // The main window, the mark, zip, unzip and copy dialogs, the archive viewer and the text viewer.
  for (int context : {125, 235, 370, 310, 395, 130, 190}) {
    const HelpTopic* t = f.Find(context);
    ASSERT_NE(t, nullptr) << context;
    EXPECT_GT(PlainText(*t).size(), 300u) << context << " tells how to work that part";
  }
  // The contents topic leads to each of them.
  std::vector<int> linked;
  for (const HelpBlock& b : f.Contents()->blocks) {
    for (const HelpRun& r : b.runs) {
      if (r.link != kNoLink) linked.push_back(r.link);
    }
  }
  for (int context : {125, 235, 370, 310, 395, 130, 190}) {
    EXPECT_NE(std::find(linked.begin(), linked.end(), context), linked.end()) << context;
  }
}

}  // namespace
}  // namespace csk::test
