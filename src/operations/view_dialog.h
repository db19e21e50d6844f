// The archive viewer VIEWDLG: the members of one archive, one 54-column line each, in a list whose tagged
// lines are the members the commands act on. View extracts the current member into the work directory and
// shows it (a nested viewer for an archive, the file browser or the text viewer), UnZip runs the unzip
// dialog for the tagged members, Delete removes them and shows what is left, Cmt replaces the archive
// comment; the comment field edits the current member's comment, and closing saves the edited ones after
// asking. Every operation opens the archive by its path, since a nested viewer makes another archive the
// engine's current one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "operations/unzip_run.h"
#include "operations/view_entry.h"
#include "operations/view_list.h"
#include "resources/ids/buttons.h"
#include "resources/ids/viewdlg.h"
#include "ui/kit_dialog.h"

namespace csk {

constexpr const char* kUnableToExtractText = "Unable to extract file!";
constexpr const char* kNotFoundSuffix = " not found!";
constexpr const char* kSaveCommentsQuestion = "Save your changed comments?";
constexpr const char* kCommentsNotUpdatedText = "Comments NOT updated!";
constexpr const char* kMembersNotDeletedText =
    "The tagged files could not be deleted; the archive is unchanged!";
constexpr const char* kArchiveCommentNotWrittenText = "The archive comment could not be written!";

class ArchiveViewer : public KitDialog {
 public:
  // nested: opened from another viewer for a member that is an archive (it never asks to save comments).
  ArchiveViewer(Window* owner, Engine& engine, LogLineFn log, const std::string& archive,
                bool nested = false);
  ~ArchiveViewer() override;

  // Reads the members; false when the archive cannot be opened or read or has none.
  bool Load();

  void SetupWindow() override;
  bool OnCommand(int id, int notifyCode, intptr_t lParam) override;

  const std::vector<ViewEntry>& Entries() const { return entries_; }
  ViewList& List() { return *list_; }
  bool CommentsChanged() const { return commentsChanged_; }
  uint32_t FilesTagged() const { return filesTagged_; }
  uint32_t BytesTagged() const { return bytesTagged_; }

 private:
  void OnView();
  void OnUnzip();
  void OnDelete();
  void OnArchiveComment();
  void OnClosing();
  void OnSelectionChange();
  // The comment field's text into the member it shows, when the user changed it.
  void StoreComment();
  void ShowCurrentMember();
  void ShowTotals();
  void Recount();
  void FillList();
  // The tagged members' stored names, exactly; false when memory is short.
  bool TaggedSpecs(ScopedSpecList& specs);
  // The stored names of the tagged members, byte for byte, sorted.
  std::vector<std::string> TaggedWholeNames() const;
  void SaveComments();
  void ShowFile(const std::string& path);

  Engine& engine_;
  LogLineFn log_;
  std::string path_;
  bool nested_;
  std::string markDir_;
  std::unique_ptr<ViewList> list_;
  std::vector<ViewEntry> entries_;
  uint32_t filesTagged_ = 0;
  uint32_t bytesTagged_ = 0;
  bool commentsChanged_ = false;
  bool commentDirty_ = false;   // the user typed in the comment field since it was filled
  int32_t commentMember_ = -1;  // the member the comment field shows
};

// Runs the viewer modally (help topic 104 while it is open); false when the archive could not be read
// (the message "not a ZIP" has then been shown).
bool RunArchiveViewer(Window* owner, Engine& engine, LogLineFn log, const std::string& archive,
                      bool nested = false);

}  // namespace csk
