// The status pane: a sunken one-line strip in bold text along the bottom of the main window. It shows its
// current text, or its default text while the current one is empty.
#pragma once

#include <string>

#include "platform/window/window.h"
#include "resources/ids/kit_classes.h"

namespace csk {

constexpr size_t kMaxPaneDefaultText = 60;
constexpr size_t kMaxPaneText = 80;

class StatusPane : public Window {
 public:
  // The default text is cut to 60 characters.
  StatusPane(Window* owner, const std::string& defaultText);
  const char* ClassName() const { return kStatusPaneClass; }

  // The font's character height + 8: the height the main window's layout gives the pane.
  int PaneHeight() const;
  const std::string& DefaultText() const { return defaultText_; }
  const std::string& CurrentText() const { return text_; }
  // What the pane shows.
  const std::string& ShownText() const { return text_.empty() ? defaultText_ : text_; }
  const Font& PaneFont() const { return font_; }

  void SetText(const std::string& text);  // cut to 80 characters, repainted
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  // The set-text message (its long parameter a text, or 0 for none) sets the current text.
  bool OnMessage(const Message& m, intptr_t& result) override;

 private:
  std::string defaultText_;
  std::string text_;
  Font font_;
};

// Sets the current text; none (nullptr) empties it, so that the default text shows.
void SetPaneText(StatusPane& pane, const char* text);
void SetPaneText(StatusPane& pane, const std::string& text);

}  // namespace csk
