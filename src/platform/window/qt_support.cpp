// Conversions between the layer's terms and the toolkit's: texts, mnemonics, key codes.
#include "platform/window/window_qt.h"

#include <QKeyEvent>

namespace csk {

// Carries texts and keys across the border to Qt. Texts pass through UTF-8 both ways, with '?' as
// the substitute for what the ANSI code page cannot hold on the way back. A key can be read in two
// ways: as a virtual key by VirtualKeyOf and as a typed character by AnsiCharOf.
QString ToQ(const std::string& ansi) { return QString::fromUtf8(AnsiToUtf8(ansi)); }

std::string FromQ(const QString& s) { return Utf8ToAnsiLossy(s.toUtf8().toStdString(), '?'); }

// Qt also marks mnemonics with '&' and writes a literal one as "&&", so nothing is rewritten.
QString MnemonicText(const std::string& ansi) { return ToQ(ansi); }

QString StripMnemonic(const std::string& ansi) {
  std::string out;
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '&') {
      // "Save && E&xit" becomes "Save & Exit"; a lone '&' at the end is dropped.
      if (i + 1 < ansi.size() && ansi[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += ansi[i];
  }
  return ToQ(out);
}

int VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  // F5 gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return kVkBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own.
    case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return kVkShift;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Alt: return kVkMenu;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return kVkSpace;
    case Qt::Key_PageUp: return kVkPrior;
    case Qt::Key_PageDown: return kVkNext;
    case Qt::Key_End: return kVkEnd;
    case Qt::Key_Home: return kVkHome;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    default: break;
  }
  if (qtKey > 0 && qtKey < 0x80) return std::toupper(qtKey);
  return 0;
}

int AnsiCharOf(const QKeyEvent& e) {
  const int key = e.key();
  if (e.modifiers() & Qt::ControlModifier) {
    // Ctrl+C gives 3. Other keys held with Ctrl type nothing, Enter included.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 1 + (key - Qt::Key_A);
    return -1;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    default: break;
  }
  const QString t = e.text();
  if (t.isEmpty()) return -1;
  const std::string a = FromQ(t);
  if (a.size() != 1) return -1;
  // Unsigned, since 0xFF would otherwise come out as -1, the sign for no character.
  return static_cast<unsigned char>(a[0]);
}

}  // namespace csk
