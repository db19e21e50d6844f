// A small GNU-style argument parser for csk's commands: options may stand anywhere among the arguments,
// "--" ends them, short flags may be bundled ("-on"), an option's value follows it or is attached ("-dDIR",
// "--dir=DIR"). A list option ("-x A B C") takes every following argument up to the next option or "--".
#pragma once

#include <map>
#include <string>
#include <vector>

namespace csk::cli {

struct OptionSpec {
  char shortName;         // 'd'
  const char* longName;   // "dir"
  bool takesValue;
  const char* help;       // one line for --help
  bool takesList = false; // takes the following arguments up to the next option (-x PATTERN...)
};

struct ParsedArgs {
  std::map<char, std::string> options;  // by short name; flags map to ""
  std::vector<std::string> positional;
  std::map<char, std::vector<std::string>> lists;  // the values of list options, by short name
  std::string error;                     // empty when the arguments were understood

  bool Has(char option) const { return options.count(option) != 0; }
  // The values of a list option (empty when it was not given).
  std::vector<std::string> List(char option) const {
    auto it = lists.find(option);
    return it == lists.end() ? std::vector<std::string>() : it->second;
  }
};

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

}  // namespace csk::cli
