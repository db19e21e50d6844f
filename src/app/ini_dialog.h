// The settings editor: the dialog INIDLG ("Editing CSK.INI") that shows the whole settings file in a
// multi-line overwrite field and writes the edited text back on "Ok". The file work is IniFileEditor's:
// a file the field cannot hold whole is shown read-only and never written, and the new text replaces
// the old file only once it is written completely, so a failed write leaves the file as it was and the
// dialog open. The running program keeps the values it read at start.
#pragma once

#include <string>

#include "app/ini_file.h"
#include "app/transaction_log.h"
#include "ui/kit_dialog.h"

namespace csk {

class IniDialog : public KitDialog {
 public:
  IniDialog(Window* owner, const std::string& iniPath, TransactionLog& log);

  const IniFileEditor& Editor() const { return editor_; }

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;
  bool OnMessage(const Message& m, intptr_t& result) override;

 private:
  void Save();

  IniFileEditor editor_;
  TransactionLog& log_;
};

// Runs the editor modally: 1 when "Ok" wrote the file, 2 otherwise.
int RunIniDialog(Window* owner, const std::string& iniPath, TransactionLog& log);

// The bytes to write for the field's text: the field speaks "\r\n"; a file that had only "\n" line ends
// keeps them.
std::string FileTextOf(const std::string& fieldText, const std::string& loadedText);

}  // namespace csk
