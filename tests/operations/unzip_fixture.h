// The fixture of the unzip and viewer tests: a clean start with the program's values set for it (work
// directory, destination, settings), an engine, the log lines the dialogs write, archives made on the
// temporary drives, and the status dialog of every unzip run answered with "Okay" once it waits (its lines
// and summary kept for the test).
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "operations/unzip_run.h"
#include "support/ui/clean_start.h"
#include "support/zip_builder.h"

namespace csk::test {

class UnzipFixture : public CleanStart {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The archive's bytes as a file on the temporary drives.
  void MakeArchive(const std::string& dosPath, const ZipArchive& archive);
  // A file with this stamp (date in the high, time in the low 16 bits).
  void MakeStampedFile(const std::string& dosPath, const std::string& bytes, uint32_t stamp);
  std::string ReadDosFile(const std::string& dosPath);
  bool Exists(const std::string& dosPath);
  LogLineFn Log() {
    return [this](const std::string& line) { logLines.push_back(line); };
  }

  Engine engine;
  std::vector<std::string> logLines;
  // The last run's status lines and summary, as they stood when it waited for "Okay".
  std::vector<std::string> statusLines;
  std::string summary;
  int statusRuns = 0;
};

// The members "NAME" holding text.
ZipArchive TextArchive(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace csk::test
