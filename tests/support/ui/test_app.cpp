// The test application and the input helpers over the toolkit's test events.
#include "support/ui/test_app.h"

#include <QCursor>
#include <QListWidget>
#include <cstdlib>

#include "ui/kit_state.h"

namespace csk::test {
namespace {

QPoint Centre(QWidget* w, QPoint at) { return at == kCentre ? w->rect().center() : at; }

// The widget's point in its toolkit window's coordinates.
QPoint InWindow(QWidget* w, QPoint at) { return w->mapTo(w->window(), Centre(w, at)); }

QWindow* WindowOf(QWidget* w) { return w->window()->windowHandle(); }

void TakeFocus(QWidget* w) {
  if (w->isWindow()) return;
  QWidget* target = w;
  while (target->focusProxy() != nullptr) target = target->focusProxy();
  if (w->window()->focusWidget() != target) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace

Application& App() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application& app = Application::Ensure("Caskell test");
  // The kit's templates, artwork and control classes, as the program installs them at start.
  InitKit();
  return app;
}

void Click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods) {
  QTest::mouseClick(WindowOf(w), Qt::LeftButton, mods, InWindow(w, at));
}

void DoubleClick(QWidget* w, QPoint at, Qt::KeyboardModifiers mods) {
  QTest::mouseDClick(WindowOf(w), Qt::LeftButton, mods, InWindow(w, at));
}

void Press(QWidget* w, QPoint at, Qt::KeyboardModifiers mods) {
  QTest::mousePress(WindowOf(w), Qt::LeftButton, mods, InWindow(w, at));
}

void Release(QWidget* w, QPoint at, Qt::KeyboardModifiers mods) {
  QTest::mouseRelease(WindowOf(w), Qt::LeftButton, mods, InWindow(w, at));
}

void MoveMouse(QWidget* w, QPoint at) { QTest::mouseMove(WindowOf(w), InWindow(w, at)); }

void PointAt(QWidget* w, QPoint at) { QCursor::setPos(w->mapToGlobal(at)); }

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
  TakeFocus(w);
  QTest::keyClick(WindowOf(w), key, mods);
}

void Type(QWidget* w, const std::string& text) {
  TakeFocus(w);
  for (char ch : text) {
    const QString typed = ToQ(std::string(1, ch));
    const auto byte = static_cast<unsigned char>(ch);
    // Letters and digits press their own key; every other character its code (what the toolkit's
    // keyboard handling gives for keys without a name of their own).
    const Qt::Key key = byte < 0x80 ? static_cast<Qt::Key>(QTest::asciiToKey(ch))
                                    : static_cast<Qt::Key>(typed.at(0).toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, WindowOf(w), key, typed, Qt::NoModifier);
  }
}

void Later(std::function<void()> task) { App().Post(std::move(task)); }

QImage Shot(QWidget* w) { return w->grab().toImage(); }

Color PixelOf(const QImage& image, int x, int y) { return FromQ(image.pixelColor(x, y)); }

QPoint LineCentre(Control list, int index) {
  auto* l = static_cast<QListWidget*>(WidgetOf(list));
  const QRect r = l->visualItemRect(l->item(index));
  return l->viewport()->mapTo(l, r.center());
}

}  // namespace csk::test
