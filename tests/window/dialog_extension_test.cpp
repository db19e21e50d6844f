// What a dialog offers the parts it hosts: extensions see messages, paints and draw requests before the
// dialog's own handlers and may take them; and the next-control request that walks the Tab stops.
#include <gtest/gtest.h>

#include "window_test_support.h"

namespace csk::test {
namespace {

constexpr Color kRed = Rgb(255, 0, 0);
constexpr Color kGreen = Rgb(0, 255, 0);

// Takes the Seven button's command, paints a red corner and draws the owner-drawn button green.
class Recorder : public DialogExtension {
 public:
  void OnControlsMade() override { ++made; }
  bool OnMessage(const Message& m, intptr_t&) override {
    if (m.msg != kWmCommand) return false;
    seen.push_back(LowWord(m.wParam));
    return LowWord(m.wParam) == kSevenButton;
  }
  void OnPaint(Canvas& canvas, const Rect&) override {
    canvas.FillRect(MakeRect(0, 0, 6, 6), SolidBrush(kRed));
  }
  bool OnDrawItem(const DrawItemInfo& info) override {
    info.canvas->FillRect(info.rect, SolidBrush(kGreen));
    return true;
  }
  int made = 0;
  std::vector<int> seen;
};

TEST(DialogExtension, SeesAndTakesWhatComesBeforeTheDialogsHandlers) {
  App();
  RecordingDialog d(nullptr);
  auto owned = std::make_unique<Recorder>();
  Recorder* ext = owned.get();
  EXPECT_EQ(&d.Attach(std::move(owned)), ext);
  EXPECT_EQ(d.FindExtension<Recorder>(), ext);
  EXPECT_EQ(ext->made, 0) << "no window yet";
  ASSERT_TRUE(d.Create());
  d.Show(ShowState::kNormal);
  EXPECT_EQ(ext->made, 1);

  Click(WidgetOf(d.Item(kCheck)), QPoint(6, WidgetOf(d.Item(kCheck))->height() / 2));
  Click(WidgetOf(d.Item(kSevenButton)));
  EXPECT_EQ(ext->seen, (std::vector<int>{kCheck, kSevenButton}));
  ASSERT_EQ(d.commands.size(), 1u) << "the Seven button's command stops at the extension";
  EXPECT_EQ(d.commands[0].first, kCheck);
  EXPECT_TRUE(d.Exists()) << "so it does not close the dialog";

  const QImage surface = SurfaceOf(d)->grab().toImage();
  EXPECT_EQ(FromQ(surface.pixelColor(2, 2)), kRed);
  const QImage owner = WidgetOf(d.Item(kOwnerButton))->grab().toImage();
  EXPECT_EQ(FromQ(owner.pixelColor(owner.width() / 2, owner.height() / 2)), kGreen);
  EXPECT_TRUE(d.draws.empty()) << "the dialog's OnDrawItem is not asked";

  d.Destroy();
  ASSERT_TRUE(d.Create());
  EXPECT_EQ(ext->made, 2) << "every run";
  d.Destroy();

  // Attached to a dialog whose window exists, it hears of the controls at once.
  RecordingDialog late(nullptr);
  ASSERT_TRUE(late.Create());
  Recorder& second = static_cast<Recorder&>(late.Attach(std::make_unique<Recorder>()));
  EXPECT_EQ(second.made, 1);
  late.Destroy();
}

TEST(DialogNextControl, WalksTheTabStopsInTemplateOrderBothWaysSkippingHiddenAndDisabled) {
  App();
  RecordingDialog d(nullptr);
  ASSERT_TRUE(d.Create());
  d.Show(ShowState::kNormal);
  d.Item(kRadioA).Show(false);
  d.Item(kCombo).Enable(false);
  struct Case {
    int from;
    bool previous;
    int to;
  } cases[] = {
      {kEdit, false, kSingleList}, {kSingleList, true, kEdit},
      {kCheck, false, kIdOk},      {kIdOk, true, kCheck},  // past the hidden, the disabled and the statics
      {kMultiEdit, false, kEdit},  {kEdit, true, kMultiEdit},  // round the ends
      {kStaticText, false, kIdOk},                             // from a control that takes no Tab itself
  };
  for (const Case& c : cases) {
    d.Item(kIdCancel).Focus();
    d.PostMessage(kWmNextDlgCtl, static_cast<uintptr_t>(c.from), c.previous ? 1 : 0);
    PumpAll();
    EXPECT_TRUE(d.Item(c.to).HasFocus()) << c.from << (c.previous ? " back" : " on");
  }
  d.Item(kIdCancel).Focus();
  d.FocusNextControl(9999);
  EXPECT_TRUE(d.Item(kIdCancel).HasFocus()) << "an unknown control moves nothing";
  d.Destroy();
}

}  // namespace
}  // namespace csk::test
