// Fonts: a font file added to the program's font table (and removed again), fonts made from a logical
// description of the platform's kind, and their measures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/canvas.h"

namespace csk {

// The platform's logical font description. height > 0 is the cell height in pixels, < 0 the character
// height (cell less internal leading), 0 a default size; width 0 keeps the face's own proportions, else the
// average character width in pixels; weight 400 is normal and 700 bold; pitchAndFamily 1 asks for a fixed
// pitch. A face that is not installed falls back to a face of the same pitch.
struct FontSpec {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::string faceName;
};

constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;

Font CreateFontFrom(const FontSpec& spec);

// Adds the fonts of a font file (a DOS path) to the program's font table: their faces can then be named
// in a FontSpec. Returns the number of faces added, 0 on failure. Removing returns false when the file was
// not added.
int AddFontFile(const std::string& dosPath);
bool RemoveFontFile(const std::string& dosPath);

}  // namespace csk
