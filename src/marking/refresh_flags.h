// What the operations started from the mark dialog report back: each sets its flag when it changed the
// files of the directory the mark dialog lists (the zip dialog for files moved into an archive and for an
// archive written there, the copy/move/delete dialog for files moved or deleted). The mark dialog clears
// the flag it will read before it starts the operation, and lists the directory anew when it is set.
#pragma once

namespace csk {

struct ListRefreshFlags {
  bool zipMovedFiles = false;
  bool zipWroteIntoCurrentDir = false;
  bool toolsChangedFiles = false;
};

ListRefreshFlags& RefreshFlags();

}  // namespace csk
