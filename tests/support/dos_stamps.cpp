// DOS stamps for tests (see the header).
#include "support/dos_stamps.h"

#include <gtest/gtest.h>

namespace csk::test {

DosDateTime StampOf(const std::string& dosPath) {
  DosFile f;
  DosDateTime stamp = 0;
  EXPECT_EQ(DosOpen(dosPath, DosAccess::kReadOnly, f), kDosOk) << dosPath;
  EXPECT_EQ(DosGetFileTime(f, stamp), kDosOk) << dosPath;
  DosClose(f);
  return stamp;
}

}  // namespace csk::test
