// The help viewer: a top-level window with the era's help buttons along the top, the topic's title in a
// band that does not scroll, and the topic's text below it, rendered from the help file's blocks and runs
// (headings, paragraphs, bulleted items, bold, links in green with an underline). The file is read
// through the DOS file services at every request, so that the viewer always shows the file as it is.
#include "platform/window/help.h"

#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/dialog.h"
#include "platform/window/help_file.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

// Layout of the viewer, in pixels.
constexpr int kButtonBarHeight = 30;
// With a gap of 4 before each button, button i starts at 4 + i * 72, so the fifth runs from 292 to
// 360 and fits the window's initial width of 520.
constexpr int kButtonWidth = 68;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 4;
constexpr int kTitleBandHeight = 34;

struct ButtonDef {
  int command;
  const char* text;
};
constexpr ButtonDef kButtons[] = {{kHelpContentsCommand, "&Contents"},
                                  {kHelpSearchCommand, "&Search"},
                                  {kHelpBackCommand, "&Back"},
                                  {kHelpPreviousCommand, "<<"},
                                  {kHelpNextCommand, ">>"}};

// The search dialog: a word typed (or a title picked) selects the topics whose titles hold it.
constexpr ControlTemplate kSearchControls[] = {
    {ControlKind::kStatic, -1, "Type a &word, or select a topic from the list, then choose Go To.", 6, 6, 188,
     18, 0},
    {ControlKind::kEdit, kHelpSearchWord, "", 6, 26, 188, 12, kWsTabStop | kEsAutoHScroll},
    {ControlKind::kStatic, -1, "&Topics:", 6, 44, 188, 10, 0},
    {ControlKind::kListBox, kHelpSearchTopics, "", 6, 54, 188, 72, kWsTabStop | kWsVScroll},
    {ControlKind::kPushButton, kIdOk, "&Go To", 6, 132, 50, 14, kWsTabStop | kBsDefPushButton},
    {ControlKind::kPushButton, kIdCancel, "Cancel", 62, 132, 50, 14, kWsTabStop},
};
constexpr DialogTemplate kSearchTemplate = {"HELPSEARCH", "Search", 20, 20, 200, 152, 0, 0, kSearchControls};

class SearchDialog : public Dialog {
 public:
  SearchDialog(Window* parent, const HelpFile& file) : Dialog(parent, &kSearchTemplate), file_(file) {}
  int Chosen() const { return chosen_; }

  void SetupWindow() override { Fill(); }

  bool OnCommand(int id, int notifyCode, intptr_t lParam) override {
    if (id == kHelpSearchWord && notifyCode == kEnChange) {
      Fill();
      return true;
    }
    if ((id == kHelpSearchTopics && notifyCode == kLbnDblClk) || (id == kIdOk && notifyCode == kBnClicked)) {
      // The index is checked against found_ because the list may be empty or have no line
      // selected; the dialog then beeps and stays open.
      const int line = Item(kHelpSearchTopics).GetCurSel();
      if (line < 0 || line >= static_cast<int>(found_.size())) {
        Beep();
        return true;
      }
      // The context number is copied out because found_ points into this dialog's own file_, which
      // goes away with the dialog.
      chosen_ = found_[static_cast<size_t>(line)]->context;
      EndDialog(kIdOk);
      return true;
    }
    return Dialog::OnCommand(id, notifyCode, lParam);
  }

 private:
  // Runs at setup and after each change of the word. An empty word matches every title, so the
  // dialog opens with all topics listed. found_ and the list box are filled in the same order, so
  // a line's number is also its index in found_. The first line is selected so that Go To works at
  // once.
  void Fill() {
    found_ = file_.SearchTitles(Item(kHelpSearchWord).GetText());
    Control list = Item(kHelpSearchTopics);
    list.ResetContent();
    for (const HelpTopic* t : found_) list.AddString(t->title);
    if (!found_.empty()) list.SetCurSel(0);
  }

  const HelpFile file_;  // a copy: the viewer may load the file anew while the dialog is open
  std::vector<const HelpTopic*> found_;
  // Stays -1 until a topic is chosen; the viewer checks for that before it follows the choice.
  int chosen_ = -1;
};

QString Escaped(const std::string& ansi) { return ToQ(ansi).toHtmlEscaped(); }

// Turns runs into HTML, with bold nested inside the link. The text is escaped before any tag is
// put around it, so a '<' or '&' in the help file shows as itself.
QString RunsHtml(const std::vector<HelpRun>& runs) {
  QString html;
  for (const HelpRun& r : runs) {
    QString text = Escaped(r.text);
    if (r.bold) text = "<b>" + text + "</b>";
    // The text is filled in last on purpose: a further arg() call after it would also replace a
    // "%1" that happened to stand in the text.
    if (r.link != kNoLink) text = QString("<a href=\"help:%1\">%2</a>").arg(r.link).arg(text);
    html += text;
  }
  return html;
}

QString TopicHtml(const HelpTopic& topic) {
  QString html;
  // True while a list is open, so that neighbouring bullets share one list. For paragraph, bullet,
  // bullet, heading, the list opens before the first bullet and closes before the heading.
  bool inList = false;
  for (const HelpBlock& b : topic.blocks) {
    const bool bullet = b.kind == HelpBlockKind::kBullet;
    if (bullet && !inList) html += "<ul style=\"margin-top:0px; margin-bottom:6px; -qt-list-indent:1\">";
    if (!bullet && inList) html += "</ul>";
    inList = bullet;
    switch (b.kind) {
      case HelpBlockKind::kHeading:
        html += "<p style=\"margin-top:10px; margin-bottom:4px; font-weight:bold; font-size:13px\">" +
                RunsHtml(b.runs) + "</p>";
        break;
      case HelpBlockKind::kParagraph:
        html += "<p style=\"margin-top:0px; margin-bottom:7px\">" + RunsHtml(b.runs) + "</p>";
        break;
      case HelpBlockKind::kBullet:
        html += "<li style=\"margin-bottom:3px\">" + RunsHtml(b.runs) + "</li>";
        break;
    }
  }
  // A topic that ends in a bullet has no later block to close its list.
  if (inList) html += "</ul>";
  return html;
}

class HelpViewer : public Window {
 public:
  HelpViewer() : Window(nullptr) {
    Attr().title = kHelpViewerTitle;
    Attr().width = 520;
    Attr().height = 420;
  }

  void SetupWindow() override {
    for (size_t i = 0; i < std::size(kButtons); ++i) {
      const int x = kButtonGap + static_cast<int>(i) * (kButtonWidth + kButtonGap);
      AddControl(ControlKind::kPushButton, kButtons[i].command, kButtons[i].text,
                 MakeRect(x, (kButtonBarHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight),
                 kWsTabStop);
    }
    QWidget* surface = SurfaceOf(*this);
    title_ = new QLabel(surface);
    title_->setObjectName("helpTitle");
    title_->setContentsMargins(8, 0, 8, 0);
    title_->setStyleSheet(
        "QLabel#helpTitle { background: white; color: black; font-family: 'DejaVu Sans'; font-size: 15px;"
        " font-weight: bold; border-top: 1px solid #808080; border-bottom: 1px solid #808080; }");
    title_->show();
    text_ = new QTextBrowser(surface);
    // The browser must not load a "help:" address as a document itself; it only reports the click,
    // and the handler below goes to the topic.
    text_->setOpenLinks(false);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setStyleSheet("QTextBrowser { background: white; color: black; }");
    QFont body("DejaVu Sans");
    body.setPixelSize(12);
    text_->document()->setDefaultFont(body);
    // Set before any topic is shown, because a default style sheet applies only to HTML set after
    // it.
    text_->document()->setDefaultStyleSheet("a { color: #008000; text-decoration: underline; }");
    text_->document()->setDocumentMargin(8);
    QObject::connect(text_, &QTextBrowser::anchorClicked, text_, [this](const QUrl& url) {
      bool ok = false;
      // RunsHtml writes links as "help:12": the scheme is "help" and the path "12". Anything else
      // is ignored.
      const int context = url.path().toInt(&ok);
      if (url.scheme() == "help" && ok) Follow(context);
    });
    text_->show();
    // Comes last, since Layout does nothing until both the title and the text exist.
    Layout(ClientRect().Width(), ClientRect().Height());
  }

  void OnSize(int width, int height) override { Layout(width, height); }

  void OnPaint(Canvas& canvas, const Rect&) override {
    // The button bar in the gray of buttons.
    canvas.FillRect(MakeRect(0, 0, ClientRect().Width(), kButtonBarHeight),
                    SolidBrush(SysColor(kColorBtnFace)));
  }

  // Closing the viewer ends its history; the next request starts afresh.
  void OnDestroy() override {
    // The viewer object outlives its window, so what it remembers has to be reset here. file_ may
    // stay, as Open reads the file again anyway.
    context_ = -1;
    back_.clear();
  }

  bool OnCommand(int id, int notifyCode, intptr_t lParam) override {
    switch (id) {
      case kHelpContentsCommand:
        if (file_.Contents() != nullptr) Follow(file_.Contents()->context);
        return true;
      case kHelpSearchCommand: {
        if (file_.Topics().empty()) return true;
        SearchDialog search(this, file_);
        // The file may have been loaded anew while the dialog was open, so the chosen context may
        // be gone; Follow checks it and beeps if so.
        if (search.Execute() == kIdOk && search.Chosen() >= 0) Follow(search.Chosen());
        return true;
      }
      case kHelpBackCommand:
        if (!back_.empty()) {
          const int context = back_.back();
          // Popped before ShowTopic, which refreshes the Back button from back_. ShowTopic is used
          // and not Follow, so that the topic being left is not pushed again: with 1 and 2
          // remembered and 3 shown, Back shows 2 and leaves 1.
          back_.pop_back();
          ShowTopic(context);
        }
        return true;
      case kHelpPreviousCommand:
      case kHelpNextCommand: {
        const int at = file_.IndexOf(context_);
        const int to = at + (id == kHelpNextCommand ? 1 : -1);
        // When no topic is shown, at is -1 and >> would give 0, so without the test of at it would
        // jump to the first topic.
        if (at >= 0 && to >= 0 && to < static_cast<int>(file_.Topics().size())) {
          Follow(file_.Topics()[static_cast<size_t>(to)].context);
        }
        return true;
      }
      default:
        return Window::OnCommand(id, notifyCode, lParam);
    }
  }

  // A new request from the program: the file as it is now, at the context.
  bool Open(const std::string& path, int context) {
    HelpFile file;
    if (!LoadHelpFile(path, file)) {
      // Dropping the old topics makes the Contents, Search, << and >> buttons go gray along with
      // the message.
      file_ = HelpFile();
      back_.clear();
      ShowMessage("The help file " + path + " cannot be read.");
      return false;
    }
    // Must be compared before path_ is overwritten below. A repeated request for the same path
    // keeps the history; the comparison is by spelling, so the same file written differently
    // counts as another.
    const bool sameFile = path == path_;
    file_ = std::move(file);
    path_ = path;
    if (!sameFile) back_.clear();
    // The new file is already in place here, so Contents and Search work from the message.
    if (file_.Find(context) == nullptr) {
      ShowMessage("There is no help on this subject (" + std::to_string(context) + ").");
      return false;
    }
    Follow(context);
    return true;
  }

  HelpViewerState State() const {
    HelpViewerState s;
    s.open = Exists();
    s.context = context_;
    // The label is null before the window is made and after it is gone; the title is then empty.
    s.title = FromQ(title_ ? title_->text() : QString());
    const HelpTopic* topic = file_.Find(context_);
    s.text = topic ? PlainText(*topic) : s.title;
    s.backDepth = back_.size();
    s.canGoBack = !back_.empty();
    const int at = file_.IndexOf(context_);
    s.canGoPrevious = at > 0;
    // Of three topics, the first allows only >>, the last only <<. With no topic at is -1, and at
    // + 1 would pass the range test, hence the separate check.
    s.canGoNext = at >= 0 && at + 1 < static_cast<int>(file_.Topics().size());
    return s;
  }

 private:
  void Layout(int width, int height) {
    // A size may arrive while the title and text do not exist, before setup has made them or after
    // the window is gone.
    if (title_ == nullptr || text_ == nullptr) return;
    title_->setGeometry(0, kButtonBarHeight, width, kTitleBandHeight);
    const int top = kButtonBarHeight + kTitleBandHeight;
    // The bar and the band take 64 pixels; a client height of 50 gives the text a height of 0 and
    // not -14.
    text_->setGeometry(0, top, width, std::max(0, height - top));
  }

  // Goes to a topic, remembering the one shown for Back.
  void Follow(int context) {
    // Checked before the history is touched, so a link to an absent topic beeps and leaves
    // everything as it was.
    if (file_.Find(context) == nullptr) {
      Beep();
      return;
    }
    // Neither a message (context_ is -1) nor a jump to the topic already shown is remembered.
    // Going from 5 to 8 pushes 5.
    if (context_ >= 0 && context_ != context) back_.push_back(context_);
    ShowTopic(context);
  }

  void ShowTopic(int context) {
    // Shows a topic without recording history, which is Follow's part. context_ is set before
    // UpdateButtons, which works out the buttons from it.
    const HelpTopic* topic = file_.Find(context);
    if (topic == nullptr) return;
    context_ = context;
    title_->setText(ToQ(topic->title).toHtmlEscaped());
    text_->setHtml(TopicHtml(*topic));
    UpdateButtons();
  }

  void ShowMessage(const std::string& message) {
    // No topic is shown with a message, so << and >> are disabled and the message is not something
    // Back can return to.
    context_ = -1;
    title_->setText(ToQ(message).toHtmlEscaped());
    text_->clear();
    UpdateButtons();
  }

  void UpdateButtons() {
    // The buttons take their state from the same calculation that GetHelpViewerState reports, so
    // the two agree.
    const HelpViewerState s = State();
    Item(kHelpContentsCommand).Enable(file_.Contents() != nullptr);
    Item(kHelpSearchCommand).Enable(!file_.Topics().empty());
    Item(kHelpBackCommand).Enable(s.canGoBack);
    Item(kHelpPreviousCommand).Enable(s.canGoPrevious);
    Item(kHelpNextCommand).Enable(s.canGoNext);
  }

  // Topic pointers from Find and Topics hold only until Open replaces this, so the viewer keeps
  // context numbers instead.
  HelpFile file_;
  std::string path_;
  int context_ = -1;
  // Contexts seen before, the latest at the end.
  std::vector<int> back_;
  QPointer<QLabel> title_;  // made with the window, gone with it
  QPointer<QTextBrowser> text_;
};

HelpViewer*& Viewer() {
  static HelpViewer* viewer = nullptr;
  return viewer;
}

HelpRequest& Last() {
  static HelpRequest last;
  return last;
}

}  // namespace

bool ReadHelpSection(const std::string& helpPath, int context, std::string& text) {
  // Reads into a file of its own: the viewer is not changed, the request is not counted, and text
  // is left alone on failure.
  HelpFile file;
  if (!LoadHelpFile(helpPath, file)) return false;
  const HelpTopic* topic = file.Find(context);
  if (topic == nullptr) return false;
  text = topic->source;
  return true;
}

bool OpenHelp(Window*, const std::string& helpPath, int context) {
  HelpRequest& last = Last();
  // Recorded before anything can fail, so LastHelpRequest also reports requests that could not be
  // met.
  last.path = helpPath;
  last.context = context;
  ++last.count;
  HelpViewer*& viewer = Viewer();
  if (viewer == nullptr) viewer = new HelpViewer;  // lives with the program, reused for every request
  // The window must exist before Open, which writes into the title and text made by SetupWindow.
  if (!viewer->Exists() && !viewer->Create()) return false;
  const bool ok = viewer->Open(helpPath, context);
  // Shown even when Open failed, because the viewer then holds the message that says why.
  viewer->Show(ShowState::kNormal);
  viewer->BringToTop();
  return ok;
}

void CloseHelp() {
  // Only the window goes; the object is kept, and the next OpenHelp creates its window again.
  if (Viewer() != nullptr) Viewer()->Destroy();
}

HelpRequest LastHelpRequest() { return Last(); }

HelpViewerState GetHelpViewerState() {
  if (Viewer() == nullptr) return HelpViewerState{};
  return Viewer()->State();
}

}  // namespace csk
