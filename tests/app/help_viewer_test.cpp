// The help viewer driven as a user drives it: links clicked in the topic's text, the Contents, Back, <<
// and >> buttons pressed, a title searched for in the search dialog; and what it shows for a missing
// topic or file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "app_fixture.h"
#include "platform/window/application.h"
#include "platform/window/help.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace csk::test {
namespace {

// Puts a help file of three linked topics on the temporary C: drive, opens it with OpenHelp and
// works the viewer's real widgets with simulated clicks and keys. Press and ClickLink let the
// posted work run before they return, so the tests can read the outcome straight away from
// GetHelpViewerState and from the buttons' enabled state. The viewer is looked up by its title at
// each use, which is why a test opens help before it presses anything. Its history lasts as long
// as it stays open, so each test ends by closing it.
constexpr const char* kHelp =
    "[context 1] Contents\n"
    "* {Marking files|235}\n"
    "* {Unzipping an archive|310}\n"
    "[context 235] Marking Files\n"
    "Select files, then see {unzipping|310}.\n"
    "[context 310] Unzipping an Archive\n"
    "Choose **Go**.\n";

class HelpViewerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Qt needs its application object before the first widget is made.
    Application::Ensure();
    WriteText(C() / "PROG" / "CSK.HLP", kHelp);
  }
  void TearDown() override {
    CloseHelp();
    ShellTest::TearDown();
  }
  static constexpr const char* kPath = "C:\\PROG\\CSK.HLP";

  // Needs an open viewer, since the window found is dereferenced as it is.
  static Window& Viewer() { return *FindTopWindow(kHelpViewerTitle); }

  // Clicks the button of the viewer's command as the mouse would.
  static void Press(int command) {
    QTest::mouseClick(WidgetOf(Viewer().Item(command)), Qt::LeftButton);
    PumpAll();
  }

  // Clicks the link whose shown text is given, where it stands in the topic's text.
  static bool ClickLink(const QString& shown) {
    // Walks the document block by block and clicks the first anchor fragment whose whole text
    // equals the one given; false means that no such link was found.
    auto* browser = WidgetOf(Viewer())->findChild<QTextBrowser*>();
    if (browser == nullptr) return false;
    QTextDocument* doc = browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.charFormat().isAnchor() || f.text() != shown) continue;
        QTextCursor c(doc);
        // Aims at the middle of the link: "unzipping" has 9 characters, so the cursor stands 4
        // after its start. cursorRect answers in viewport coordinates, hence the click on the
        // viewport and not on the browser itself.
        c.setPosition(f.position() + f.length() / 2);
        const QPoint at = browser->cursorRect(c).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
        PumpAll();
        return true;
      }
    }
    return false;
  }
};

// The way back grows with each move: 235 to 310 by the link gives depth 1, then Contents gives 2.
// Two presses of Back return through 310 to 235, where the button is disabled again.
TEST_F(HelpViewerTest, LinksBackAndContentsMoveBetweenTopics) {
  ASSERT_TRUE(OpenHelp(nullptr, kPath, 235));
  HelpViewerState s = GetHelpViewerState();
  EXPECT_TRUE(s.open);
  EXPECT_EQ(s.context, 235);
  EXPECT_EQ(s.title, "Marking Files");
  EXPECT_EQ(s.text, "Select files, then see unzipping.");
  EXPECT_FALSE(s.canGoBack);
  EXPECT_FALSE(Viewer().Item(kHelpBackCommand).IsEnabled());

  ASSERT_TRUE(ClickLink("unzipping"));
  EXPECT_EQ(GetHelpViewerState().context, 310);
  EXPECT_EQ(GetHelpViewerState().backDepth, 1u);

  Press(kHelpContentsCommand);
  EXPECT_EQ(GetHelpViewerState().context, 1);
  EXPECT_EQ(GetHelpViewerState().backDepth, 2u);

  Press(kHelpBackCommand);
  EXPECT_EQ(GetHelpViewerState().context, 310);
  Press(kHelpBackCommand);
  s = GetHelpViewerState();
  EXPECT_EQ(s.context, 235);
  EXPECT_FALSE(s.canGoBack);
  EXPECT_FALSE(Viewer().Item(kHelpBackCommand).IsEnabled());
}

// The order is that of the headings in kHelp: 1, 235, 310.
TEST_F(HelpViewerTest, BrowseButtonsFollowTheFileOrderAndStopAtItsEnds) {
  ASSERT_TRUE(OpenHelp(nullptr, kPath, 1));
  EXPECT_FALSE(Viewer().Item(kHelpPreviousCommand).IsEnabled());
  Press(kHelpNextCommand);
  EXPECT_EQ(GetHelpViewerState().context, 235);
  Press(kHelpNextCommand);
  EXPECT_EQ(GetHelpViewerState().context, 310);
  EXPECT_FALSE(GetHelpViewerState().canGoNext);
  EXPECT_FALSE(Viewer().Item(kHelpNextCommand).IsEnabled());
  Press(kHelpPreviousCommand);
  EXPECT_EQ(GetHelpViewerState().context, 235);
}

TEST_F(HelpViewerTest, SearchGoesToTheTopicOfAMatchingTitle) {
  ASSERT_TRUE(OpenHelp(nullptr, kPath, 1));
  std::vector<std::string> listed;
  // Posted before the button is pressed, because the search dialog runs its own loop and Press
  // comes back after it has closed. The function runs inside that loop, so its reference to the
  // local list is still valid.
  Application::Instance()->Post([&]() {
    Window* search = Application::Instance()->ActiveModal();
    if (search == nullptr) return;
    QTest::keyClicks(WidgetOf(search->Item(kHelpSearchWord)), "unz");
    Control topics = search->Item(kHelpSearchTopics);
    for (int i = 0; i < topics.GetCount(); ++i) listed.push_back(topics.GetItemText(i));
    // No row is selected first: the one title left by "unz" has to be taken without a click in the
    // list.
    QTest::mouseClick(WidgetOf(search->Item(kIdOk)), Qt::LeftButton);
    // Should Go To have left the dialog open, it must not hold the test in its loop.
    Application::Instance()->Post([search]() {
      // Compares the pointer before using it, as the dialog may be gone by now.
      if (Application::Instance()->ActiveModal() == search) search->SendCommand(kIdCancel);
    });
  });
  Press(kHelpSearchCommand);
  EXPECT_EQ(listed, std::vector<std::string>{"Unzipping an Archive"});
  EXPECT_EQ(GetHelpViewerState().context, 310);
  EXPECT_EQ(GetHelpViewerState().backDepth, 1u);
  EXPECT_EQ(Application::Instance()->ActiveModal(), nullptr);
}

// A failed request returns false yet leaves the viewer open, with the message as its title and -1
// as its context. With an unknown topic the file is still loaded, so Contents works; with an
// unreadable file Contents and Search are disabled.
TEST_F(HelpViewerTest, AMissingTopicOrFileIsSaidInTheViewer) {
  EXPECT_FALSE(OpenHelp(nullptr, kPath, 999));
  HelpViewerState s = GetHelpViewerState();
  EXPECT_TRUE(s.open);
  EXPECT_EQ(s.context, -1);
  EXPECT_EQ(s.title, "There is no help on this subject (999).");
  // Contents still leads into the file.
  Press(kHelpContentsCommand);
  EXPECT_EQ(GetHelpViewerState().context, 1);

  EXPECT_FALSE(OpenHelp(nullptr, "C:\\PROG\\NONE.HLP", 125));
  s = GetHelpViewerState();
  EXPECT_EQ(s.title, "The help file C:\\PROG\\NONE.HLP cannot be read.");
  EXPECT_FALSE(Viewer().Item(kHelpContentsCommand).IsEnabled());
  EXPECT_FALSE(Viewer().Item(kHelpSearchCommand).IsEnabled());
  EXPECT_EQ(LastHelpRequest().context, 125);
}

// A second request moves the open viewer from 235 to 310 and counts as a step, giving depth 1.
// After closing, the same request starts at 0.
TEST_F(HelpViewerTest, ANewRequestKeepsTheWayBackAndClosingEndsIt) {
  ASSERT_TRUE(OpenHelp(nullptr, kPath, 235));
  ASSERT_TRUE(OpenHelp(nullptr, kPath, 310));
  EXPECT_EQ(GetHelpViewerState().backDepth, 1u);
  CloseHelp();
  EXPECT_FALSE(GetHelpViewerState().open);
  ASSERT_TRUE(OpenHelp(nullptr, kPath, 310));
  EXPECT_EQ(GetHelpViewerState().backDepth, 0u);
}

}  // namespace
}  // namespace csk::test
