// Splitting and joining DOS paths: drive, backslash-separated directories, 8.3 names and extensions.
// Separators for splitting are the colon and the backslash. Texts are Windows-1252 bytes.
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
std::string DefaultExtension(const std::string& path, const std::string& ext);
std::string ChangeExtension(const std::string& path, const std::string& ext);

}  // namespace csk
