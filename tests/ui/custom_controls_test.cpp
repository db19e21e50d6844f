// Controls of registered classes placed by a template: the large list box, the status pane, the gauge
// and the overwrite field, each found by its number at its dialog-unit position and walked through by
// Tab and Shift+Tab in the template's order; a subclass bound for a number; a class nobody registered.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/window/control_class.h"
#include "platform/window/resources.h"
#include "resources/ids/kit_classes.h"
#include "ui/dialog_kit.h"
#include "ui/large_list_box.h"
#include "ui/status_pane.h"
#include "ui_test_support.h"

namespace csk {
namespace {

using test::App;

// Control numbers of the test template CUSTOMDLG.
constexpr int kPlainEdit = 101;
constexpr int kLargeList = 102;
constexpr int kPane = 103;
constexpr int kGauge = 104;
constexpr int kField = 105;
constexpr int kOwnList = 106;

constexpr uint32_t kTab = kWsTabStop;

constexpr ControlTemplate kCustomControls[] = {
    {ControlKind::kEdit, kPlainEdit, "", 4, 4, 80, 12, kTab},
    {ControlKind::kCustom, kLargeList, "", 4, 20, 80, 40, kTab | kWsVScroll | kWsGroup, kLargeListBoxClass},
    {ControlKind::kCustom, kPane, "Ready", 4, 64, 80, 12, 0, kStatusPaneClass},
    {ControlKind::kCustom, kGauge, "", 90, 4, 80, 10, 0, kGaugeClass},
    {ControlKind::kCustom, kField, "abc", 90, 30, 80, 12, kTab, kOverwriteEditClass},
    {ControlKind::kCustom, kOwnList, "", 90, 46, 80, 30, kTab | kWsVScroll, kLargeListBoxClass},
    {ControlKind::kPushButton, kIdOk, "OK", 4, 84, 40, 14, kTab | kBsDefPushButton},
};

constexpr ControlTemplate kUnknownControls[] = {
    {ControlKind::kCustom, 300, "", 4, 4, 80, 40, kTab, "NoSuchClass"},
};

constexpr DialogTemplate kCustomDialogs[] = {
    {"CUSTOMDLG", "Custom Controls", 10, 10, 176, 102, 0, 0, kCustomControls},
    {"UNKNOWNDLG", "Unknown Class", 10, 10, 90, 50, 0, 0, kUnknownControls},
};
constexpr ResourceSet kCustomResources = {kCustomDialogs, {}, {}, {}, {}};

const ControlTemplate& Entry(int id) {
  for (const ControlTemplate& c : kCustomControls) {
    if (c.id == id) return c;
  }
  return kCustomControls[0];
}

// The owner's own list: its texts, bound for kOwnList before the dialog is made.
class OwnList : public wsLgListBox {
 public:
  explicit OwnList(Window* parent) : wsLgListBox(parent, kOwnList, 0, 0, 0, 0) { SetCount(3); }
  std::string GetItemText(int32_t n) override { return "line " + std::to_string(n); }
};

class CustomDialog : public Dialog {
 public:
  CustomDialog() : Dialog(nullptr, "CUSTOMDLG"), own(this) { BindControlWindow(kOwnList, own); }
  OwnList own;
};

struct CustomControls : ::testing::Test {
  void SetUp() override {
    App();
    AddResources(kCustomResources);
    ASSERT_TRUE(d.Create());
    d.Show(ShowState::kNormal);
    QWidget* frame = WidgetOf(d);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  void TearDown() override {
    d.Destroy();
    RemoveResources(kCustomResources);
  }
  CustomDialog d;
};

TEST_F(CustomControls, EachIsFoundByNumberAtItsDialogUnitPlace) {
  for (int id : {kLargeList, kPane, kGauge, kField, kOwnList}) {
    const ControlTemplate& e = Entry(id);
    Control c = d.Item(id);
    ASSERT_TRUE(c.IsValid()) << id;
    EXPECT_EQ(c.GetRect(), MakeRect(d.UnitsToPixelsX(e.x), d.UnitsToPixelsY(e.y), d.UnitsToPixelsX(e.cx),
                                    d.UnitsToPixelsY(e.cy)))
        << id;
  }
  // The windows of their classes, the gauge on a frame and the field on an edit of the dialog's kit.
  wsLgListBox* list = d.ControlWindow<wsLgListBox>(kLargeList);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Exists());
  EXPECT_TRUE(list->HasScrollBar(ScrollBar::kVertical)) << "the template's style";
  EXPECT_EQ(d.Item(kLargeList).Kind(), ControlKind::kCustom);
  EXPECT_EQ(d.ControlWindow<OwnList>(kOwnList), &d.own) << "the bound subclass, not a plain list";
  EXPECT_TRUE(d.own.Exists());
  EXPECT_EQ(d.ControlWindow<OwnList>(kLargeList), nullptr);

  StatusPane* pane = d.ControlWindow<StatusPane>(kPane);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->ShownText(), "Ready") << "the template's text is the default text";
  d.Item(kPane).SetText("Zipping");
  EXPECT_EQ(pane->CurrentText(), "Zipping");

  DialogKit* kit = DialogKit::Find(d);
  ASSERT_NE(kit, nullptr) << "the gauge and the field brought the kit";
  EXPECT_EQ(d.Item(kGauge).Kind(), ControlKind::kFrame);
  EXPECT_EQ(kit->GaugePercent(kGauge), -1);
  kit->SetGauge(kGauge, 50);
  const Rect g = d.Item(kGauge).GetRect();
  const QImage shot = test::Shot(SurfaceOf(d));
  EXPECT_EQ(test::PixelOf(shot, g.left + g.Width() / 4, g.top + g.Height() - 3), Rgb(0, 0, 255));
  EXPECT_EQ(test::PixelOf(shot, g.left + g.Width() * 3 / 4, g.top + g.Height() - 3), Rgb(192, 192, 192));

  EXPECT_EQ(d.Item(kField).Kind(), ControlKind::kEdit);
  ASSERT_NE(kit->Edit(kField), nullptr);
  EXPECT_EQ(d.Item(kField).GetText(), "abc");
}

TEST_F(CustomControls, TabAndShiftTabWalkThroughThemInTemplateOrder) {
  const auto press = [](Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    PumpAll();  // the overwrite field moves on through a posted request
  };
  d.Item(kPlainEdit).Focus();
  // The pane and the gauge take no Tab.
  const int forward[] = {kLargeList, kField, kOwnList, kIdOk, kPlainEdit};
  for (int id : forward) {
    press(Qt::Key_Tab);
    EXPECT_TRUE(d.Item(id).HasFocus()) << "Tab to " << id;
  }
  d.Item(kIdOk).Focus();
  const int back[] = {kOwnList, kField, kLargeList, kPlainEdit};
  for (int id : back) {
    press(Qt::Key_Backtab);
    EXPECT_TRUE(d.Item(id).HasFocus()) << "Shift+Tab to " << id;
  }
}

TEST(CustomControlClasses, ATemplateNamingAnUnknownClassCannotBeMade) {
  App();
  AddResources(kCustomResources);
  EXPECT_FALSE(IsControlClassRegistered("NoSuchClass"));
  EXPECT_TRUE(IsControlClassRegistered("WSLGLISTBOX")) << "names compare without case";
  Dialog d(nullptr, "UNKNOWNDLG");
  EXPECT_FALSE(d.Create());
  EXPECT_FALSE(d.Exists());
  EXPECT_EQ(d.Execute(), -1);
  RemoveResources(kCustomResources);
}

}  // namespace
}  // namespace csk
