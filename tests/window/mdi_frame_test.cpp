// Menus and the multiple-document frame: menu items with their grayed and checked states, chosen with real
// keys and clicks; document windows created, activated by a click and by the document list of the menu,
// closed and created again, with the list kept right throughout.
#include "platform/window/mdi_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "window_test_support.h"

namespace csk::test {
namespace {

// These ids must stay below kMdiFirstChild. RecordingFrame::OnCommand claims everything under that
// value and leaves the rest to the document list.
constexpr int kCmdOpen = 201;
constexpr int kCmdGray = 202;
constexpr int kCmdChecked = 203;
constexpr int kCmdExitItem = 204;
constexpr int kCmdHelpItem = 205;
constexpr int kCmdTile = 206;

// The first field is the depth: 0 stands on the menu bar, 1 belongs to the popup before it, so the
// order of the entries matters. The tests count bar positions from 0: File is 0, Window 1 and Help
// 2. Help is a command on the bar itself and has no popup.
constexpr MenuItemTemplate kTestMenu[] = {
    {0, "&File", 0, kMenuPopup},         {1, "&Open", kCmdOpen, 0},
    {1, "&Gray", kCmdGray, kMenuGrayed}, {1, "&Checked", kCmdChecked, kMenuChecked},
    {1, nullptr, 0, kMenuSeparator},     {1, "E&xit", kCmdExitItem, 0},
    {0, "&Window", 0, kMenuPopup},       {1, "&Tile", kCmdTile, 0},
    {0, "&Help", kCmdHelpItem, 0},
};
constexpr MenuTemplate kTestMenus[] = {{"TESTMENU", kTestMenu}};
constexpr ResourceSet kMenuResources = {{}, kTestMenus, {}, {}, {}};

// A frame that records its commands; it handles its own menu's and leaves the document list's to the
// frame's default handling.
class RecordingFrame : public MdiFrame {
 public:
  RecordingFrame() : MdiFrame("Frame", "TESTMENU") {
    Attr().x = 0, Attr().y = 0, Attr().width = 640, Attr().height = 480;
  }
  // The id is recorded before the decision, so commands of the document list show up here too. For
  // those the result is false, and the default handling then activates the document.
  bool OnCommand(int id, int, intptr_t) override {
    commands.push_back(id);
    return id < kMdiFirstChild;
  }
  std::vector<int> commands;
};

class Document : public MdiChild {
 public:
  // The flag behind deleted is written by the destructor, so it has to outlive the document. Null
  // means that nobody wants to know.
  Document(MdiFrame& frame, const std::string& title, bool* deleted = nullptr)
      : MdiChild(frame, title), deleted_(deleted) {}
  ~Document() override {
    if (deleted_ != nullptr) *deleted_ = true;
  }
  // Asked when the document or its frame is told to close; false keeps the window open.
  bool CanClose() override { return mayClose; }
  bool mayClose = true;

 private:
  bool* deleted_;
};

// The texts of a menu bar's popup, separators as "-", hidden items left out.
std::vector<std::string> MenuTexts(Window& w, int pos) {
  std::vector<std::string> out;
  QMenuBar* bar = w.Impl().menuBar;
  if (bar == nullptr) return out;
  // The position must exist on the bar, because value() gives a null action past the end. An item
  // without a popup, such as Help, gives an empty list.
  QMenu* menu = bar->actions().value(pos)->menu();
  if (menu == nullptr) return out;
  for (QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  }
  return out;
}

// The checked item of the document list (its number from 1), 0 when none is checked.
int CheckedDocument(Window& w, size_t count) {
  int checked = 0;
  for (size_t i = 0; i < count; ++i) {
    if (w.IsMenuItemChecked(kMdiFirstChild + static_cast<int>(i))) {
      // A second checked item fails the test but does not stop the search; the last one found is
      // returned.
      EXPECT_EQ(checked, 0) << "more than one document checked";
      checked = static_cast<int>(i) + 1;
    }
  }
  return checked;
}

// The widget around a document, with its caption and border. For a document in the frame it is the
// QMdiSubWindow, so its close() acts like the close box.
QWidget* HolderOf(Window& w) { return w.Impl().holder; }

// Null when no popup is open, and also when the open popup is not a menu.
QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Opens the menu of the frame with Alt and the mnemonic, then types the item's mnemonic.
// The frame is made the active window first: a popup closed by the mouse leaves no window active here.
void ChooseByKeys(Window& frame, Qt::Key menuKey, Qt::Key itemKey) {
  WidgetOf(frame)->activateWindow();
  PumpAll();
  Key(WidgetOf(frame), menuKey, Qt::AltModifier);
  QMenu* popup = OpenPopup();
  // A failed assertion leaves only this helper; the calling test goes on with its next line.
  ASSERT_NE(popup, nullptr) << "no menu dropped down";
  Key(popup, itemKey);
  // A grayed item does not close the menu when its key is typed. The popup is looked up again, as
  // it may be gone by now, and closed so that the next call does not type into it.
  if (OpenPopup() != nullptr) OpenPopup()->close();
}

class MdiFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // The menu resources must be known before Create(), because the frame finds its menu by the
    // name TESTMENU.
    AddResources(kMenuResources);
    ASSERT_TRUE(frame.Create());
    frame.Show(ShowState::kNormal);
    PumpAll();
  }
  void TearDown() override {
    // A test that stopped early may leave a menu open, and that popup would catch the keys and
    // clicks of the next test.
    if (OpenPopup() != nullptr) OpenPopup()->close();
    RemoveResources(kMenuResources);
  }
  RecordingFrame frame;
};

TEST_F(MdiFrameTest, MenuItemsCarryTheTemplatesTextsAndStates) {
  EXPECT_EQ(MenuTexts(frame, 0), (std::vector<std::string>{"&Open", "&Gray", "&Checked", "-", "E&xit"}));
  EXPECT_EQ(MenuTexts(frame, 1), (std::vector<std::string>{"&Tile"}));
  EXPECT_TRUE(frame.IsMenuItemEnabled(kCmdOpen));
  EXPECT_FALSE(frame.IsMenuItemEnabled(kCmdGray));
  EXPECT_TRUE(frame.IsMenuItemChecked(kCmdChecked));
  EXPECT_FALSE(frame.IsMenuItemChecked(kCmdOpen));
  // Help sits directly on the bar, so this checks that items outside the popups are found by their
  // command as well.
  EXPECT_TRUE(frame.IsMenuItemEnabled(kCmdHelpItem));

  // Every state is turned to its opposite, so a call that does nothing cannot pass the checks that
  // follow.
  frame.EnableMenuItem(kCmdGray, true);
  frame.EnableMenuItem(kCmdOpen, false);
  frame.CheckMenuItem(kCmdChecked, false);
  frame.CheckMenuItem(kCmdOpen, true);
  EXPECT_TRUE(frame.IsMenuItemEnabled(kCmdGray));
  EXPECT_FALSE(frame.IsMenuItemEnabled(kCmdOpen));
  EXPECT_FALSE(frame.IsMenuItemChecked(kCmdChecked));
  EXPECT_TRUE(frame.IsMenuItemChecked(kCmdOpen));
  // Commands that are not on the menu are neither enabled nor checked.
  EXPECT_FALSE(frame.IsMenuItemEnabled(999));
  EXPECT_FALSE(frame.IsMenuItemChecked(999));
}

TEST_F(MdiFrameTest, ChosenItemsReachTheWindowAsCommandsAndGrayedOnesDoNot) {
  ChooseByKeys(frame, Qt::Key_F, Qt::Key_O);
  ChooseByKeys(frame, Qt::Key_F, Qt::Key_X);
  EXPECT_EQ(frame.commands, (std::vector<int>{kCmdOpen, kCmdExitItem}));

  // With the mouse: a command on the menu bar itself, then an item of a popup.
  frame.commands.clear();
  QMenuBar* bar = frame.Impl().menuBar;
  QAction* help = bar->actions().value(2);
  // actionGeometry() is in the bar's own coordinates, which is what Click() needs for a click on
  // the bar. Help has no popup, so the click gives its command at once.
  Click(bar, bar->actionGeometry(help).center());
  QAction* file = bar->actions().value(0);
  Click(bar, bar->actionGeometry(file).center());
  QMenu* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  QAction* open = popup->actions().value(0);
  Click(popup, popup->actionGeometry(open).center());
  EXPECT_EQ(frame.commands, (std::vector<int>{kCmdHelpItem, kCmdOpen}));

  frame.commands.clear();
  // First an item grayed by the template, then one grayed at run time; neither may send a command.
  ChooseByKeys(frame, Qt::Key_F, Qt::Key_G);
  frame.EnableMenuItem(kCmdOpen, false);
  ChooseByKeys(frame, Qt::Key_F, Qt::Key_O);
  EXPECT_EQ(frame.commands, std::vector<int>{});
  // The same keys work once the item is enabled, which shows that the gray state held them back
  // and not a wrong mnemonic.
  frame.EnableMenuItem(kCmdGray, true);
  ChooseByKeys(frame, Qt::Key_F, Qt::Key_G);
  EXPECT_EQ(frame.commands, std::vector<int>{kCmdGray});
}

TEST_F(MdiFrameTest, OpenDocumentsAreListedInTheFirstMenuWithTheActiveOneChecked) {
  // Taken before any document exists, so it holds the template's items alone and can serve as the
  // start of the expected list.
  const std::vector<std::string> own = MenuTexts(frame, 0);
  Document a(frame, "Alpha");
  Document b(frame, "Beta");
  ASSERT_TRUE(a.Create());
  EXPECT_EQ(frame.ActiveChild(), &a);
  ASSERT_TRUE(b.Create());
  PumpAll();
  EXPECT_TRUE(a.IsVisible());
  EXPECT_TRUE(b.IsVisible());
  EXPECT_EQ(frame.OpenChildren(), (std::vector<MdiChild*>{&a, &b}));
  EXPECT_EQ(frame.ActiveChild(), &b);

  std::vector<std::string> expected = own;
  // The list follows the template's items after a separator, numbered in the order of creation.
  expected.insert(expected.end(), {"-", "&1 Alpha", "&2 Beta"});
  EXPECT_EQ(MenuTexts(frame, 0), expected);
  EXPECT_EQ(MenuTexts(frame, 1), (std::vector<std::string>{"&Tile"}));
  EXPECT_EQ(CheckedDocument(frame, 2), 2);
}

TEST_F(MdiFrameTest, AClickActivatesTheDocumentItLandsOn) {
  Document a(frame, "Alpha");
  Document b(frame, "Beta");
  // The two windows are kept apart, a from 0 to 200 and b from 300 to 500 across, so that neither
  // covers the place where the other is clicked.
  a.Attr().x = 0, a.Attr().y = 0, a.Attr().width = 200, a.Attr().height = 150;
  b.Attr().x = 300, b.Attr().y = 0, b.Attr().width = 200, b.Attr().height = 150;
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  PumpAll();
  ASSERT_EQ(frame.ActiveChild(), &b);

  Click(SurfaceOf(a));
  EXPECT_EQ(frame.ActiveChild(), &a);
  EXPECT_EQ(CheckedDocument(frame, 2), 1);
  EXPECT_TRUE(a.HasFocus());

  // The caption of the other one.
  Click(HolderOf(b), QPoint(60, 8));
  EXPECT_EQ(frame.ActiveChild(), &b);
  EXPECT_EQ(CheckedDocument(frame, 2), 2);
}

TEST_F(MdiFrameTest, TheDocumentListsCommandsActivateTheirWindows) {
  Document a(frame, "Alpha");
  Document b(frame, "Beta");
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  PumpAll();

  // The ids of the list run upward from kMdiFirstChild: the first document has that value itself,
  // the second has one more.
  frame.SendCommand(kMdiFirstChild);
  EXPECT_EQ(frame.ActiveChild(), &a);
  EXPECT_EQ(CheckedDocument(frame, 2), 1);
  // The frame saw the command first and left it to the default handling.
  EXPECT_EQ(frame.commands, std::vector<int>{kMdiFirstChild});

  // From the menu with real keys: Alt+F, then the document's number.
  ChooseByKeys(frame, Qt::Key_F, Qt::Key_2);
  EXPECT_EQ(frame.ActiveChild(), &b);
  EXPECT_EQ(CheckedDocument(frame, 2), 2);

  // A minimised document chosen from the list comes back.
  a.Show(ShowState::kMinimized);
  ASSERT_TRUE(a.IsMinimized());
  ChooseByKeys(frame, Qt::Key_F, Qt::Key_1);
  EXPECT_FALSE(a.IsMinimized());
  EXPECT_EQ(frame.ActiveChild(), &a);

  // A number past the list changes nothing.
  frame.SendCommand(kMdiFirstChild + 2);
  // With two documents the valid ids end at kMdiFirstChild + 1, so the id just sent belongs to no
  // window and the active one stays.
  EXPECT_EQ(frame.ActiveChild(), &a);
}

TEST_F(MdiFrameTest, ClosedDocumentsLeaveTheListAndCanBeCreatedAgain) {
  Document a(frame, "Alpha");
  Document b(frame, "Beta");
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  // Unlike in the test of the open list, both documents already exist, so the texts end with a
  // separator and two document entries.
  const std::vector<std::string> own = MenuTexts(frame, 0);
  // Builds the expected menu by cutting those last three entries and adding the given list. An
  // empty list gets no separator, so the menu then ends with the template's own last item.
  const auto withList = [&](std::vector<std::string> list) {
    std::vector<std::string> all(own.begin(), own.end() - 3);
    if (!list.empty()) all.push_back("-");
    all.insert(all.end(), list.begin(), list.end());
    return all;
  };

  // Its close box.
  static_cast<QMdiSubWindow*>(HolderOf(a))->close();
  PumpAll();
  EXPECT_FALSE(a.Exists());
  EXPECT_EQ(frame.OpenChildren(), std::vector<MdiChild*>{&b});
  // The numbers close up: Beta was the second and is now the first, and its command id moves down
  // with it.
  EXPECT_EQ(MenuTexts(frame, 0), withList({"&1 Beta"}));
  EXPECT_EQ(frame.ActiveChild(), &b);
  EXPECT_EQ(CheckedDocument(frame, 1), 1);
  EXPECT_FALSE(frame.IsMenuItemEnabled(kMdiFirstChild + 1));

  // The same object again: last in the list, and active.
  ASSERT_TRUE(a.Create());
  PumpAll();
  EXPECT_EQ(MenuTexts(frame, 0), withList({"&1 Beta", "&2 Alpha"}));
  EXPECT_EQ(frame.ActiveChild(), &a);
  EXPECT_EQ(CheckedDocument(frame, 2), 2);
  // The first id now means Beta, because Alpha went to the end of the list when it was created
  // again.
  frame.SendCommand(kMdiFirstChild);
  EXPECT_EQ(frame.ActiveChild(), &b);

  // Closed in code, and one that refuses.
  b.mayClose = false;
  // CloseWindow() asks CanClose() first, so the window stays. The same call succeeds below once
  // mayClose is true.
  b.CloseWindow();
  EXPECT_TRUE(b.Exists());
  b.mayClose = true;
  b.CloseWindow();
  a.Destroy();
  PumpAll();
  EXPECT_TRUE(frame.OpenChildren().empty());
  EXPECT_EQ(frame.ActiveChild(), nullptr);
  EXPECT_EQ(MenuTexts(frame, 0), withList({}));
  EXPECT_FALSE(frame.IsMenuItemEnabled(kMdiFirstChild));
}

TEST_F(MdiFrameTest, TheListFollowsRenamesAndShowsAmpersandsAsThemselves) {
  Document a(frame, "Alpha");
  ASSERT_TRUE(a.Create());
  a.SetTitle("Log & Notes");
  // Qt takes a single ampersand in a menu text as the mark of a mnemonic, so the list has to
  // double it. The window's caption keeps the title as it was given.
  EXPECT_EQ(MenuTexts(frame, 0).back(), "&1 Log && Notes");
  EXPECT_EQ(HolderOf(a)->windowTitle().toStdString(), "Log & Notes");

  // Ten documents: the tenth has no mnemonic.
  std::vector<std::unique_ptr<Document>> more;
  // Alpha is number 1, so counting from 2 to 10 makes ten documents in all.
  for (int i = 2; i <= 10; ++i) {
    more.push_back(std::make_unique<Document>(frame, "D" + std::to_string(i)));
    ASSERT_TRUE(more.back()->Create());
  }
  const std::vector<std::string> texts = MenuTexts(frame, 0);
  EXPECT_EQ(texts[texts.size() - 2], "&9 D9");
  EXPECT_EQ(texts.back(), "10 D10");
}

TEST_F(MdiFrameTest, TheListCanGoToAnotherMenu) {
  Document a(frame, "Alpha");
  ASSERT_TRUE(a.Create());
  // The position counts from 0 along the bar, so 1 is the Window menu. The separator must move
  // together with the entries, leaving the File menu as the template has it.
  frame.SetChildMenuPos(1);
  EXPECT_EQ(MenuTexts(frame, 0), (std::vector<std::string>{"&Open", "&Gray", "&Checked", "-", "E&xit"}));
  EXPECT_EQ(MenuTexts(frame, 1), (std::vector<std::string>{"&Tile", "-", "&1 Alpha"}));
  ChooseByKeys(frame, Qt::Key_W, Qt::Key_1);
  EXPECT_EQ(frame.ActiveChild(), &a);
  // A menu bar made anew keeps the list.
  ASSERT_TRUE(frame.SetMenu("TESTMENU"));
  // The template knows nothing of open documents, so after the bar is built anew the list and its
  // check mark have to be put in again.
  frame.RefreshChildMenu();
  EXPECT_EQ(MenuTexts(frame, 1), (std::vector<std::string>{"&Tile", "-", "&1 Alpha"}));
  EXPECT_EQ(CheckedDocument(frame, 1), 1);
}

TEST_F(MdiFrameTest, UnplacedDocumentsCascadeAndGivenCoordinatesAreKept) {
  Document a(frame, "Alpha");
  Document b(frame, "Beta");
  Document log(frame, "Log");
  // Only y is left unset. The test needs this mix to show that each coordinate is decided on its
  // own.
  log.Attr().x = 1, log.Attr().width = 455, log.Attr().height = 180;
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  ASSERT_TRUE(log.Create());
  const Rect ra = a.WindowRect();
  const Rect rb = b.WindowRect();
  const Rect rl = log.WindowRect();
  EXPECT_EQ(ra.left, 0);
  EXPECT_EQ(ra.top, 0);
  EXPECT_GT(rb.left, ra.left);
  // Each step of the cascade goes as far down as it goes to the right.
  EXPECT_EQ(rb.top - ra.top, rb.left - ra.left);
  const Rect client = frame.Client().ClientRect();
  // The default width is three quarters of the client's, in whole pixels: a client 630 wide gives
  // 1890 / 4 = 472.
  EXPECT_EQ(ra.Width(), client.Width() * 3 / 4);
  EXPECT_EQ(rl.left, 1);
  // The log is the third document, so its unset top lies two steps down, while its left edge stays
  // at the given 1. With a step of 20 the top would be 40.
  EXPECT_EQ(rl.top, 2 * (rb.top - ra.top));
  EXPECT_EQ(rl.Width(), 455);
  EXPECT_EQ(rl.Height(), 180);
  // Moved in code, in the client's coordinates.
  log.Move(MakeRect(20, 30, 300, 100));
  EXPECT_EQ(log.WindowRect().left, 20);
  EXPECT_EQ(log.WindowRect().top, 30);
  EXPECT_EQ(HolderOf(log)->geometry(), QRect(20, 30, 300, 100));
}

// A frame that supplies its own documents. InitChild() hands each one over as a unique_ptr, and
// the deleted flag shows when the frame lets go of it.
class OwningFrame : public RecordingFrame {
 public:
  std::unique_ptr<MdiChild> InitChild() override {
    ++made;
    // The counter is raised first, so titles start at "Made 1". All documents share the one flag,
    // so a test has to reset it before it watches the next one.
    return std::make_unique<Document>(*this, "Made " + std::to_string(made), &deleted);
  }
  int made = 0;
  bool deleted = false;
};

TEST(MdiFrame, CreateChildMakesTheWindowOfInitChildAndDeletesItOnceClosed) {
  App();
  AddResources(kMenuResources);
  OwningFrame frame;
  ASSERT_TRUE(frame.Create());
  MdiChild* first = frame.CreateChild();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Exists());
  EXPECT_EQ(frame.ActiveChild(), first);
  EXPECT_EQ(MenuTexts(frame, 0).back(), "&1 Made 1");

  first->CloseWindow();
  EXPECT_FALSE(frame.deleted);  // not under its own close
  // The deletion waits for the pump, because the object's own close call is still on the stack
  // when the window goes away.
  PumpAll();
  EXPECT_TRUE(frame.deleted);
  EXPECT_TRUE(frame.OpenChildren().empty());

  // Cleared so that the check at the end speaks for the second document and not for the first.
  frame.deleted = false;
  MdiChild* second = frame.CreateChild();
  ASSERT_NE(second, nullptr);
  // The two numbers are independent: the list starts again at 1 because it is empty, while the
  // title goes on counting to 2.
  EXPECT_EQ(MenuTexts(frame, 0).back(), "&1 Made 2");
  // The frame closes its documents with it.
  frame.CloseWindow();
  EXPECT_FALSE(frame.Exists());
  PumpAll();
  EXPECT_TRUE(frame.deleted);
  RemoveResources(kMenuResources);
}

TEST(MdiFrame, ClosesOnlyWhenEveryDocumentAgrees) {
  App();
  AddResources(kMenuResources);
  RecordingFrame frame;
  ASSERT_TRUE(frame.Create());
  Document a(frame, "Alpha");
  ASSERT_TRUE(a.Create());
  a.mayClose = false;
  // One refusal is enough to stop the whole close: the frame stays, and so does the document.
  frame.CloseWindow();
  EXPECT_TRUE(frame.Exists());
  EXPECT_TRUE(a.Exists());
  a.mayClose = true;
  frame.CloseWindow();
  EXPECT_FALSE(frame.Exists());
  EXPECT_FALSE(a.Exists());
  RemoveResources(kMenuResources);
}

// A client that records the mouse messages of its empty part.
class RecordingClient : public MdiClient {
 public:
  using MdiClient::MdiClient;
  // Returns false for the recorded messages too, so the client still handles them in its usual
  // way.
  bool OnMessage(const Message& m, intptr_t&) override {
    if (m.msg == kWmNcHitTest || m.msg == kWmLButtonDown) messages.push_back(m.msg);
    return false;
  }
  std::vector<uint32_t> messages;
};

class ClientFrame : public RecordingFrame {
 public:
  // The frame asks for its client here and takes ownership of it. This override is also what makes
  // the cast to RecordingClient in the test valid.
  std::unique_ptr<MdiClient> InitClientWindow() override { return std::make_unique<RecordingClient>(*this); }
};

TEST(MdiFrame, TheEmptyClientAreaGetsTheMouseAndShowsScrollBarsWhenADocumentReachesPast) {
  App();
  AddResources(kMenuResources);
  ClientFrame frame;
  ASSERT_TRUE(frame.Create());
  frame.Show(ShowState::kNormal);
  auto& client = static_cast<RecordingClient&>(frame.Client());
  PumpAll();
  // Showing the frame may already have brought mouse messages, and the check of the first entry
  // must see only those caused below.
  client.messages.clear();
  QWidget* top = WidgetOf(frame);
  // The move is sent to the top-level native window, so the point has to be turned from the
  // client's coordinates into the frame's.
  const QPoint inside = SurfaceOf(client)->mapTo(top, QPoint(50, 50));
  QTest::mouseMove(top->windowHandle(), inside);
  Click(SurfaceOf(client), QPoint(60, 60));
  // The number of hit tests is left open. What counts is that the first message is a hit test and
  // the last one the button press.
  ASSERT_GE(client.messages.size(), 2u);
  EXPECT_EQ(client.messages.front(), kWmNcHitTest);
  EXPECT_EQ(client.messages.back(), kWmLButtonDown);

  Document far(frame, "Far");
  // At 2000 across, the document lies far beyond the frame's width of 640, so the area has to
  // offer scrolling.
  far.Attr().x = 2000, far.Attr().y = 10, far.Attr().width = 100, far.Attr().height = 80;
  ASSERT_TRUE(far.Create());
  PumpAll();
  const auto* area = SurfaceOf(client)->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
  far.Destroy();
  PumpAll();
  // The scroll bar must go again with the document that needed it.
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  RemoveResources(kMenuResources);
}

}  // namespace
}  // namespace csk::test
