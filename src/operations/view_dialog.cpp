// The archive viewer.
#include "operations/view_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "engine/engine_errors.h"
#include "operations/unzip_rules.h"
#include "operations/unzip_tools.h"
#include "platform/files/dos_files.h"
#include "resources/unzip_resources.h"
#include "ui/archive_comment_dialog.h"
#include "ui/kit_state.h"
#include "ui/message_dialogs.h"
#include "util/dos_path.h"
#include "util/file_helpers.h"
#include "util/format.h"
#include "viewer/text_viewer.h"

namespace csk {
namespace {

// Shows the members of an archive in a list and lets the user view, unzip or delete them and edit
// their comments or the archive's own. Load fills entries_ from the engine, and FillList then
// resets the list, whose line numbers are indexes into entries_, so the two belong together.
// Handlers share the one engine, opening and closing the archive around their own work. Comment
// edits gather in entries_ and are written only on closing, after a question. A member that is
// itself an archive opens a nested viewer on the same engine.
constexpr int kHelpViewer = 104;

// Whether a viewed member is shown in a nested viewer: a .ZIP always (the viewer reports one it cannot
// read), a self-extracting .EXE when the engine finds an archive with members behind its program.
bool ViewsAsArchive(Engine& engine, const std::string& file) {
  const std::string extension = ExtensionPart(file);
  if (extension == "ZIP") return true;
  if (extension != "EXE") return false;
  engine.OpenArchive(file);
  const bool archive = engine.LastEngineError() == 0 && engine.MemberCount() != 0;
  engine.CloseArchive();
  return archive;
}

}  // namespace

ArchiveViewer::ArchiveViewer(Window* owner, Engine& engine, LogLineFn log, const std::string& archive,
                             bool nested)
    : KitDialog(owner, InstallUnzipViewTemplates("VIEWDLG")),
      engine_(engine),
      log_(std::move(log)),
      path_(archive.substr(0, kMaxDosPath)),
      nested_(nested) {
  // The current directory at construction becomes the one OnView returns to, so a caller must
  // enter the right directory before creating the viewer.
  DosGetCurrentDir(0, markDir_);
  // The list asks for its text line by line and gets it from entries_ as it is at that moment; a
  // line outside the entries gives an empty text.
  list_ = std::make_unique<ViewList>(this, kViewList, [this](int32_t line) {
    return line >= 0 && static_cast<size_t>(line) < entries_.size()
               ? ViewLine(entries_[static_cast<size_t>(line)])
               : std::string();
  });
  list_->font = Program().listFont;
  BindControlWindow(kViewList, *list_);
  SetDefaultButton(kBtnView);
}

ArchiveViewer::~ArchiveViewer() = default;

// An archive without members loads successfully with no entries; RunArchiveViewer turns that case
// away itself.
bool ArchiveViewer::Load() {
  engine_.OpenArchive(path_);
  if (engine_.LastEngineError() != 0) return false;
  entries_.clear();
  if (engine_.MemberCount() != 0) {
    // The option to keep comments is switched on only for this read. It is cleared again only if
    // it was off before, so the engine's other users find their setting unchanged.
    const bool keptComments = engine_.TestOptions(kOptKeepComments);
    engine_.SetOptions(kOptKeepComments);
    ScopedEntryList records(engine_);
    engine_.ReadDirectory(records, SpecList{});
    if (!keptComments) engine_.ClearOptions(kOptKeepComments);
    // Having nothing selected counts as an empty list, not as a failure.
    if (engine_.LastEngineError() != 0 && engine_.LastEngineError() != kErrNothingSelected) {
      engine_.CloseArchive();
      return false;
    }
    entries_ = MakeViewEntries(records);
  }
  engine_.CloseArchive();
  return true;
}

void ArchiveViewer::SetupWindow() {
  for (int id : {kViewListFrame, kViewInfoFrame, kViewCommentFrame}) MakePanel(*this, id, PanelKind::kSunken);
  MakePanel(*this, kViewButtonFrame, PanelKind::kRaised);
  for (int id : {kBtnView, kBtnUnzip, kBtnDelete, kBtnComment, kBtnCancel}) {
    MakeBitmapButton(*this, id);
    PlaceBitmapButton(*this, id, false);
  }
  list_->SetListFont(Program().listFont);
  Item(kViewComment).SetFont(Program().listFont);
  Item(kViewComment).SetTextLimit(kViewCommentEdit);
  SetTitle(path_);
  FillList();
  list_->SetFocus();
}

void ArchiveViewer::FillList() {
  list_->Reset(static_cast<int32_t>(entries_.size()));
  filesTagged_ = 0;
  bytesTagged_ = 0;
  ShowTotals();
  Recount();
  ShowCurrentMember();
}

void ArchiveViewer::ShowTotals() {
  // The sums are 64-bit because member sizes can add up past 4,294,967,295: two members of
  // 3,000,000,000 bytes give 6,000,000,000.
  uint64_t uncompressed = 0;
  uint64_t compressed = 0;
  for (const ViewEntry& e : entries_) {
    uncompressed += e.uncompressedSize;
    compressed += e.compressedSize;
  }
  Item(kViewTotals).SetText(ViewTotalsText(uncompressed, compressed, entries_.size()));
}

// The tags live in the list, not in entries_, so both counts are built anew from it instead of
// being adjusted by one.
void ArchiveViewer::Recount() {
  uint32_t files = 0;
  uint32_t bytes = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!list_->IsTagged(static_cast<int32_t>(i))) continue;
    ++files;
    bytes += entries_[i].uncompressedSize;
  }
  filesTagged_ = files;
  bytesTagged_ = bytes;
  Item(kViewTaggedCount).SetText(std::to_string(files) + " files tagged");
  Item(kViewTaggedBytes).SetText(FormatCount(bytes) + " bytes tagged");
}

void ArchiveViewer::ShowCurrentMember() {
  const int32_t caret = list_->Caret();
  const bool none = caret < 0 || static_cast<size_t>(caret) >= entries_.size();
  // Remembers whose comment the edit holds. When StoreComment runs after a selection change, the
  // caret has already moved on and can no longer tell.
  commentMember_ = none ? -1 : caret;
  // The edit tells of every change of its text, also of this one: it is not the user's.
  Item(kViewComment)
      .SetText(none ? std::string() : entries_[static_cast<size_t>(caret)].comment.value_or(""));
  Item(kViewDirectory)
      .SetText(none ? std::string() : MemberDirectory(entries_[static_cast<size_t>(caret)].name));
  // This must come after SetText, whose change notice sets the flag through OnCommand. Otherwise
  // merely showing a member would mark its comment as edited.
  commentDirty_ = false;
}

void ArchiveViewer::StoreComment() {
  if (!commentDirty_ || commentMember_ < 0 || static_cast<size_t>(commentMember_) >= entries_.size()) return;
  ViewEntry& e = entries_[static_cast<size_t>(commentMember_)];
  const std::string text = Item(kViewComment).GetText();
  // A cleared comment is stored as one space, so an edited entry always has text and SaveComments
  // asks for a block of at least one byte.
  e.comment = text.empty() ? std::string(" ") : text;
  e.edited = true;
  commentsChanged_ = true;
  commentDirty_ = false;
}

// The old text is stored before the edit is filled again. When the caret goes from member 2 to 5,
// the text goes to entry 2 and then entry 5 is shown. If only a tag changed, the caret is the same
// and the edit is left alone.
void ArchiveViewer::OnSelectionChange() {
  StoreComment();
  if (list_->Caret() != commentMember_) ShowCurrentMember();
  Recount();
}

bool ArchiveViewer::OnCommand(int id, int notifyCode, intptr_t) {
  if (id == kViewList) {
    if (notifyCode == kLbnSelChange) OnSelectionChange();
    if (notifyCode == kLbnDblClk) OnView();
    return true;
  }
  if (id == kViewComment) {
    if (notifyCode == kEnChange) commentDirty_ = true;
    if (notifyCode == kEnKillFocus) StoreComment();
    return true;
  }
  // Cancel comes before the test for a click, so it closes the dialog whatever the notification
  // code is. The comment is stored first because OnClosing looks at commentsChanged_.
  if (id == kBtnCancel) {
    StoreComment();
    OnClosing();
    EndDialog(kBtnCancel);
    return true;
  }
  if (notifyCode != kBnClicked) return false;
  switch (id) {
    case kBtnView:
      StoreComment();
      OnView();
      return true;
    case kBtnUnzip:
      OnUnzip();
      return true;
    case kBtnDelete:
      OnDelete();
      return true;
    case kBtnComment:
      OnArchiveComment();
      return true;
    default:
      return false;
  }
}

// The names are sorted because both users, the delete query and UnzipRun, look them up with
// binary_search.
std::vector<std::string> ArchiveViewer::TaggedWholeNames() const {
  std::vector<std::string> tagged;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (list_->IsTagged(static_cast<int32_t>(i))) tagged.push_back(entries_[i].wholeName);
  }
  std::sort(tagged.begin(), tagged.end());
  return tagged;
}

// With nothing tagged this returns true and leaves specs empty, which the engine takes as every
// member, so callers check TaggedCount first. After a false return the list may be partly filled
// and must not be used.
bool ArchiveViewer::TaggedSpecs(ScopedSpecList& specs) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (list_->IsTagged(static_cast<int32_t>(i)) && !engine_.AddExactName(specs, entries_[i].storedName))
      return false;
  }
  return true;
}

void ArchiveViewer::OnView() {
  const int32_t caret = list_->Caret();
  if (caret < 0 || static_cast<size_t>(caret) >= entries_.size()) return;
  const ViewEntry& entry = entries_[static_cast<size_t>(caret)];
  const std::string workDir = Program().workDir;
  // The member is extracted into the work directory, viewed and removed again. A file of its name already
  // there is the user's: it is neither replaced nor removed, and the member goes to a folder of its own
  // in the work directory instead.
  std::string destination = workDir;
  std::string scratch;
  bool taken = false;
  engine_.OpenArchive(path_);
  engine_.ClearCallbacks();
  // The query refuses to write over anything, by DOS path or by host name, and records that in
  // taken. It captures destination by reference, so the second attempt is checked against the new
  // folder.
  engine_.SetExtractQuery([this, &destination, &taken](const CentralFields&, const std::string& outPath) {
    uint8_t attributes = 0;
    if (DosGetAttributes(outPath, attributes) == kDosOk || DosNameTakenIn(destination, engine_.MemberHostName())) {
      taken = true;
      return false;
    }
    return true;
  });
  ScopedSpecList specs(engine_);
  const bool named = engine_.LastEngineError() == 0 && engine_.AddExactName(specs, entry.storedName);
  // The exact name selects every member of the caret's 1252 form: the caret's own stored name alone is taken.
  const std::string whole = entry.wholeName;
  engine_.SetMemberFolder([&whole](const ZipEntry& e, std::string&) { return std::string(e.Name()) == whole; });
  auto extractInto = [&](const std::string& dir) {
    destination = dir;
    taken = false;
    engine_.SetDestination(dir);
    engine_.ExtractMatching(specs);
  };
  // If README.TXT is already in the work directory, the first attempt writes nothing and sets
  // taken. The second goes to a new folder and resets taken, so the view succeeds. If that folder
  // cannot be made, taken stays true and the view fails.
  if (named) extractInto(workDir);
  if (named && taken && engine_.LastEngineError() == 0) {
    scratch = FreeWorkName(workDir, "~CSKV");
    if (!scratch.empty() && DosMakeDir(scratch) == kDosOk) {
      extractInto(scratch);
    } else {
      // Clearing the name keeps the clean-up below from removing a directory that was not made
      // here.
      scratch.clear();
    }
  }
  engine_.ClearCallbacks();
  const bool failed = !named || taken || engine_.LastEngineError() != 0 || specs.head == nullptr;
  // The file as the extraction named it on the host (a name 1252 cannot hold is made in UTF-8 there), by
  // the DOS path that leads to it.
  std::string file = engine_.OutputPath(entry.storedName);
  std::string destinationHost;
  if (!failed && !engine_.MemberHostName().empty() && DosToHostPath(destination, destinationHost) == kDosOk) {
    std::string made;
    if (DosPathNow(destinationHost + "/" + engine_.MemberHostName(), made)) file = made;
  }
  engine_.CloseArchive();
  if (failed) {
    if (!scratch.empty()) DosRemoveDir(scratch);
    ShowMessage(this, kUnableToExtractText);
    return;
  }
  if (ViewsAsArchive(engine_, file)) {
    // The nested viewer takes the current directory as its own markDir_, so the work directory is
    // entered before it and this viewer's directory again after it.
    DosChangeDir(workDir);
    RunArchiveViewer(this, engine_, log_, file, true);
    DosChangeDir(markDir_);
  } else {
    ShowFile(file);
  }
  // The file goes before its folder, since a directory that still holds a file cannot be removed.
  // The log line is written only when the delete succeeds.
  if (DosDelete(file) == kDosOk) log_("Viewed " + FileNamePart(file) + " from " + path_);
  if (!scratch.empty()) DosRemoveDir(scratch);
  list_->SetFocus();
}

void ArchiveViewer::ShowFile(const std::string& path) {
  const std::string& browser = Program().settings.fileBrowser;
  if (!browser.empty() && FileExists(browser)) {
    // ShellOut returns only when the browser has ended, so OnView does not delete the file while
    // that program is still running.
    ShellOut(this, {browser, path});
    return;
  }
  if (!FileExists(path)) {
    ShowMessage(this, path + kNotFoundSuffix);
    return;
  }
  ViewTextFile(this, path);
}

void ArchiveViewer::OnUnzip() {
  // With nothing tagged, UnZip takes every member, as the unzip of the whole archive does.
  const bool all = list_->TaggedCount() == 0;
  const size_t count = all ? entries_.size() : static_cast<size_t>(list_->TaggedCount());
  ScopedSpecList specs(engine_);
  if (!all && !TaggedSpecs(specs)) {
    ShowMessage(this, kUnableToExtractText);
    return;
  }
  // The spec list selects by 1252 form, and OnlyNames narrows that to the stored names tagged. For
  // the whole archive a null list is passed and no names are set.
  UnzipRun run(this, engine_, log_, path_, Program().settings.destDir);
  if (!all) run.OnlyNames(TaggedWholeNames());
  // The count is what was chosen: 3 with three members tagged, or the number of entries with none.
  if (run.Run(all ? nullptr : &specs)) log_("Extracted " + std::to_string(count) + " files from " + path_);
  list_->SetFocus();
}

void ArchiveViewer::OnDelete() {
  // Nothing tagged deletes nothing (an empty spec list would select every member).
  if (list_->TaggedCount() == 0) return;
  const std::string count = std::to_string(list_->TaggedCount());
  engine_.OpenArchive(path_);
  ScopedSpecList specs(engine_);
  bool ok = engine_.LastEngineError() == 0 && TaggedSpecs(specs);
  if (ok) {
    engine_.ClearCallbacks();
    // An exact name selects every member of its 1252 form; only the tagged stored names go.
    const std::vector<std::string> tagged = TaggedWholeNames();
    engine_.SetDeleteQuery([&tagged](const ZipEntry& entry) {
      return std::binary_search(tagged.begin(), tagged.end(), std::string(entry.Name()));
    });
    engine_.DeleteMembers(specs);
    // The query refers to the local tagged vector, so it is removed before that goes out of scope.
    engine_.SetDeleteQuery(nullptr);
    ok = engine_.LastEngineError() == 0;
  }
  engine_.CloseArchive();
  if (ok) {
    ShowMessage(this, count + " files deleted from zip.");
    log_("Deleted " + count + " files from " + path_);
  } else {
    ShowMessage(this, kMembersNotDeletedText);
  }
  // The archive is read again even after a failed delete, so that list lines and entries_ follow
  // what the file now holds.
  Load();
  FillList();
  list_->SetFocus();
}

void ArchiveViewer::OnArchiveComment() {
  engine_.OpenArchive(path_);
  ScopedEntryList records(engine_);
  if (engine_.LastEngineError() == 0) engine_.ReadDirectory(records, SpecList{});
  std::string text = engine_.ArchiveCommentText();
  // The records were needed only for the read and are freed before the dialog waits for the user.
  // The archive itself stays open, because the new comment is written to it afterwards.
  records.Free();
  if (RunArchiveComment(this, path_, text, Program().oemFont, markDir_) == kBtnOk) {
    engine_.SetArchiveComment(reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<uint16_t>(text.size()));
    if (engine_.LastEngineError() == 0) {
      log_("Modified comment for " + path_);
    } else {
      ShowMessage(this, kArchiveCommentNotWrittenText);
    }
  }
  engine_.CloseArchive();
  list_->SetFocus();
}

void ArchiveViewer::OnClosing() {
  // A nested viewer works on an extracted copy that OnView deletes afterwards, so saving comments
  // there would have no lasting effect.
  if (!commentsChanged_ || nested_) return;
  if (!AskYesNo(this, kSaveCommentsQuestion)) return;
  SaveComments();
}

void ArchiveViewer::SaveComments() {
  engine_.CloseArchive();
  engine_.OpenArchive(path_);
  ScopedSpecList all(engine_);
  if (!engine_.AddSpec(all, "*.*")) {
    engine_.CloseArchive();
    ShowMessage(this, kCommentsNotUpdatedText);
    return;
  }
  size_t index = 0;
  engine_.ClearCallbacks();
  engine_.SetMemberComment(
      [this, &index](const CentralFields&, const std::string&, uint8_t*& comment, uint16_t& length) {
        // Calls are matched to entries_ by position alone, so the index must advance on each call,
        // also for members left as they are. With three members and only the second edited, the
        // calls return false, true, false. Sorting entries_ would put comments on the wrong
        // members.
        const size_t i = index++;
        if (i >= entries_.size() || !entries_[i].edited) return false;
        const std::string text = entries_[i].comment.value_or(" ");
        // The block comes from the engine's own allocator and is handed over through comment; it
        // is not freed here.
        auto* block = static_cast<uint8_t*>(engine_.Memory().Allocate(text.size()));
        if (block == nullptr) return false;
        std::memcpy(block, text.data(), text.size());
        comment = block;
        length = static_cast<uint16_t>(text.size());
        return true;
      });
  engine_.RewriteComments(all);
  engine_.ClearCallbacks();
  // The result is read before the archive is closed, so it is that of the rewrite and not of the
  // close.
  const bool ok = engine_.LastEngineError() == 0;
  engine_.CloseArchive();
  if (!ok) {
    ShowMessage(this, kCommentsNotUpdatedText);
    return;
  }
  log_("Saved changed comments to " + path_);
}

bool RunArchiveViewer(Window* owner, Engine& engine, LogLineFn log, const std::string& archive, bool nested) {
  ArchiveViewer viewer(owner, engine, std::move(log), archive, nested);
  if (!viewer.Load() || viewer.Entries().empty()) {
    ShowMessage(owner, FileNamePart(archive) + kNotAZipSuffix);
    return false;
  }
  // The help mode is saved and put back because viewers can nest and can be opened from other
  // dialogs, each with its own value.
  const int savedHelp = HelpMode;
  HelpMode = kHelpViewer;
  viewer.Execute();
  HelpMode = savedHelp;
  return true;
}

}  // namespace csk
