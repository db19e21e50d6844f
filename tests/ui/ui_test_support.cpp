// The kit's test helpers and test templates.
#include "ui_test_support.h"

#include <QCursor>
#include <cstdlib>

#include "platform/window/resources.h"
#include "ui/kit_state.h"

namespace csk::test {
namespace {

constexpr ControlTemplate kKitTestControls[] = {
    {ControlKind::kEdit, kEditOne, "", 10, 10, 80, 12, kWsTabStop | kWsGroup},
    {ControlKind::kEdit, kEditMulti, "", 10, 26, 80, 24, kWsTabStop | kEsMultiline},
    {ControlKind::kPushButton, kPlainButton, "Plain", 100, 10, 40, 14, kWsTabStop},
    {ControlKind::kOwnerButton, kIdOk, "Ok", 10, 60, 40, 14, kWsTabStop},
    {ControlKind::kOwnerButton, kGoButton, "Go", 60, 60, 40, 14, kWsTabStop},
    {ControlKind::kOwnerButton, kFacelessButton, "None", 110, 60, 40, 14, kWsTabStop},
    {ControlKind::kFrame, kPanelRaised, "", 10, 90, 60, 20, 0},
    {ControlKind::kFrame, kPanelSunken, "", 80, 90, 60, 20, 0},
    {ControlKind::kListBox, kListId, "", 150, 10, 40, 40, kWsTabStop},
    {ControlKind::kListBox, kIdFileTypes, "", 150, 60, 40, 40, kWsTabStop},
};

constexpr DialogTemplate kKitTestDialogs[] = {
    {"KITTESTDLG", "Kit Test", 10, 10, 200, 120, 0, 0, kKitTestControls},
};

constexpr ResourceSet kKitTestResources = {kKitTestDialogs, {}, {}, {}, {}};

QPoint Centre(QWidget* w, QPoint at) { return at.x() < 0 ? w->rect().center() : at; }

}  // namespace

Application& App() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application& app = Application::Ensure("Caskell kit test");
  static bool installed = false;
  if (!installed) {
    InitKit();
    AddResources(kKitTestResources);
    installed = true;
  }
  return app;
}

void Click(QWidget* w, QPoint at) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, Centre(w, at)));
}

void Press(QWidget* w, QPoint at) {
  QWidget* top = w->window();
  QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, Centre(w, at)));
}

void Release(QWidget* w, QPoint at) {
  QWidget* top = w->window();
  QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, Centre(w, at)));
}

void MoveMouse(QWidget* w, QPoint at) {
  QWidget* top = w->window();
  QTest::mouseMove(top->windowHandle(), w->mapTo(top, at));
}

void PointAt(QWidget* w, QPoint at) { QCursor::setPos(w->mapToGlobal(at)); }

void Later(std::function<void()> task) { App().Post(std::move(task)); }

QImage Shot(QWidget* w) { return w->grab().toImage(); }

Color PixelOf(const QImage& image, int x, int y) { return FromQ(image.pixelColor(x, y)); }

}  // namespace csk::test
