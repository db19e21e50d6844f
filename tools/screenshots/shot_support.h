// What every screenshot tool shares: a folder of PNG files that counts what it saved (a widget as it is,
// a window with a caption bar drawn above it as the screen of the era shows a frame, a modal dialog once
// its run has opened it), and drives over fresh folders of the temporary directory for the files that the
// pictures show, mapped through CSK_DRIVES while they live.
#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace csk::shots {

class ShotFolder {
 public:
  // Makes the folder when it is missing.
  explicit ShotFolder(std::string dir);

  // Each saves DIR/NAME.png, says "wrote PATH" or "FAILED PATH" on the standard output and counts it.
  bool Save(QWidget* w, const std::string& name);
  bool SaveImage(const QImage& image, const std::string& name);
  // Pumps the messages first, so that the window has painted.
  bool SaveWithCaption(Window& w, const std::string& name);
  // Posts a task that, once the modal dialog that run opens is up, lets arrange act on it, pumps, saves
  // it and ends it with Cancel; then calls run. False when no dialog came or it could not be saved.
  bool SaveModal(const std::string& name, const std::function<void()>& run,
                 const std::function<void(Dialog&)>& arrange = nullptr);

  const std::string& Dir() const { return dir_; }
  int Saved() const { return saved_; }
  int Failed() const { return failed_; }

 private:
  bool Count(bool ok, const std::string& path);

  std::string dir_;
  int saved_ = 0;
  int failed_ = 0;
};

// Drives over the folder <temp>/<name>: drive X over its folder x, made empty here. CSK_DRIVES names them
// (and the file services are reset to it) until the object ends; then the old map comes back and the
// folder is removed.
class ScratchDrives {
 public:
  explicit ScratchDrives(const std::string& name, const std::string& letters = "C");
  ~ScratchDrives();
  ScratchDrives(const ScratchDrives&) = delete;
  ScratchDrives& operator=(const ScratchDrives&) = delete;

  // The host folder of a drive, or a path below it ('/' separates folders).
  std::filesystem::path Host(char letter, const std::string& relative = "") const;
  // Writes a file of the drive with these bytes, making its folders on the way.
  void Write(char letter, const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path root_;
  std::optional<std::string> oldMap_;
};

}  // namespace csk::shots
