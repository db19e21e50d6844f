// Picture buttons and the overwrite field in a real dialog: faces by state, the 63 x 39 size, typing
// over text, the caret, and Tab.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStyle>

#include "ui/kit_dialog.h"
#include "ui/kit_state.h"
#include "ui_test_support.h"

namespace csk {
namespace {

using test::App;

// The faceless button goes through the same setup as the two with pictures, so a control without
// faces must not stop the dialog from being created.
class ButtonDialog : public KitDialog {
 public:
  ButtonDialog() : KitDialog(nullptr, test::KitTestTemplate()) {}
  void SetupWindow() override {
    for (int id : {kIdOk, test::kGoButton, test::kFacelessButton}) {
      MakeBitmapButton(*this, id);
      PlaceBitmapButton(*this, id, false);
    }
    MakeOverwriteEdit(*this, test::kEditOne, 20);
    MakeOverwriteEdit(*this, test::kEditMulti, 100);
    MakePanel(*this, test::kPanelRaised, PanelKind::kRaised);
  }
};

// Creates, shows and activates the dialog for each test, because the tests send real keys and ask
// which control has the focus.
struct DialogFixture : ::testing::Test {
  void SetUp() override {
    App();
    // TabTarget is a global, so it is cleared before and after each test; a target left behind
    // would redirect Tab in the next one.
    TabTarget = Control();
    ASSERT_TRUE(d.Create());
    d.Show(ShowState::kNormal);
    QWidget* frame = WidgetOf(d);
    frame->activateWindow();
    // The toolkit gives the keyboard focus only to widgets of the active window, so focus checks
    // made before this could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  void TearDown() override {
    TabTarget = Control();
    d.Destroy();
  }
  QWidget* W(int id) { return WidgetOf(d.Item(id)); }
  ButtonDialog d;
};

// The action decides which state bit counts. A select request looks at the selected bit first and
// falls back to the focus bit on release, while a focus request ignores the selected bit, as the
// sixth row shows. A blank button stays blank whatever is asked.
TEST(BitmapButtonState, FollowsTheDrawRequest) {
  struct Case {
    ButtonState from;
    uint32_t action;
    uint32_t state;
    ButtonState to;
  } cases[] = {
      {ButtonState::kNormal, kOdaSelect, kOdsSelected, ButtonState::kPressed},
      {ButtonState::kPressed, kOdaSelect, kOdsFocus, ButtonState::kFocused},
      {ButtonState::kPressed, kOdaSelect, 0, ButtonState::kNormal},
      {ButtonState::kNormal, kOdaFocus, kOdsFocus, ButtonState::kFocused},
      {ButtonState::kFocused, kOdaFocus, 0, ButtonState::kNormal},
      {ButtonState::kNormal, kOdaFocus, kOdsFocus | kOdsSelected, ButtonState::kFocused},
      {ButtonState::kNormal, kOdaDrawEntire, kOdsFocus, ButtonState::kFocused},
      {ButtonState::kBlank, kOdaSelect, kOdsSelected, ButtonState::kBlank},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextButtonState(c.from, c.action, c.state), c.to)
        << static_cast<int>(c.from) << " " << c.action << " " << c.state;
  }
}

TEST_F(DialogFixture, PictureButtonsAre63By39AndShowTheirFaces) {
  for (int id : {kIdOk, test::kGoButton}) {
    const Rect r = d.Item(id).GetRect();
    EXPECT_EQ(r.Width(), 63) << "laid out at 80 x 28";
    EXPECT_EQ(r.Height(), 39);
  }
  // The expected faces are loaded from the resources, at the button's number plus an offset for
  // each face, and compared with what the widget paints.
  const Bitmap normal = LoadBitmap(test::kGoButton + kNormalFaceOffset);
  const Bitmap focused = LoadBitmap(test::kGoButton + kFocusedFaceOffset);
  ASSERT_FALSE(normal.IsNull());
  ASSERT_FALSE(focused.IsNull());
  QWidget* go = W(test::kGoButton);

  // Normal face.
  QImage shot = test::Shot(go);
  EXPECT_EQ(test::PixelOf(shot, 30, 20), normal.Pixel(30, 20));
  EXPECT_EQ(d.Button(test::kGoButton)->State(), ButtonState::kNormal);

  // Tabbing to it shows the focused face.
  d.Item(kIdOk).Focus();
  test::Key(W(kIdOk), Qt::Key_Tab);
  ASSERT_TRUE(d.Item(test::kGoButton).HasFocus());
  shot = test::Shot(go);
  EXPECT_EQ(d.Button(test::kGoButton)->State(), ButtonState::kFocused);
  // Guards the comparison itself: if both faces were the same picture, the pixel checks would pass
  // without showing that the face had changed.
  int differing = 0;
  for (int y = 0; y < 39; ++y) {
    for (int x = 0; x < 63; ++x) {
      EXPECT_EQ(test::PixelOf(shot, x, y), focused.Pixel(x, y));
      differing += focused.Pixel(x, y) != normal.Pixel(x, y);
    }
  }
  EXPECT_GT(differing, 20) << "the focused face looks different";

  // Pressed with the mouse: the normal face one pixel right and down.
  test::Press(go);
  shot = test::Shot(go);
  EXPECT_EQ(d.Button(test::kGoButton)->State(), ButtonState::kPressed);
  // The bounds stop one short of 39 and 62 + 1 = 63, so that x + 1 and y + 1 stay inside the image
  // after the shift.
  for (int y = 0; y < 38; y += 3) {
    for (int x = 0; x < 62; x += 3)
      EXPECT_EQ(test::PixelOf(shot, x + 1, y + 1), normal.Pixel(x, y)) << x << "," << y;
  }
  test::Release(go);
}

TEST(BitmapButton, MissingFacesDrawNothing) {
  App();
  BitmapButton b(test::kFacelessButton);
  // The image starts in one plain colour, so anything drawn at a sampled point would show as a
  // different pixel.
  MemoryImage img(63, 39, Rgb(0, 128, 128));
  DrawItemInfo info;
  info.id = test::kFacelessButton;
  info.action = kOdaDrawEntire;
  info.rect = Rect{0, 0, 63, 39};
  info.canvas = &img.GetCanvas();
  b.Draw(info);
  for (int y = 0; y < 39; y += 4) {
    for (int x = 0; x < 63; x += 4) EXPECT_EQ(img.Pixel(x, y), Rgb(0, 128, 128));
  }
}

// Types at a caret position with overwrite on or off.
TEST_F(DialogFixture, OverwriteReplacesTheNextCharacterExceptForTheFullStop) {
  // With overwrite on, "x" takes the place of "a", but a full stop is inserted before it.
  // Backspace still removes the character to the left. At the end of a line nothing is replaced,
  // so the line break stays. Caret positions count a break as one: 3 in "ab\r\ncd" is the start of
  // the second line, where "x" replaces "c".
  struct Case {
    int id;
    const char* text;
    int caret;
    bool overwrite;
    const char* typed;
    const char* expected;
  } cases[] = {
      {test::kEditOne, "abc", 0, true, "x", "xbc"},
      {test::kEditOne, "abc", 0, true, ".", ".abc"},
      {test::kEditOne, "abc", 0, false, "x", "xabc"},
      {test::kEditOne, "abc", 1, true, "xyz", "axyz"},
      {test::kEditOne, "abc", 2, true, "\b", "ac"},
      {test::kEditMulti, "ab\r\ncd", 2, true, "x", "abx\r\ncd"},
      {test::kEditMulti, "ab\r\ncd", 3, true, "x", "ab\r\nxd"},
  };
  for (const Case& c : cases) {
    OverwriteEdit* e = d.Edit(c.id);
    ASSERT_NE(e, nullptr);
    Control edit = d.Item(c.id);
    edit.SetText(c.text);
    edit.Focus();
    // The mode stays with the control from one case to the next, so Insert is pressed only when it
    // differs from the one wanted.
    if (e->Overwrite() != c.overwrite) test::Key(W(c.id), Qt::Key_Insert);
    ASSERT_EQ(e->Overwrite(), c.overwrite);
    // Equal ends set a caret without a selection; typing over selected text would replace it in
    // either mode.
    edit.SetSelection(c.caret, c.caret);
    for (const char* p = c.typed; *p; ++p) {
      if (*p == '\b') {
        test::Key(W(c.id), Qt::Key_Backspace);
      } else {
        test::Type(W(c.id), std::string(1, *p));
      }
    }
    EXPECT_EQ(edit.GetText(), c.expected)
        << c.text << " + " << c.typed << (c.overwrite ? " over" : " insert");
  }
}

TEST_F(DialogFixture, InsertTogglesTheCaretBetweenALineAndACharacterWideBlock) {
  Control edit = d.Item(test::kEditOne);
  edit.Focus();
  auto* line = static_cast<QLineEdit*>(W(test::kEditOne));
  // Asks the widget's style again on each call, so it gives the width the toolkit would draw now.
  const auto caret = [line]() {
    return line->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, line);
  };
  EXPECT_EQ(caret(), 2);
  test::Key(line, Qt::Key_Insert);
  EXPECT_TRUE(d.Edit(test::kEditOne)->Overwrite());
  EXPECT_GT(caret(), 4) << "as wide as an average character";
  EXPECT_EQ(edit.GetText(), "") << "Insert types nothing";
  test::Key(line, Qt::Key_Insert);
  EXPECT_EQ(caret(), 2);
}

// With TabTarget empty, Tab follows the dialog's own order; once it is set, it wins over that
// order.
TEST_F(DialogFixture, TabGoesToTheTabTargetOrElseToTheNextControl) {
  Control multi = d.Item(test::kEditMulti);
  multi.SetText("ab");
  multi.Focus();
  test::Key(W(test::kEditMulti), Qt::Key_Tab);
  // Lets waiting messages run before the focus is checked.
  PumpAll();
  EXPECT_TRUE(d.Item(test::kPlainButton).HasFocus()) << "the next Tab stop";
  EXPECT_EQ(multi.GetText(), "ab") << "the Tab is not typed";

  TabTarget = d.Item(test::kGoButton);
  d.Item(test::kEditOne).Focus();
  test::Key(W(test::kEditOne), Qt::Key_Tab);
  PumpAll();
  EXPECT_TRUE(d.Item(test::kGoButton).HasFocus());
}

TEST_F(DialogFixture, PanelsReplaceTheirFrame) {
  EXPECT_TRUE(d.IsPanel(test::kPanelRaised));
  EXPECT_FALSE(d.Item(test::kPanelRaised).IsVisible()) << "the frame itself no longer shows";
  // The hidden frame still gives its place, which is where the panel is drawn.
  const Rect r = d.Item(test::kPanelRaised).GetRect();
  const QImage shot = test::Shot(SurfaceOf(d));
  // The samples lie just outside the frame: one pixel left of it, and on r.bottom, the first row
  // below it. White on the left and grey underneath make the raised look.
  EXPECT_EQ(test::PixelOf(shot, r.left - 1, r.top + 5), Rgb(255, 255, 255));
  EXPECT_EQ(test::PixelOf(shot, r.left + 5, r.bottom), Rgb(128, 128, 128));
}

}  // namespace
}  // namespace csk
