// The operations still to come: each says so.
#include "marking/pending_operations.h"

#include "ui/message_dialogs.h"

namespace csk {

void RunArchiveViewer(Window* owner, const std::string&) { ShowMessage(owner, kArchiveViewerMissing); }

bool RunUnzipForArchive(Window* owner, const std::string&, const std::string&) {
  ShowMessage(owner, kUnzipMissing);
  return false;
}

}  // namespace csk
