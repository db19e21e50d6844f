// The registry of control classes.
#include "platform/window/control_class.h"

#include <map>

#include "platform/window/resources.h"
#include "platform/window/text_compare.h"

namespace csk {
namespace {

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return CompareNoCase(a, b) < 0; }
};

std::map<std::string, ControlClassFactory, NoCase>& Classes() {
  static std::map<std::string, ControlClassFactory, NoCase> classes;
  return classes;
}

}  // namespace

void RegisterControlClass(const std::string& name, ControlClassFactory make) {
  Classes()[name] = std::move(make);
}

void UnregisterControlClass(const std::string& name) { Classes().erase(name); }

bool IsControlClassRegistered(const std::string& name) { return Classes().count(name) != 0; }

bool MakeClassControl(Dialog& dialog, const ControlTemplate& entry, const Rect& r) {
  if (entry.className == nullptr) return false;
  const auto it = Classes().find(entry.className);
  if (it == Classes().end()) return false;
  // A copy: the class may register or unregister classes while it makes its control.
  const ControlClassFactory make = it->second;
  return make(dialog, entry, r);
}

}  // namespace csk
