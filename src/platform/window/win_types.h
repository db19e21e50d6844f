// Basic types and numbers of the windowing layer: rectangles, colours, message and notification numbers,
// virtual-key codes, window and control styles, and the dialog result numbers. Everything here is plain
// C++; the layer's users include this (through the other headers) and never see the toolkit underneath.
#pragma once

#include <cstdint>
#include <string>

namespace csk {

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int cx = 0;
  int cy = 0;
};

// A rectangle in the platform's convention: right and bottom lie just outside it.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};

inline Rect MakeRect(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Color&) const = default;
};

constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) { return Color{r, g, b}; }

// Words of a message parameter.
constexpr uint16_t LowWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HighWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr uintptr_t MakeLong(uint16_t low, uint16_t high) { return (uintptr_t{high} << 16) | low; }

// A window message: number, word parameter, long parameter.
struct Message {
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Message numbers (the platform's own, so that program messages keep their numbers).
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmSetText = 0x000C;
constexpr uint32_t kWmGetText = 0x000D;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmCtlColor = 0x0019;  // see kCtlColorListBox
constexpr uint32_t kWmFontChange = 0x001D;
constexpr uint32_t kWmNextDlgCtl = 0x0028;  // see Dialog::FocusNextControl
constexpr uint32_t kWmSetFont = 0x0030;
constexpr uint32_t kWmNcHitTest = 0x0084;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmHScroll = 0x0114;
constexpr uint32_t kWmVScroll = 0x0115;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmRButtonDblClk = 0x0206;
constexpr uint32_t kWmDropFiles = 0x0233;
constexpr uint32_t kWmUser = 0x0400;

// The control-colour request a control of its own drawing sends its parent before it paints: the word
// parameter is the Canvas about to be used, the long parameter MakeLong(0, kind). The parent may set the
// canvas's text and background colours.
constexpr uint16_t kCtlColorListBox = 2;

// Dialog and message-box results, and the standard command numbers of buttons.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Control notification codes (the high word of a command's word parameter).
constexpr uint16_t kBnClicked = 0;
constexpr uint16_t kBnDoubleClicked = 5;
constexpr uint16_t kLbnSelChange = 1;
constexpr uint16_t kLbnDblClk = 2;
constexpr uint16_t kLbnSetFocus = 4;
constexpr uint16_t kLbnKillFocus = 5;
constexpr uint16_t kCbnSelChange = 1;
constexpr uint16_t kCbnDblClk = 2;
constexpr uint16_t kCbnSetFocus = 3;
constexpr uint16_t kCbnKillFocus = 4;
constexpr uint16_t kCbnEditChange = 5;
constexpr uint16_t kEnSetFocus = 0x0100;
constexpr uint16_t kEnKillFocus = 0x0200;
constexpr uint16_t kEnChange = 0x0300;

// Virtual-key codes.
constexpr int kVkBack = 0x08;
constexpr int kVkTab = 0x09;
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12;
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkInsert = 0x2D;
constexpr int kVkDelete = 0x2E;
constexpr int kVkF1 = 0x70;  // F2 to F12 follow
// Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).

// Mouse and modifier state bits of a mouse message.
constexpr uint32_t kMkLButton = 0x0001;
constexpr uint32_t kMkRButton = 0x0002;
constexpr uint32_t kMkShift = 0x0004;
constexpr uint32_t kMkControl = 0x0008;

// Window styles.
constexpr uint32_t kWsOverlapped = 0x00000000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsHScroll = 0x00100000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsMaximize = 0x01000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsMinimize = 0x20000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsMinimizeBox = 0x00020000;  // shares its bit with kWsGroup, as on the platform
constexpr uint32_t kWsMaximizeBox = 0x00010000;  // shares its bit with kWsTabStop

// Control styles (the low word; their meaning depends on the control kind).
constexpr uint32_t kBsDefPushButton = 0x0001;  // push button: the dialog's default button
constexpr uint32_t kSsLeft = 0x0000;
constexpr uint32_t kSsCenter = 0x0001;
constexpr uint32_t kSsRight = 0x0002;
constexpr uint32_t kSsNoPrefix = 0x0080;  // '&' is shown as it is
constexpr uint32_t kEsMultiline = 0x0004;
constexpr uint32_t kEsUppercase = 0x0008;
constexpr uint32_t kEsReadOnly = 0x0800;
constexpr uint32_t kEsWantReturn = 0x1000;
constexpr uint32_t kEsAutoHScroll = 0x0080;
constexpr uint32_t kLbsSort = 0x0002;
constexpr uint32_t kLbsMultipleSel = 0x0008;  // a click toggles a line
constexpr uint32_t kLbsExtendedSel = 0x0800;  // shift and control extend the selection
constexpr uint32_t kCbsSimple = 0x0001;
constexpr uint32_t kCbsDropDown = 0x0002;
constexpr uint32_t kCbsDropDownList = 0x0003;
constexpr uint32_t kCbsSort = 0x0100;

// Dialog styles.
constexpr uint32_t kDsModalFrame = 0x0080;

// Control kinds of dialog templates and of controls created in code.
enum class ControlKind : uint8_t {
  kPushButton,   // text push button
  kOwnerButton,  // push button drawn by its owner (OnDrawItem)
  kCheckBox,
  kRadioButton,
  kGroupBox,  // a titled frame
  kStatic,    // static text
  kFrame,     // a black rectangle frame; the kit draws panels over these
  kIcon,      // a static showing the icon named by its text
  kEdit,
  kListBox,
  kComboBox,
  kCustom,  // a control of a registered class (control_class.h), named by the template
};

// Scroll bars and scroll codes.
enum class ScrollBar : uint8_t { kHorizontal, kVertical };
constexpr int kSbLineUp = 0;
constexpr int kSbLineDown = 1;
constexpr int kSbPageUp = 2;
constexpr int kSbPageDown = 3;
constexpr int kSbThumbPosition = 4;
constexpr int kSbThumbTrack = 5;
constexpr int kSbTop = 6;
constexpr int kSbBottom = 7;
constexpr int kSbEndScroll = 8;

// Show states for ShowWindow and for started programs.
enum class ShowState : uint8_t { kHide, kNormal, kMinimized, kMaximized, kRestore, kShowNoActivate };

// Check states.
constexpr int kUnchecked = 0;
constexpr int kChecked = 1;
constexpr int kIndeterminate = 2;

}  // namespace csk
