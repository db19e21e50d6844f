// Renders the program's help and list font offscreen into PNG files: the help viewer at the main window's
// and the mark dialog's topics and at the contents, the search over topic titles, and lines of file-list
// text in the list font made from TARN_VEL.FON. Usage: help_screenshots OUTPUT_DIRECTORY CSK.HLP TARN_VEL.FON
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "platform/files/dos_files.h"
#include "platform/window/application.h"
#include "platform/window/canvas.h"
#include "platform/window/control.h"
#include "platform/window/fonts.h"
#include "platform/window/help.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"
#include "shot_support.h"

namespace csk {
namespace {

// Lines as the zip dialog's list shows them, in the list font.
class ListFontSample : public Window {
 public:
  explicit ListFontSample(Font font) : Window(nullptr), font_(std::move(font)) {
    Attr().title = "List font: " + font_.FaceName();
    Attr().width = 330;
    Attr().height = 120;
  }
  void OnPaint(Canvas& c, const Rect&) override {
    c.FillRect(ClientRect(), StockBrush(StockObject::kWhiteBrush));
    c.SelectFont(font_);
    c.SetBkMode(BkMode::kTransparent);
    const char* lines[] = {"README.TXT     01-05-94       12,345", "BACKUP.ZIP     09-09-03    1,234,567",
                           "CAF\xC9.DOC       12-31-99          999",
                           "0123456789 \xE4\xF6\xFC \xA9 \x80 \x93quoted\x94"};
    const int step = c.GetTextMetrics().height + c.GetTextMetrics().externalLeading;
    for (int i = 0; i < 4; ++i) c.TextOut(6, 6 + i * step, lines[i]);
  }

 private:
  Font font_;
};

}  // namespace
}  // namespace csk

int main(int argc, char** argv) {
  using namespace csk;
  namespace fs = std::filesystem;
  if (argc < 4) {
    std::fprintf(stderr, "usage: help_screenshots OUTPUT_DIRECTORY CSK.HLP TARN_VEL.FON\n");
    return 2;
  }
  shots::ShotFolder out(argv[1]);
  // The program's files on a drive C: of their own.
  const shots::ScratchDrives drives("csk_help_screenshots");
  fs::copy_file(argv[2], drives.Host('C', "CSK.HLP"));
  fs::copy_file(argv[3], drives.Host('C', "TARN_VEL.FON"));
  Application app("Caskell", argc, argv);
  int failures = 0;

  OpenHelp(nullptr, "C:\\CSK.HLP", 125);
  PumpAll();
  Window* viewer = FindTopWindow(kHelpViewerTitle);
  out.Save(viewer ? WidgetOf(*viewer) : nullptr, "help_main_window");
  OpenHelp(nullptr, "C:\\CSK.HLP", 235);
  PumpAll();
  out.Save(viewer ? WidgetOf(*viewer) : nullptr, "help_mark_files");

  if (viewer != nullptr) {
    viewer->SendCommand(kHelpContentsCommand);
    PumpAll();
    out.Save(WidgetOf(*viewer), "help_contents");

    app.Post([&]() {
      Window* search = Application::Instance()->ActiveModal();
      if (search == nullptr) {
        ++failures;
        return;
      }
      QTest::keyClicks(WidgetOf(search->Item(kHelpSearchWord)), "arch");
      PumpAll();
      out.Save(WidgetOf(*search), "help_search");
      search->SendCommand(kIdCancel);
    });
    viewer->SendCommand(kHelpSearchCommand);
  }
  CloseHelp();

  if (AddFontFile("C:\\TARN_VEL.FON") == 0) ++failures;
  FontSpec font;
  font.weight = 700;
  font.faceName = "HelvFixed9";
  ListFontSample sample(CreateFontFrom(font));
  sample.Create();
  sample.Show(ShowState::kNormal);
  PumpAll();
  out.Save(WidgetOf(sample), "list_font");
  RemoveFontFile("C:\\TARN_VEL.FON");
  return failures == 0 && out.Failed() == 0 ? 0 : 1;
}
