// Helpers of the kit's tests: the offscreen application with the kit installed, real mouse and key events
// through the toolkit's window-system path, images of windows, and a test resource set.
#pragma once

#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>

#include "platform/window/application.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"
#include "resources/ids/buttons.h"
#include "resources/ids/filedlg.h"

namespace csk::test {

Application& App();

// A click (or press, release) at a point of the widget (its centre by default), delivered to its toolkit
// window as the window system would.
void Click(QWidget* w, QPoint at = QPoint(-1, -1));
void Press(QWidget* w, QPoint at = QPoint(-1, -1));
void Release(QWidget* w, QPoint at = QPoint(-1, -1));
void MoveMouse(QWidget* w, QPoint at);
// Puts the pointer at a point of the widget, for code that reads the pointer's position itself.
void PointAt(QWidget* w, QPoint at);

// Runs the task once the next message loop or pump is running.
void Later(std::function<void()> task);

// What a window or control shows now.
QImage Shot(QWidget* w);
Color PixelOf(const QImage& image, int x, int y);

// Control numbers of the kit's test template KITTESTDLG (it also holds a file-type list, kIdFileTypes).
constexpr int kEditOne = 101;
constexpr int kEditMulti = 102;
constexpr int kPlainButton = 103;
constexpr int kPanelRaised = 110;
constexpr int kPanelSunken = 111;
constexpr int kListId = 120;
constexpr int kGoButton = kBtnGo;  // a picture button with both faces
constexpr int kFacelessButton = 77;

}  // namespace csk::test
