// A small GNU-style argument parser for csk's commands: options may stand anywhere among the arguments,
// "--" ends them, short flags may be bundled ("-on"), an option's value follows it or is attached ("-dDIR",
// "--dir=DIR").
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
};

struct ParsedArgs {
  std::map<char, std::string> options;  // by short name; flags map to ""
  std::vector<std::string> positional;
  std::string error;                     // empty when the arguments were understood

  bool Has(char option) const { return options.count(option) != 0; }
};

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

}  // namespace csk::cli
