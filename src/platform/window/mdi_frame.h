// The multiple-document frame: a top-level window whose client area (MdiClient) holds document windows
// (MdiChild), one of them active. The frame appends the list of open documents to one menu of its menu
// bar, the first by default: a separator, then "&1 Title", "&2 Title", ... in the order they were opened,
// the active one checked. Choosing an item activates that window: the frame's default command handling.
// A document is activated by a click into it, by the list or by ActivateChild; closing it (its close box,
// CloseWindow, Destroy) takes it off the list, and the same object can be created again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace csk {

class MdiFrame;
struct MdiClientImpl;

// The command of the document list's first item; the n-th open document's item gives kMdiFirstChild + n - 1.
constexpr int kMdiFirstChild = 0xFF00;

// A document window: a child of the frame's client area with a caption, a system menu, a sizing border
// and minimise and maximise boxes. Create makes it inside the client, shows it (when the style has
// kWsVisible, as by default) and makes it the active document. Position and size are those of the whole
// window in the client area; kUseDefault lets the frame cascade it and give it three quarters of the
// client's size. A document window lives no longer than its frame.
class MdiChild : public Window {
 public:
  MdiChild(MdiFrame& frame, const std::string& title);
  MdiFrame& Frame() const { return frame_; }

 protected:
  // Puts the window into the client (before SetupWindow). A derived class that overrides it calls it first.
  bool CreateControls() override;

 private:
  MdiFrame& frame_;
};

// The client area of a frame, the window that holds the documents. With kWsHScroll and kWsVScroll in its
// style (the default) it shows scroll bars while a document reaches past its edges. Mouse messages over
// its empty part (hit-testing included) reach it as they reach any window.
class MdiClient : public Window {
 public:
  explicit MdiClient(MdiFrame& frame);
  ~MdiClient() override;

  bool Create() override;
  void OnSize(int width, int height) override;

  // The open documents, in the order they were opened.
  const std::vector<MdiChild*>& Documents() const;
  MdiChild* ActiveDocument() const;
  // Makes the document the active one, restoring it when it is minimised.
  void Activate(MdiChild& child);
  void Cascade();
  void Tile();

  MdiClientImpl& ClientImpl() { return *state_; }

 protected:
  bool CreateControls() override;

 private:
  MdiFrame& frame_;
  std::unique_ptr<MdiClientImpl> state_;
};

class MdiFrame : public Window {
 public:
  MdiFrame(const std::string& title, const std::string& menuName);
  ~MdiFrame() override;

  // The client window, made by InitClientWindow on first use.
  MdiClient& Client();
  // Makes the client window; a frame that wants a client of its own kind returns it here.
  virtual std::unique_ptr<MdiClient> InitClientWindow();

  // The menu of the menu bar (by position, 0 the first) that lists the documents; -1 lists them nowhere.
  void SetChildMenuPos(int pos);
  int ChildMenuPos() const { return childMenuPos_; }

  // The create-child operation: creates the window InitChild returns, which the frame then owns and
  // deletes once it has been closed. Nullptr when InitChild gives none or it cannot be created.
  MdiChild* CreateChild();
  // The window CreateChild makes; the default makes none.
  virtual std::unique_ptr<MdiChild> InitChild() { return nullptr; }

  std::vector<MdiChild*> OpenChildren() const;
  MdiChild* ActiveChild() const;
  void ActivateChild(MdiChild& child);
  // Asks every document to close; true when none is open afterwards.
  bool CloseChildren();
  void CascadeChildren();
  void TileChildren();

  // The frame closes when every document agrees.
  bool CanClose() override;
  // The client fills the client area (a frame with bars around the client lays them out itself).
  void OnSize(int width, int height) override;
  // The document list's commands activate their windows.
  void DefaultCommand(int id, int notifyCode, intptr_t lParam) override;

  // Brings the document list of the menu up to date; done whenever documents open, close, are renamed or
  // change activation, and before the menu drops down.
  void RefreshChildMenu();

 protected:
  // Makes the client (before SetupWindow). A derived class that overrides it calls it first.
  bool CreateControls() override;

 private:
  friend class MdiChild;
  struct MenuState;
  void ChildClosed(MdiChild* child);

  std::unique_ptr<MdiClient> client_;
  int childMenuPos_ = 0;
  std::unique_ptr<MenuState> menu_;
  std::vector<std::unique_ptr<MdiChild>> owned_;
  std::shared_ptr<bool> alive_;
};

}  // namespace csk
