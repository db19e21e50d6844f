// GNU-style option parsing for csk.
#include "cli/args.h"

namespace csk::cli {

namespace {

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char c) {
  for (const auto& s : specs) {
    if (s.shortName == c) return &s;
  }
  return nullptr;
}

// The match is exact, so an abbreviated long name is unknown; a spec with a null longName is
// skipped and can be reached by its short name only.
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
  for (const auto& s : specs) {
    if (s.longName && name == s.longName) return &s;
  }
  return nullptr;
}

// Takes the arguments after position i that belong to a list option: up to the next option or "--".
void TakeList(const std::vector<std::string>& args, size_t& i, std::vector<std::string>& values) {
  while (i + 1 < args.size() && !(args[i + 1].size() >= 2 && args[i + 1][0] == '-')) values.push_back(args[++i]);
}

}  // namespace

// Stops at the first error and returns what was gathered so far, so callers must test error before
// using the rest.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  ParsedArgs out;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is too short to be an option and stays positional, which lets main take it as the
    // standard input archive.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      out.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[1] == '-') {
      std::string name = a.substr(2);
      std::string value;
      bool hasValue = false;
      // Only the first '=' splits: "--dir=a=b" gives the name "dir" and the value "a=b".
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        hasValue = true;
      }
      const OptionSpec* spec = FindLong(specs, name);
      if (!spec) {
        out.error = "Unknown option --" + name + ".";
        return out;
      }
      if (spec->takesList) {
        // Indexing creates the entry even when no value follows, and a repeated option appends to
        // the same list.
        std::vector<std::string>& values = out.lists[spec->shortName];
        if (hasValue) values.push_back(value);
        TakeList(args, i, values);
        out.options[spec->shortName] = "";
        continue;
      }
      if (spec->takesValue && !hasValue) {
        if (i + 1 >= args.size()) {
          out.error = "Option --" + name + " needs a value.";
          return out;
        }
        // The next argument is taken whatever it looks like, even "--" or one that starts with
        // '-'.
        value = args[++i];
      } else if (!spec->takesValue && hasValue) {
        out.error = "Option --" + name + " takes no value.";
        return out;
      }
      // Results are keyed by short name, so both spellings share one entry and the last one given
      // wins.
      out.options[spec->shortName] = value;
      continue;
    }
    // Walks a bundle letter by letter: with d taking a value, "-odDIR" sets o, then stores "DIR"
    // for d and stops.
    for (size_t k = 1; k < a.size(); ++k) {
      const OptionSpec* spec = FindShort(specs, a[k]);
      if (!spec) {
        out.error = std::string("Unknown option -") + a[k] + ".";
        return out;
      }
      if (spec->takesList) {
        std::vector<std::string>& values = out.lists[spec->shortName];
        if (k + 1 < a.size()) values.push_back(a.substr(k + 1));
        TakeList(args, i, values);
        out.options[spec->shortName] = "";
        break;
      }
      if (!spec->takesValue) {
        out.options[spec->shortName] = "";
        continue;
      }
      std::string value = a.substr(k + 1);
      if (value.empty()) {
        if (i + 1 >= args.size()) {
          out.error = std::string("Option -") + a[k] + " needs a value.";
          return out;
        }
        value = args[++i];
      }
      out.options[spec->shortName] = value;
      break;
    }
  }
  return out;
}

}  // namespace csk::cli
