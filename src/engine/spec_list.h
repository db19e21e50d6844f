// File-spec lists: DOS directory plus 8.3 name patterns that select archive members by name and, through
// the directory search, existing disk files. A '?' matches any one character or its absence; '*' is
// turned into '?'s when a spec is added with wildcard expansion. A spec added without expansion is an
// exact name and selects only the member of that whole name. The list operations that allocate live on
// Engine (engine.h); matching needs no engine state.
#pragma once

#include <cstdint>
#include <string_view>

namespace csk {

struct SpecNode {
  char* dir = nullptr;  // directory part, upper case, backslashes; an exact-length heap text ("" for none)
  // An exact name's whole text, upper case, backslashes (it shares dir's block); null for a wildcard spec.
  const char* whole = nullptr;
  char name[13] = {};   // base name pattern; 8 characters after wildcard expansion
  char ext[4] = {};     // extension pattern without its dot; 3 characters after wildcard expansion
  SpecNode* next = nullptr;
};

struct SpecList {
  SpecNode* head = nullptr;
  SpecNode* tail = nullptr;
};

// True when the list is empty or any node matches the member or file name. An exact name matches the whole
// name, letter case aside and '/' the same as '\\'. A wildcard spec matches in the 8.3 manner: names in
// ASCII upper case, forward slashes taken as backslashes, base names cut to 8 and extensions to 3
// characters, and a spec without a directory matches in every directory.
bool MatchSpecs(std::string_view name, const SpecList& list);

}  // namespace csk
