// The installed resource sets and the lookups over them.
#include "platform/window/resources.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace csk {
namespace {

// Keeps a list of pointers to the installed sets and searches it from the newest back, so a later
// set hides equal names in earlier ones. Nothing is copied: the list and the results of lookups
// point into the caller's tables, which must stay alive while either is used.
std::vector<const ResourceSet*>& Sets() {
  static std::vector<const ResourceSet*> sets;
  return sets;
}

bool SameName(const char* a, const std::string& b) {
  if (a == nullptr) return false;
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Both must end together, else "Print" would match "Printing".
  return a[i] == '\0' && i == b.size();
}

// The member pointer picks which table of each set is searched. Within one set the first match
// wins.
template <typename T, typename Match>
const T* Find(std::span<const T> ResourceSet::*member, Match match) {
  const auto& sets = Sets();
  for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
    for (const T& item : (*it)->*member) {
      if (match(item)) return &item;
    }
  }
  return nullptr;
}

}  // namespace

Color PaletteColor(int index) {
  static constexpr Color kPalette[16] = {
      {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  // Only the low four bits count, so 16 gives black and -1 white.
  return kPalette[index & 15];
}

void AddResources(const ResourceSet& set) {
  // A set added again moves to the end instead of being listed twice, so one removal is enough.
  RemoveResources(set);
  Sets().push_back(&set);
}

void RemoveResources(const ResourceSet& set) {
  auto& sets = Sets();
  // Compares addresses, not contents; removing a set that is not installed changes nothing.
  sets.erase(std::remove(sets.begin(), sets.end(), &set), sets.end());
}

const DialogTemplate* FindDialogTemplate(const std::string& name) {
  return Find(&ResourceSet::dialogs, [&](const DialogTemplate& d) { return SameName(d.name, name); });
}

const MenuTemplate* FindMenuTemplate(const std::string& name) {
  return Find(&ResourceSet::menus, [&](const MenuTemplate& m) { return SameName(m.name, name); });
}

const AccelTableTemplate* FindAccelTable(const std::string& name) {
  return Find(&ResourceSet::accelerators, [&](const AccelTableTemplate& a) { return SameName(a.name, name); });
}

const BitmapTemplate* FindBitmapTemplate(int number) {
  return Find(&ResourceSet::bitmaps, [&](const BitmapTemplate& b) { return b.number == number; });
}

const IconTemplate* FindIconTemplate(const std::string& name) {
  return Find(&ResourceSet::icons, [&](const IconTemplate& i) { return SameName(i.name, name); });
}

}  // namespace csk
