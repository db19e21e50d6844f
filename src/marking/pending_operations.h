// The operations the mark dialog starts whose dialogs are not part of the program yet: the archive viewer
// and the unzip dialog. Each is one function that says in the message dialog that the
// operation is not there yet; it is the one place to change when the dialog arrives. The zip and the
// copy/move/delete dialogs are reached through the main window's commands 400 and 414.
#pragma once

#include <string>

namespace csk {

class Window;

constexpr const char* kArchiveViewerMissing = "The archive viewer is not available yet.";
constexpr const char* kUnzipMissing = "The unzip dialog is not available yet.";

// The archive viewer for the archive.
void RunArchiveViewer(Window* owner, const std::string& archive);
// The unzip dialog for the archive into destDir; true when it extracted files into the directory the
// file lists show (the mark dialog then lists it anew).
bool RunUnzipForArchive(Window* owner, const std::string& archive, const std::string& destDir);

}  // namespace csk
