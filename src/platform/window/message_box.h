// The system message box: a caption, a text, a set of buttons and an icon. It needs no application
// window (start-up uses it before the main window exists). Tests can preset answers: a preset answer is
// returned without showing the box, and every box shown or answered is recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace csk {

class Window;

// Buttons.
constexpr uint32_t kMbOk = 0x0000;
constexpr uint32_t kMbOkCancel = 0x0001;
constexpr uint32_t kMbAbortRetryIgnore = 0x0002;
constexpr uint32_t kMbYesNoCancel = 0x0003;
constexpr uint32_t kMbYesNo = 0x0004;
constexpr uint32_t kMbRetryCancel = 0x0005;
// Icons.
constexpr uint32_t kMbIconStop = 0x0010;
constexpr uint32_t kMbIconQuestion = 0x0020;
constexpr uint32_t kMbIconExclamation = 0x0030;
constexpr uint32_t kMbIconInformation = 0x0040;

// Returns the pressed button's number (kIdOk, kIdCancel, kIdYes, kIdNo, ...). Closing the box without a
// button gives Cancel where there is one, else the last button (OK when it is the only one).
int MessageBox(Window* owner, const std::string& text, const std::string& caption, uint32_t flags);
// What closing a box with these flags without a button gives.
int MessageBoxCloseAnswer(uint32_t flags);

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  uint32_t flags = 0;
  int answer = 0;
};

// Test seam: the next boxes return these answers, first in first out, without being shown.
void PresetMessageBoxAnswer(int answer);
void ClearMessageBoxPresets();
// The last box shown or answered; its count since the program started.
MessageBoxRecord LastMessageBox();
int MessageBoxCount();

// Test seam for drivers: asked for every box that no preset answer took (answer still 0 in the record);
// an answer is returned without showing the box, nullopt shows it.
using MessageBoxAnswerer = std::function<std::optional<int>(const MessageBoxRecord& asked)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

}  // namespace csk
