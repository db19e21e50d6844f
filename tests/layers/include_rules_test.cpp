// The layers' include rules, checked over every source of src/ and resources/: each folder includes only
// the folders below it (A <- B: B may include A):
//   platform/files <- platform/profile <- util <- engine <- actions <- cli <- tools
//   platform/files, platform/profile <- platform/window <- resources <- ui <- app, marking, operations,
//   files, viewer (which also include engine, actions, util, profile and files, and each other; never cli).
// The control-number headers of resources/ids hold constants only, include nothing, and serve every layer
// from platform/window up. Qt may be included by the windowing layer only. Every offending include is listed with file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kProgramFolders = {"app", "marking", "operations", "files", "viewer"};

// The folders each folder may include besides itself.
std::map<std::string, std::set<std::string>> AllowedIncludes() {
  const std::set<std::string> belowUtil = {"platform/files", "platform/profile"};
  std::map<std::string, std::set<std::string>> rules = {
      {"platform/files", {}},
      {"platform/profile", {"platform/files"}},
      {"util", belowUtil},
      {"engine", {"util", "platform/profile", "platform/files"}},
      {"actions", {"engine", "util", "platform/profile", "platform/files"}},
      {"cli", {"actions", "engine", "util", "platform/profile", "platform/files"}},
      // The programs beside csk (the self-extractor's stub, ZIP2EXE.EXE) run csk's commands.
      {"tools", {"cli", "actions", "engine", "util", "platform/profile", "platform/files"}},
      {"resources/ids", {}},
      {"platform/window", {"resources/ids", "platform/files", "platform/profile"}},
      {"resources", {"resources/ids", "platform/window", "platform/profile", "platform/files"}},
      // The kit's comment dialogs edit the engine's archive comment text.
      {"ui", {"resources", "resources/ids", "platform/window", "engine", "util", "platform/profile", "platform/files"}},
  };
  for (const std::string& folder : kProgramFolders) {
    std::set<std::string> may = {"ui",   "resources", "resources/ids", "platform/window",  "actions",
                                 "engine", "util",    "platform/profile", "platform/files"};
    for (const std::string& other : kProgramFolders) may.insert(other);
    rules[folder] = may;
  }
  return rules;
}

// The layer folder of a path relative to src/ (or of an include's path): "platform/window/x.h" is
// platform/window, "engine/x.h" is engine; a path without a folder gives "".
std::string FolderOf(const std::string& path) {
  const size_t first = path.find('/');
  if (first == std::string::npos) return "";
  const std::string top = path.substr(0, first);
  if (top == "resources" && path.compare(first, 5, "/ids/") == 0) return "resources/ids";
  if (top != "platform") return top;
  const size_t second = path.find('/', first + 1);
  return second == std::string::npos ? top : path.substr(0, second);
}

// The fault of one include of a file in folder, or "" when it is allowed. Includes of outside headers
// (whose first folder is none of ours) and of the file's own folder pass.
std::string IncludeFault(const std::string& folder, const std::string& included,
                         const std::map<std::string, std::set<std::string>>& rules) {
  const std::string target = FolderOf(included);
  if (target.empty() || target == folder) return "";
  if (rules.count(target) == 0 && target != "platform") return "";
  const auto it = rules.find(folder);
  if (it == rules.end()) return "folder " + folder + " has no include rule";
  if (it->second.count(target) != 0) return "";
  return folder + " may not include " + target;
}

struct Source {
  fs::path path;
  std::string shown;   // as reported: src/... or resources/...
  std::string folder;  // its layer folder
};

std::vector<Source> Sources() {
  std::vector<Source> out;
  const fs::path root(CSK_SOURCE_DIR);
  for (const char* top : {"src", "resources"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      Source s;
      s.path = entry.path();
      s.shown = fs::relative(entry.path(), root).generic_string();
      const std::string rel = fs::relative(entry.path(), root / top).generic_string();
      s.folder = std::string(top) == "resources" ? FolderOf("resources/" + rel) : FolderOf(rel);
      if (s.folder.empty()) s.folder = "resources";
      out.push_back(s);
    }
  }
  return out;
}

}  // namespace

TEST(Layers, TheRulesTellAllowedIncludesFromStrays) {
  const auto rules = AllowedIncludes();
  struct Case {
    const char* folder;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"platform/window", "util/delay.h", false},
      {"platform/window", "platform/files/dos_files.h", true},
      {"platform/window", "platform/profile/profile.h", true},
      {"platform/window", "ui/kit_state.h", false},
      {"platform/window", "engine/engine.h", false},
      {"platform/window", "platform/window/window_qt.h", true},
      {"platform/window", "resources/ids/filedlg.h", true},
      {"platform/window", "resources/kit_resources.h", false},
      {"resources/ids", "platform/window/resources.h", false},
      {"platform/files", "platform/profile/profile.h", false},
      {"platform/files", "util/text.h", false},
      {"platform/profile", "platform/files/dos_files.h", true},
      {"util", "engine/engine.h", false},
      {"engine", "util/format.h", true},
      {"engine", "actions/zip_run.h", false},
      {"engine", "platform/window/window.h", false},
      {"actions", "engine/engine.h", true},
      {"actions", "cli/args.h", false},
      {"cli", "actions/zip_run.h", true},
      {"cli", "ui/kit_state.h", false},
      {"ui", "platform/window/dialog.h", true},
      {"ui", "resources/kit_resources.h", true},
      {"ui", "app/caskell_app.h", false},
      {"app", "ui/message_dialogs.h", true},
      {"app", "marking/mark_dialog.h", true},
      {"operations", "actions/zip_run.h", true},
      {"viewer", "cli/session.h", false},
      {"files", "platform/files/dos_files.h", true},
      {"resources", "platform/window/resources.h", true},
      {"resources", "ui/kit_state.h", false},
      {"app", "gtest/gtest.h", true},
      {"newfolder", "engine/engine.h", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncludeFault(c.folder, c.include, rules).empty(), c.allowed) << c.folder << " <- " << c.include;
  }
}

TEST(Layers, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  const auto rules = AllowedIncludes();
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::string strays;
  int scanned = 0;
  for (const Source& s : Sources()) {
    ++scanned;
    if (rules.count(s.folder) == 0) {
      strays += s.shown + ": folder " + s.folder + " has no include rule\n";
      continue;
    }
    std::ifstream in(s.path);
    std::string line;
    std::smatch m;
    for (int n = 1; std::getline(in, line); ++n) {
      if (!std::regex_search(line, m, include)) continue;
      const std::string fault = IncludeFault(s.folder, m[1].str(), rules);
      if (!fault.empty()) strays += s.shown + ":" + std::to_string(n) + ": " + line + "  (" + fault + ")\n";
    }
  }
  EXPECT_GT(scanned, 0);
  EXPECT_EQ(strays, "") << "includes against the layering";
}

TEST(Layers, QtIsIncludedOnlyByTheWindowingLayer) {
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/[^>"]*)[>"])");
  std::string strays;
  int scanned = 0;
  for (const Source& s : Sources()) {
    ++scanned;
    if (s.folder == "platform/window") continue;
    std::ifstream in(s.path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (std::regex_search(line, qtInclude)) strays += s.shown + ":" + std::to_string(n) + ": " + line + "\n";
    }
  }
  EXPECT_GT(scanned, 0);
  EXPECT_EQ(strays, "") << "Qt headers outside src/platform/window";
}
