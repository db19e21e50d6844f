// Resource tables: dialog templates, menus, accelerator tables, bitmaps and icons, kept as C++ tables (in
// resources/ for the program, in tests for their own fixtures) and found by name or number. A table set is
// installed with AddResources; lookups search the sets installed last first, so a test can stand in for
// a program resource by installing its own set.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/window/win_types.h"

namespace csk {

class Canvas;

// A control of a dialog template. Position and size are in dialog units (see DialogTemplate). The style
// holds the kind's style bits (kBs..., kEs..., kLbs..., kCbs..., kSs...) and the window bits kWsTabStop,
// kWsGroup, kWsDisabled, kWsVScroll, kWsHScroll, kWsBorder; controls are visible unless kCtlHidden is set.
// A control of kind kCustom names a registered class (control_class.h), which makes it; its style is then
// the class's style bits and the window bits, as for any other control:
//   {ControlKind::kCustom, kViewerList, "", 4, 4, 200, 120, kWsTabStop | kWsVScroll, kLargeListBoxClass},
constexpr uint32_t kCtlHidden = 0x04000000;

struct ControlTemplate {
  ControlKind kind;
  int id;
  const char* text;
  int x, y, cx, cy;
  uint32_t style;
  const char* className = nullptr;  // kCustom only
};

// A dialog template. Dialog units follow the font of the era's dialogs: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its height. With fontPoints 0 the
// system font's base units (8 x 16 pixels) apply, so one unit is 2 pixels each way; with a point size the
// base units are 3/4 of it wide and 13/8 of it high. The size is the dialog's client area.
struct DialogTemplate {
  const char* name;
  const char* caption;
  int x, y, cx, cy;
  uint32_t style;
  int fontPoints;
  std::span<const ControlTemplate> controls;
};

// A menu: a flat list of items, each with its depth (0 for the menu bar's entries). A popup (kMenuPopup)
// holds the items of the next depth that follow it.
constexpr uint32_t kMenuPopup = 0x0010;
constexpr uint32_t kMenuSeparator = 0x0800;
constexpr uint32_t kMenuGrayed = 0x0001;
constexpr uint32_t kMenuChecked = 0x0008;

struct MenuItemTemplate {
  uint8_t level;
  const char* text;  // "&" marks the mnemonic; "\t" separates the shown accelerator text
  int command;
  uint32_t flags;
};

struct MenuTemplate {
  const char* name;
  std::span<const MenuItemTemplate> items;
};

// An accelerator: a virtual key with modifiers (kAccVirtKey), or a character code (without kAccVirtKey,
// matched against the character a key press types: 13 is Enter).
constexpr uint8_t kAccVirtKey = 0x01;
constexpr uint8_t kAccShift = 0x04;
constexpr uint8_t kAccControl = 0x08;
constexpr uint8_t kAccAlt = 0x10;

struct AccelTemplate {
  int key;
  uint8_t flags;
  int command;
};

struct AccelTableTemplate {
  const char* name;
  std::span<const AccelTemplate> entries;
};

// A bitmap by number, or an icon by name: either pixels (one character per pixel, rows from the top; '0'
// to '9' and 'A' to 'F' index the 16-colour palette of the era, '.' is transparent, which bitmaps show as
// white), or a painter that draws it on a canvas of its size (artwork made in code).
using ImagePainter = void (*)(Canvas& canvas, int width, int height);

struct BitmapTemplate {
  int number;
  int width, height;
  const char* pixels;  // width * height characters, or nullptr when painter is set
  ImagePainter painter;
};

struct IconTemplate {
  const char* name;
  int width, height;
  const char* pixels;
  ImagePainter painter;
};

// The 16 colours of the palette index 0 to 15: black, dark red, dark green, dark yellow, dark blue,
// dark magenta, dark cyan, light gray, dark gray, red, green, yellow, blue, magenta, cyan, white.
Color PaletteColor(int index);

struct ResourceSet {
  std::span<const DialogTemplate> dialogs;
  std::span<const MenuTemplate> menus;
  std::span<const AccelTableTemplate> accelerators;
  std::span<const BitmapTemplate> bitmaps;
  std::span<const IconTemplate> icons;
};

// The set must outlive its installation.
void AddResources(const ResourceSet& set);
void RemoveResources(const ResourceSet& set);

const DialogTemplate* FindDialogTemplate(const std::string& name);  // names compare without case
const MenuTemplate* FindMenuTemplate(const std::string& name);
const AccelTableTemplate* FindAccelTable(const std::string& name);
const BitmapTemplate* FindBitmapTemplate(int number);
const IconTemplate* FindIconTemplate(const std::string& name);

}  // namespace csk
