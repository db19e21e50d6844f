// Dropped files: the host paths the platform delivered, seen by the program as DOS paths.
#include "platform/window/window.h"

#include "platform/files/dos_files.h"

namespace csk {

std::string DropHandle::Name(int index, size_t maxLength) const {
  if (index < 0 || index >= Count()) return std::string();
  std::string dos;
  if (HostToDosPath(paths_[static_cast<size_t>(index)], dos) != kDosOk) return std::string();
  if (dos.size() > maxLength) dos.resize(maxLength);
  return dos;
}

}  // namespace csk
