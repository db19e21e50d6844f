// File-spec lists: adding specs (with or without wildcard expansion), matching member names against them
// (exact names whole, wildcard specs in the 8.3 manner), and expanding them into the disk files that exist.
#include "engine/spec_list.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "util/dos_path.h"
#include "util/text.h"

namespace csk {

namespace {

// Replaces the pattern from its '*' on by '?'s and fixes its length to width (only when it holds a '*').
void ExpandStar(char* pattern, size_t width) {
  char* star = std::strchr(pattern, '*');
  if (!star) return;
  size_t p = static_cast<size_t>(star - pattern);
  for (size_t i = p; i < width; ++i) pattern[i] = '?';
  pattern[width] = 0;
}

void CopyCut(char* dst, const std::string& src, size_t max) {
  size_t n = src.size() < max ? src.size() : max;
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool Engine::AddSpecNode(SpecList& list, std::string_view spec, bool expand) {
  std::string dir;
  std::string whole;  // an exact name's whole text
  char namePattern[13];
  char extPattern[4];
  bool explicitlyNoExt = false;
  try {
    // Member names are whole, and so are the specs that name them.
    std::string text(spec.substr(0, kMaxStoredName));
    for (char& c : text) c = (c == '/') ? '\\' : UpperChar(c);
    dir = DirectoryPart(text);
    std::string file = FileNamePart(text);
    std::string ext = ExtensionPart(text);
    CopyCut(namePattern, file.substr(0, file.find('.')), 12);
    CopyCut(extPattern, ext, 3);
    // "NAME." asks for no extension at all, "NAME" for any.
    explicitlyNoExt = ext.empty() && HasExtension(text);
    if (!expand) whole = text;
  } catch (const std::bad_alloc&) {
    lastError = kErrNoMemory;
    return false;
  }

  // The directory and an exact name's whole text share one block: "DIR\0WHOLE\0".
  size_t blockSize = dir.size() + 1 + (expand ? 0 : whole.size() + 1);
  char* dirText = static_cast<char*>(memory.Allocate(blockSize));
  if (!dirText) {
    lastError = kErrNoMemory;
    return false;
  }
  std::memcpy(dirText, dir.data(), dir.size());
  dirText[dir.size()] = 0;
  char* wholeText = nullptr;
  if (!expand) {
    wholeText = dirText + dir.size() + 1;
    std::memcpy(wholeText, whole.data(), whole.size());
    wholeText[whole.size()] = 0;
  }

  if (expand) {
    if (namePattern[0] == 0) std::strcpy(namePattern, "????????");
    if (extPattern[0] == 0 && !explicitlyNoExt) std::strcpy(extPattern, "???");
    ExpandStar(namePattern, 8);
    ExpandStar(extPattern, 3);
  }

  void* block = memory.Allocate(sizeof(SpecNode));
  if (!block) {
    memory.Release(dirText);
    return false;
  }
  SpecNode* node = new (block) SpecNode;
  node->dir = dirText;
  node->whole = wholeText;
  std::memcpy(node->name, namePattern, sizeof namePattern);
  std::memcpy(node->ext, extPattern, sizeof extPattern);
  if (list.tail) {
    list.tail->next = node;
  } else {
    list.head = node;
  }
  list.tail = node;
  return true;
}

void Engine::FreeSpecList(SpecList& list) {
  SpecNode* node = list.head;
  while (node) {
    SpecNode* next = node->next;
    memory.Release(node->dir);
    node->~SpecNode();
    memory.Release(node);
    node = next;
  }
  list = SpecList{};
}

bool MatchSpecs(std::string_view name, const SpecList& list) {
  if (!list.head) return true;
  // The whole name (up to 65535 bytes), upper-cased with plain ASCII rules.
  std::string text(name);
  for (char& c : text) c = c == '/' ? '\\' : AsciiUpper(c);
  std::string_view t(text);

  // Split as the platform does: the directory before the last separator (a final backslash removed, a
  // colon kept), the base name before the last dot of the file part, the extension after it.
  size_t sep = t.find_last_of("\\:");
  std::string_view dir, file = t;
  if (sep != std::string_view::npos) {
    dir = t.substr(0, t[sep] == ':' ? sep + 1 : sep);
    file = t.substr(sep + 1);
  }
  size_t dot = file.rfind('.');
  std::string_view base = file.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot + 1);
  if (base.size() > 8) base = base.substr(0, 8);
  if (ext.size() > 3) ext = ext.substr(0, 3);

  // pattern matches field (filled with zero characters) when each pattern character is '?' or equal.
  // Only the first width pattern characters take part: the field never has more.
  auto fieldMatches = [](const char* pattern, std::string_view field, size_t width) {
    size_t plen = std::strlen(pattern);
    if (field.size() > plen) return false;
    for (size_t i = 0; i < plen && i < width; ++i) {
      char c = i < field.size() ? field[i] : 0;
      if (pattern[i] != '?' && pattern[i] != c) return false;
    }
    return true;
  };
  // The whole name folded as exact names are when added, made when the list holds one.
  std::string folded;
  bool foldedMade = false;
  for (const SpecNode* node = list.head; node; node = node->next) {
    if (node->whole) {
      if (!foldedMade) {
        folded.assign(name);
        for (char& c : folded) c = c == '/' ? '\\' : UpperChar(c);
        foldedMade = true;
      }
      if (folded == node->whole) return true;
      continue;
    }
    if (node->dir && node->dir[0] != 0 && dir != node->dir) continue;
    if (fieldMatches(node->name, base, 8) && fieldMatches(node->ext, ext, 3)) return true;
  }
  return false;
}

void Engine::ExpandSpecs(const SpecList& specs, ScopedSpecList& files) {
  lastError = 0;
  try {
    for (const SpecNode* node = specs.head; node;) {
      std::string dir = node->dir ? node->dir : "";
      // Consecutive specs of one directory (a list of files, as a directory walk gives them) share one
      // change into it and back.
      const SpecNode* end = node->next;
      while (end && dir == (end->dir ? end->dir : "")) end = end->next;
      // Changing into a directory on another drive also moves that drive's own current directory; both the
      // current drive's and the target drive's are put back, so that a later spec such as "T:A.TXT" still
      // means the directory it meant before.
      std::string remembered, rememberedTarget;
      bool changed = false;
      if (!dir.empty()) {
        DosGetCurrentDir(0, remembered);
        if (dir.size() >= 2 && dir[1] == ':') {
          int drive = (dir[0] & ~0x20) - 'A' + 1;
          if (drive != DosCurrentDrive()) DosGetCurrentDir(drive, rememberedTarget);
        }
        lastError = DosChangeDir(dir);
        changed = true;
      }
      auto changeBack = [&] {
        if (!changed) return;
        if (!rememberedTarget.empty()) DosChangeDir(rememberedTarget);
        if (!remembered.empty()) DosChangeDir(remembered);
      };
      if (lastError != 0) {
        // A directory that cannot be entered ends the expansion, as a pattern without files does: going on
        // with later nodes could clear the error and leave this node's files out without a word.
        changeBack();
        return;
      }
      for (; node != end; node = node->next) {
        std::string pattern = std::string(node->name) + "." + node->ext;
        DosFindData found;
        uint16_t result = DosFindFirst(pattern, kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrVolume | kAttrArchive,
                                       found);
        if (result != 0) {
          lastError = kDosFileNotFound;
          changeBack();
          return;
        }
        while (result == 0) {
          if (!AddExactName(files, AddBackslash(dir) + found.name)) {
            lastError = kErrNoMemory;
            FreeSpecList(files);
            changeBack();
            return;
          }
          result = DosFindNext(found);
        }
      }
      changeBack();
    }
  } catch (const std::bad_alloc&) {
    lastError = kErrNoMemory;
    FreeSpecList(files);
  }
}

}  // namespace csk
