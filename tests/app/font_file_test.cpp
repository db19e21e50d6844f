// The list font file the build makes beside the program: added through the window layer's font table it
// gives the face "HelvFixed9", bold and fixed-pitch, as the list font's description asks for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"
#include "platform/window/application.h"
#include "platform/window/canvas.h"
#include "platform/window/fonts.h"

namespace csk::test {
namespace {

class FontFileTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Application::Ensure();
    const std::filesystem::path built = std::filesystem::path(CSK_BINARY_DIR) / "TARN_VEL.FON";
    ASSERT_TRUE(std::filesystem::exists(built)) << "the build makes TARN_VEL.FON beside the program";
    std::filesystem::copy_file(built, C() / "PROG" / "TARN_VEL.FON");
  }
  static constexpr const char* kFontPath = "C:\\PROG\\TARN_VEL.FON";

  // The list font as the main window makes it once the file is added: face by name, weight 700.
  static Font ListFont() {
    FontSpec font;
    font.weight = 700;
    font.faceName = "HelvFixed9";
    return CreateFontFrom(font);
  }
  static int TextWidth(const Font& font, const std::string& text) {
    MemoryImage image(200, 40);
    Canvas& canvas = image.GetCanvas();
    canvas.SelectFont(font);
    return canvas.GetTextExtent(text).cx;
  }
};

TEST_F(FontFileTest, TheFileGivesAFixedPitchFaceNamedHelvFixed9) {
  ASSERT_EQ(AddFontFile(kFontPath), 1);
  const Font font = ListFont();
  EXPECT_EQ(font.FaceName(), "HelvFixed9");
  // Fixed pitch: narrow and wide letters, blanks and Windows-1252 letters take the same width.
  const int width = TextWidth(font, "iiiiiiii");
  EXPECT_GT(width, 0);
  EXPECT_EQ(TextWidth(font, "WWWWWWWW"), width);
  EXPECT_EQ(TextWidth(font, "        "), width);
  EXPECT_EQ(TextWidth(font, "\xE9\xC4\x80\x93\xA9\xFC\xDF\xF1"), width);  // é Ä € “ © ü ß ñ
  EXPECT_TRUE(RemoveFontFile(kFontPath));
  EXPECT_FALSE(RemoveFontFile(kFontPath));
}

TEST_F(FontFileTest, AMissingFileAddsNothing) {
  EXPECT_EQ(AddFontFile("C:\\PROG\\NONE.FON"), 0);
  EXPECT_FALSE(RemoveFontFile("C:\\PROG\\NONE.FON"));
}

}  // namespace
}  // namespace csk::test
