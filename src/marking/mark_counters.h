// The mark dialog's counters that outlive the dialog: the number of selected lines of its file list as
// last counted, and their bytes. The main window sets the bytes to 0 before each opening and before a
// drop (whose files it counts as the dialog counts marked ones), and both to 0 when the marks are cleared.
#pragma once

#include <cstdint>

namespace csk {

extern int MarkedCount;
extern int32_t MarkedBytes;

}  // namespace csk
