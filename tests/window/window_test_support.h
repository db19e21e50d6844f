// Helpers of the windowing tests: the offscreen application, real mouse clicks and key presses delivered
// through the toolkit's window-system path, and a small resource set of test dialogs.
#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/control.h"
#include "platform/window/dialog.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace csk::test {

// The process's application, offscreen, with the test resources installed.
Application& App();

// A click at a point of the widget (its centre by default), delivered to its toolkit window as the
// window system would: modal blocking and mouse grabs apply.
void Click(QWidget* w, QPoint at = QPoint(-1, -1), Qt::KeyboardModifiers mods = Qt::NoModifier);
void DoubleClick(QWidget* w, QPoint at = QPoint(-1, -1));
// Keys to the widget that has the focus in the widget's window (or to the widget itself).
void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Type(QWidget* w, const std::string& text);
// The centre of a list box line, in the list widget's coordinates.
QPoint LineCentre(Control list, int index);

// Control numbers of the test dialog TESTDLG.
constexpr int kEdit = 101;
constexpr int kSingleList = 102;
constexpr int kMultiList = 103;
constexpr int kExtendedList = 104;
constexpr int kCheck = 105;
constexpr int kRadioA = 106;
constexpr int kRadioB = 107;
constexpr int kRadioC = 108;
constexpr int kStaticText = 109;
constexpr int kCombo = 110;
constexpr int kSevenButton = 120;
constexpr int kOwnerButton = 130;
constexpr int kMultiEdit = 140;

// A dialog that records the commands it receives; command 120 closes it with 7.
class RecordingDialog : public Dialog {
 public:
  explicit RecordingDialog(Window* parent, const std::string& tmpl = "TESTDLG") : Dialog(parent, tmpl) {}
  bool OnCommand(int id, int code, intptr_t lParam) override;
  void OnDrawItem(const DrawItemInfo& info) override;
  std::vector<std::pair<int, int>> commands;  // id, notification code
  std::vector<DrawItemInfo> draws;
};

}  // namespace csk::test
