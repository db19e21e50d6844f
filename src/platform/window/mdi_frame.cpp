// The multiple-document frame over the toolkit's document area. The client window's surface holds the
// area; each document window's frame goes into a sub-window of it (the holder, with the caption and the
// sizing border), so that the document is placed, shown and titled through its holder while its own
// frame and surface work as every window's do. The document list of the menu is kept in place: its
// items are updated, added and taken away, never rebuilt under a running command.
#include "platform/window/mdi_frame.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <algorithm>

#include "platform/window/application.h"
#include "platform/window/window_qt.h"

namespace csk {
namespace {

intptr_t PackPoint(QPoint p) {
  return static_cast<intptr_t>(MakeLong(static_cast<uint16_t>(static_cast<int16_t>(p.x())),
                                        static_cast<uint16_t>(static_cast<int16_t>(p.y()))));
}

// Mouse messages over the empty part of the client: the area's viewport takes them from the toolkit,
// and the client window sees them (a move is hit-tested first) as if its own surface had.
class ViewportMouse : public QObject {
 public:
  ViewportMouse(MdiClient* client, QObject* parent) : QObject(parent), client_(client) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    uint32_t msg = 0;
    switch (e->type()) {
      case QEvent::MouseMove:
        msg = kWmMouseMove;
        break;
      case QEvent::MouseButtonPress:
        msg = kWmLButtonDown;
        break;
      case QEvent::MouseButtonRelease:
        msg = kWmLButtonUp;
        break;
      case QEvent::MouseButtonDblClick:
        msg = kWmLButtonDblClk;
        break;
      default:
        return QObject::eventFilter(watched, e);
    }
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::RightButton) msg += kWmRButtonDown - kWmLButtonDown;
    const intptr_t at = PackPoint(me->position().toPoint());
    uint32_t keys = 0;
    if (me->buttons() & Qt::LeftButton) keys |= kMkLButton;
    if (me->buttons() & Qt::RightButton) keys |= kMkRButton;
    if (me->modifiers() & Qt::ShiftModifier) keys |= kMkShift;
    if (me->modifiers() & Qt::ControlModifier) keys |= kMkControl;
    if (msg == kWmMouseMove) client_->Dispatch({kWmNcHitTest, 0, at});
    client_->Dispatch({msg, keys, at});
    return false;
  }

 private:
  MdiClient* client_;
};

// The title of a document's list item: "&1 Title" for the first nine, "10 Title" on; an ampersand of the
// title shows as itself.
QString ListText(int number, const std::string& title) {
  std::string escaped;
  for (char c : title) {
    escaped += c;
    if (c == '&') escaped += '&';
  }
  const std::string n = std::to_string(number);
  return ToQ((number <= 9 ? "&" + n : n) + " " + escaped);
}

// The control-menu box of a document's caption: a gray box with the bar of the era's document windows
// (drawn here; the toolkit's own emblem does not belong in the program's captions).
QIcon ControlMenuIcon() {
  QPixmap box(16, 16);
  box.fill(QColor(192, 192, 192));
  QPainter p(&box);
  p.setPen(QColor(0, 0, 0));
  p.drawRect(0, 0, 15, 15);
  p.fillRect(3, 6, 10, 3, QColor(255, 255, 255));
  p.drawRect(3, 6, 10, 3);
  p.fillRect(4, 10, 10, 1, QColor(0, 0, 0));
  p.fillRect(14, 7, 1, 4, QColor(0, 0, 0));
  p.end();
  return QIcon(box);
}

}  // namespace

struct MdiClientImpl {
  QPointer<QMdiArea> area;
  std::vector<MdiChild*> documents;
  Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAsNeeded;
  Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded;

  MdiChild* DocumentOf(const QMdiSubWindow* sub) const {
    for (MdiChild* d : documents) {
      if (sub != nullptr && d->Impl().holder == sub) return d;
    }
    return nullptr;
  }
};

struct MdiFrame::MenuState {
  QPointer<QMenu> menu;
  QMetaObject::Connection dropDown;
  QPointer<QAction> separator;
  std::vector<QPointer<QAction>> items;
};

// --- MdiChild -------------------------------------------------------------------------------------------

MdiChild::MdiChild(MdiFrame& frame, const std::string& title) : Window(&frame.Client()), frame_(frame) {
  Attr().title = title;
  Attr().style =
      kWsChild | kWsVisible | kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;
}

bool MdiChild::CreateControls() {
  MdiClient& client = frame_.Client();
  MdiClientImpl& c = client.ClientImpl();
  WindowImpl& I = Impl();
  if (!c.area || Parent() != &client || !I.frame) return false;
  const uint32_t style = Attr().style;
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (style & kWsSysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & kWsMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  if (style & kWsMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  QMdiSubWindow* sub = c.area->addSubWindow(I.frame, flags);
  // The document's own frame decides about closing; the holder goes with the window (Destroy).
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setWindowTitle(ToQ(Attr().title));
  sub->setWindowIcon(ControlMenuIcon());

  // Unplaced documents cascade down from the top left, one caption lower each, starting again at the top
  // when the next would reach past the bottom.
  const QSize room = c.area->viewport()->size();
  const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + 4;
  const int w = Attr().width == kUseDefault ? std::max(120, room.width() * 3 / 4) : Attr().width;
  const int h = Attr().height == kUseDefault ? std::max(80, room.height() * 3 / 4) : Attr().height;
  int slot = static_cast<int>(c.documents.size());
  if (step > 0 && room.height() > h) slot %= std::max(1, (room.height() - h) / step + 1);
  const int x = Attr().x == kUseDefault ? slot * step : Attr().x;
  const int y = Attr().y == kUseDefault ? slot * step : Attr().y;
  sub->setGeometry(x, y, std::max(w, 0), std::max(h, 0));

  I.holder = sub;
  c.documents.push_back(this);
  MdiFrame* frame = &frame_;
  I.onRelease = [frame, this]() {
    auto& docs = frame->Client().ClientImpl().documents;
    docs.erase(std::remove(docs.begin(), docs.end(), this), docs.end());
    frame->ChildClosed(this);
  };
  QObject::connect(sub, &QWidget::windowTitleChanged, sub, [frame]() { frame->RefreshChildMenu(); });
  frame_.RefreshChildMenu();
  return true;
}

// --- MdiClient ------------------------------------------------------------------------------------------

MdiClient::MdiClient(MdiFrame& frame)
    : Window(&frame), frame_(frame), state_(std::make_unique<MdiClientImpl>()) {
  Attr().style = kWsChild | kWsVisible | kWsHScroll | kWsVScroll;
}

MdiClient::~MdiClient() { Destroy(); }

bool MdiClient::Create() {
  // The area has scroll bars of its own, shown while they are needed: the window's would stand beside them.
  const uint32_t style = Attr().style;
  state_->horizontal = (style & kWsHScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  state_->vertical = (style & kWsVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  Attr().style = style & ~(kWsHScroll | kWsVScroll);
  const bool made = Window::Create();
  Attr().style = style;
  return made;
}

bool MdiClient::CreateControls() {
  QWidget* surface = Impl().surface;
  if (surface == nullptr) return false;
  auto* area = new QMdiArea(surface);
  state_->area = area;
  area->setGeometry(surface->rect());
  area->setHorizontalScrollBarPolicy(state_->horizontal);
  area->setVerticalScrollBarPolicy(state_->vertical);
  // The application workspace of the era: white behind the documents.
  area->setBackground(QBrush(Qt::white));
  area->setFrameShape(QFrame::NoFrame);
  area->viewport()->setMouseTracking(true);
  area->viewport()->installEventFilter(new ViewportMouse(this, area));
  MdiFrame* frame = &frame_;
  QObject::connect(area, &QMdiArea::subWindowActivated, area,
                   [frame](QMdiSubWindow*) { frame->RefreshChildMenu(); });
  area->show();
  return true;
}

void MdiClient::OnSize(int width, int height) {
  if (state_->area) state_->area->setGeometry(0, 0, width, height);
}

const std::vector<MdiChild*>& MdiClient::Documents() const { return state_->documents; }

MdiChild* MdiClient::ActiveDocument() const {
  if (!state_->area) return nullptr;
  // The current document stays current while another top-level window (a dialog) is active.
  return state_->DocumentOf(state_->area->currentSubWindow());
}

void MdiClient::Activate(MdiChild& child) {
  auto* sub = qobject_cast<QMdiSubWindow*>(child.Impl().holder.data());
  if (sub == nullptr || !state_->area) return;
  if (sub->isMinimized()) sub->showNormal();
  if (!sub->isVisible()) sub->show();
  state_->area->setActiveSubWindow(sub);
}

void MdiClient::Cascade() {
  if (state_->area) state_->area->cascadeSubWindows();
}

void MdiClient::Tile() {
  if (state_->area) state_->area->tileSubWindows();
}

// --- MdiFrame -------------------------------------------------------------------------------------------

MdiFrame::MdiFrame(const std::string& title, const std::string& menuName)
    : Window(nullptr), menu_(std::make_unique<MenuState>()), alive_(std::make_shared<bool>(true)) {
  Attr().title = title;
  Attr().menu = menuName;
  Attr().style |= kWsMinimizeBox | kWsMaximizeBox;
}

MdiClient& MdiFrame::Client() {
  if (client_ == nullptr) client_ = InitClientWindow();
  if (client_ == nullptr) client_ = std::make_unique<MdiClient>(*this);
  return *client_;
}

std::unique_ptr<MdiClient> MdiFrame::InitClientWindow() { return std::make_unique<MdiClient>(*this); }

MdiFrame::~MdiFrame() {
  // The documents go first, while the frame they report to is whole.
  Destroy();
  alive_.reset();
  owned_.clear();
  client_.reset();
}

bool MdiFrame::CreateControls() {
  if (!Client().Create()) return false;
  client_->Move(ClientRect());
  RefreshChildMenu();
  return true;
}

void MdiFrame::SetChildMenuPos(int pos) {
  childMenuPos_ = pos;
  RefreshChildMenu();
}

MdiChild* MdiFrame::CreateChild() {
  std::unique_ptr<MdiChild> child = InitChild();
  if (child == nullptr || !child->Create()) return nullptr;
  owned_.push_back(std::move(child));
  return owned_.back().get();
}

std::vector<MdiChild*> MdiFrame::OpenChildren() const {
  return client_ ? client_->Documents() : std::vector<MdiChild*>{};
}

MdiChild* MdiFrame::ActiveChild() const { return client_ ? client_->ActiveDocument() : nullptr; }

void MdiFrame::ActivateChild(MdiChild& child) { Client().Activate(child); }

bool MdiFrame::CloseChildren() {
  const std::vector<MdiChild*> open = OpenChildren();
  for (MdiChild* d : open) d->CloseWindow();
  return OpenChildren().empty();
}

void MdiFrame::CascadeChildren() { Client().Cascade(); }
void MdiFrame::TileChildren() { Client().Tile(); }

bool MdiFrame::CanClose() {
  for (MdiChild* d : OpenChildren()) {
    if (!d->CanClose()) return false;
  }
  return true;
}

void MdiFrame::OnSize(int width, int height) { Client().Move(Rect{0, 0, width, height}); }

void MdiFrame::DefaultCommand(int id, int notifyCode, intptr_t lParam) {
  const std::vector<MdiChild*> docs = OpenChildren();
  const int index = id - kMdiFirstChild;
  if (index >= 0 && index < static_cast<int>(docs.size())) {
    ActivateChild(*docs[static_cast<size_t>(index)]);
    return;
  }
  Window::DefaultCommand(id, notifyCode, lParam);
}

void MdiFrame::RefreshChildMenu() {
  WindowImpl& I = Impl();
  MenuState& m = *menu_;
  QMenu* menu = nullptr;
  if (I.menuBar && childMenuPos_ >= 0) {
    const QList<QAction*> top = I.menuBar->actions();
    if (childMenuPos_ < top.size()) menu = top[childMenuPos_]->menu();
  }
  if (menu != m.menu) {
    // Another menu bar or another menu: the items of the old one go (or went with it).
    QObject::disconnect(m.dropDown);
    for (const QPointer<QAction>& a : m.items) {
      if (!a) continue;
      if (m.menu) m.menu->removeAction(a);
      a->deleteLater();
    }
    if (m.separator) {
      if (m.menu) m.menu->removeAction(m.separator);
      m.separator->deleteLater();
    }
    m.separator = nullptr;
    m.items.clear();
    m.menu = menu;
    if (menu != nullptr) {
      m.dropDown = QObject::connect(menu, &QMenu::aboutToShow, menu, [this]() { RefreshChildMenu(); });
    }
  }
  for (size_t i = 0; i < m.items.size(); ++i) {
    const int command = kMdiFirstChild + static_cast<int>(i);
    const auto it = I.menuCommands.find(command);
    if (it != I.menuCommands.end() && it->second == m.items[i]) I.menuCommands.erase(it);
  }
  if (menu == nullptr) return;

  const std::vector<MdiChild*> docs = OpenChildren();
  if (!m.separator) m.separator = menu->addSeparator();
  m.separator->setVisible(!docs.empty());
  while (m.items.size() > docs.size()) {
    if (QAction* a = m.items.back()) {
      menu->removeAction(a);
      a->deleteLater();
    }
    m.items.pop_back();
  }
  const MdiChild* active = ActiveChild();
  for (size_t i = 0; i < docs.size(); ++i) {
    const int command = kMdiFirstChild + static_cast<int>(i);
    if (i == m.items.size()) {
      QAction* a = menu->addAction(QString());
      a->setCheckable(true);
      QObject::connect(a, &QAction::triggered, a, [this, command]() {
        Dispatch({kWmCommand, MakeLong(static_cast<uint16_t>(command), 0), 0});
      });
      m.items.emplace_back(a);
    }
    QAction* a = m.items[i];
    a->setText(ListText(static_cast<int>(i) + 1, docs[i]->Title()));
    a->setChecked(docs[i] == active);
    I.menuCommands[command] = a;
  }
}

void MdiFrame::ChildClosed(MdiChild* child) {
  RefreshChildMenu();
  const auto it =
      std::find_if(owned_.begin(), owned_.end(), [child](const auto& p) { return p.get() == child; });
  if (it == owned_.end() || Application::Instance() == nullptr) return;
  // Deleted once the message loop runs again: the window may be closing itself from one of its handlers.
  std::weak_ptr<bool> alive = alive_;
  Application::Instance()->Post([this, alive, child]() {
    if (alive.expired()) return;
    const auto found =
        std::find_if(owned_.begin(), owned_.end(), [child](const auto& p) { return p.get() == child; });
    if (found != owned_.end() && !(*found)->Exists()) owned_.erase(found);
  });
}

}  // namespace csk
