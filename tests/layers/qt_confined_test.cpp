// Qt may be included by the windowing layer only: every other source file is scanned for Qt headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

// Walks src recursively and gathers each offending line with its path and number into one string,
// so that a single failed comparison lists them all.
TEST(Layers, QtIsIncludedOnlyByTheWindowingLayer) {
  const fs::path src = fs::path(CSK_SOURCE_DIR) / "src";
  // Matches <QWidget> and <QtCore/qglobal.h>, but not "Quote.h", where a dot follows the letters
  // instead of the closing quote.
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/[^>"]*)[>"])");
  std::string strays;
  int scanned = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    const auto rel = fs::relative(entry.path(), src).generic_string();
    ++scanned;
    if (rel.rfind("platform/window/", 0) == 0) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (std::regex_search(line, qtInclude)) strays += rel + ":" + std::to_string(n) + ": " + line + "\n";
    }
  }
  // Without this, a walk that found no sources would pass with an empty list.
  EXPECT_GT(scanned, 0);
  EXPECT_EQ(strays, "") << "Qt headers outside src/platform/window";
}
