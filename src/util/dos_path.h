// Splitting and joining DOS paths: drive, backslash-separated directories, 8.3 names and extensions.
// Separators for splitting are the colon, the backslash and the zero character. Texts are Windows-1252
// bytes. Results are never cut to the 79-character path limit: a cut path would name a different file,
// and the file services refuse paths that are too long.
#pragma once

#include <string>

namespace csk {

std::string FileNamePart(const std::string& path);       // after the last separator; whole path if none
std::string ShortFileNamePart(const std::string& path);  // FileNamePart cut to 64 characters
std::string BaseName(const std::string& path);           // FileNamePart up to its first dot
std::string ExtensionPart(const std::string& path);      // after the last dot no backslash follows, max 3
bool HasExtension(const std::string& path);              // a dot that no backslash follows
std::string DirectoryPart(const std::string& path);      // "C:\DOCS" for C:\DOCS\A.TXT, "C:" for C:\A.TXT
std::string AddBackslash(const std::string& dir);        // unless empty or ending in ':' or '\'
// path unchanged when it has an extension, else path + "." + ext (ext cut to 3); empty for an empty path.
std::string DefaultExtension(const std::string& path, const std::string& ext);
// With an extension: the path up to and including its last dot, then ext; without: path + "." + ext;
// empty for an empty path.
std::string ChangeExtension(const std::string& path, const std::string& ext);

}  // namespace csk
