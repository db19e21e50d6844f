// The Qt tests' application and a user's input: the offscreen application, mouse clicks, double clicks,
// presses and releases, key presses and typing, all delivered through the toolkit's window-system path (so
// that modal blocking, mouse grabs, shortcuts and mnemonics apply as they do to a user's), tasks run once
// the next loop runs, and images of what a window shows. Every Qt test folder links this.
#pragma once

#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>

#include "platform/window/application.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace csk::test {

// The process's application, offscreen unless QT_QPA_PLATFORM says otherwise, with the kit installed.
Application& App();

// The widget's centre, where a point is not given.
inline constexpr QPoint kCentre(-1, -1);

// A click (press, release, double click) at a point of the widget, delivered to its toolkit window as the
// window system would: a window blocked by a modal dialog gets nothing, a control holding the mouse gets
// the release.
void Click(QWidget* w, QPoint at = kCentre, Qt::KeyboardModifiers mods = Qt::NoModifier);
void DoubleClick(QWidget* w, QPoint at = kCentre, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Press(QWidget* w, QPoint at = kCentre, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Release(QWidget* w, QPoint at = kCentre, Qt::KeyboardModifiers mods = Qt::NoModifier);
void MoveMouse(QWidget* w, QPoint at);
// Puts the pointer at a point of the widget, for code that reads the pointer's position itself.
void PointAt(QWidget* w, QPoint at);

// A key (with its modifiers pressed around it) or a text typed key by key (Windows-1252). Unless w is a
// window itself, w first takes the focus, as a click or Tab would give it; the keys then travel through
// w's window to whatever has the focus there, as the keyboard's do.
void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Type(QWidget* w, const std::string& text);

// Runs the task once the next message loop or pump is running.
void Later(std::function<void()> task);

// What a window or control shows now.
QImage Shot(QWidget* w);
Color PixelOf(const QImage& image, int x, int y);

// The centre of a list box line, in the list widget's coordinates.
QPoint LineCentre(Control list, int index);

}  // namespace csk::test
