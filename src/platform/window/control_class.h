// Control classes beyond the layer's own kinds, registered by name, so that a dialog template can place
// such a control (kind kCustom, ControlTemplate::className) in dialog units like any other. When the
// dialog is made, the class makes the control for the entry: its number, text and style, at the entry's
// place converted to pixels. A class makes either a child window of its own, handed to
// Dialog::AdoptControlWindow, or one of the layer's controls (Window::AddControl) with behaviour attached.
// Either way the control is found by number with Item, and it takes its place in the Tab order of the
// template. A template that names a class nobody registered cannot be made (Create and Execute fail).
#pragma once

#include <functional>
#include <string>

#include "platform/window/win_types.h"

namespace csk {

class Dialog;
struct ControlTemplate;

// Makes the entry's control in the dialog at r (pixels of the client area); false when it cannot.
using ControlClassFactory = std::function<bool(Dialog& dialog, const ControlTemplate& entry, const Rect& r)>;

// Names compare without case, as class names do on the platform. A second registration replaces the first.
void RegisterControlClass(const std::string& name, ControlClassFactory make);
void UnregisterControlClass(const std::string& name);
bool IsControlClassRegistered(const std::string& name);
// Makes the entry's control through its class; false when the class is unknown or fails.
bool MakeClassControl(Dialog& dialog, const ControlTemplate& entry, const Rect& r);

}  // namespace csk
