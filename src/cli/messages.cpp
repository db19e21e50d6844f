// The messages table: one sentence per result number the engine or the file services can give.
#include "cli/messages.h"

#include "engine/engine_errors.h"
#include "platform/files/dos_files.h"

namespace csk::cli {

namespace {

struct Message {
  uint16_t result;
  const char* text;
};

constexpr Message kMessages[] = {
    {kErrNone, "No error."},
    {kDosFileNotFound, "The file was not found."},
    {kDosPathNotFound, "The path was not found (a directory does not exist, or the path is too long)."},
    {kDosTooManyOpenFiles, "Too many files are open."},
    {kDosAccessDenied, "Access was denied (the file is read-only, a directory, or in use)."},
    {kDosInvalidHandle, "The file handle is not valid."},
    {kErrNoMemory, "There is not enough memory."},
    {kDosInvalidDrive, "The drive does not exist."},
    {kDosNoMoreFiles, "No more files were found."},
    {kDosSharingViolation, "The archive is being changed by another program; nothing was changed. Try again when it has finished."},
    {kDosFileExists, "A file of that name already exists."},
    {kDosReadError, "The file ends too early: the archive is truncated or damaged."},
    {kDosWriteError, "The data could not be written: the disk is full or a write failed."},
    {kDosFileNotOpen, "The file is not open."},
    {kDosDriveNotReady, "The drive is not ready."},
    {kErrUserStop, "The operation was stopped by the user."},
    {kErrArchiveExists, "An archive of that name already exists."},
    {kErrBadData, "The archive is damaged: its directory or a member's compressed data is not valid."},
    {kErrWorkFileExists,
     "A file NAME.!!! lies beside the archive: an earlier rewrite was interrupted, and that file may be the only "
     "copy of the old archive. Rename it back to the archive's name to recover it, or delete it, then try again."},
    {kErrNoEndRecord, "This is not a ZIP archive: it has no end of central directory record."},
    {kErrTooLarge, "The file or the archive is too large: ZIP sizes and offsets stop at 4 GiB, member counts at 65,535."},
    {kErrSplit, "The archive is split over several disks (or spanned); such archives are not supported. Join the parts into one archive first."},
    {kErrOverlap, "The archive is not valid: its members overlap (the construction of a zip bomb). Nothing was extracted."},
    {kErrZip64, "The archive uses Zip64 (sizes, offsets or member counts past the 32- and 16-bit fields), which this program does not read."},
    {kErrNothingSelected, "No member matches the given names."},
    {kErrUnsupported, "The member uses a compression method or format version that this program cannot extract."},
    {kErrEncrypted, "The member is encrypted, and encrypted members are not supported."},
    {kErrCrcMismatch, "The member's data is damaged: its CRC-32 check failed."},
    {kErrBzip2, "The member uses the bzip2 method, which this program cannot extract."},
    {kErrCannotCreate, "The output file cannot be created (it may be read-only, a directory, or too many files are open)."},
    {kErrTargetIsOpen, "The member is skipped: its output file would be the archive being read."},
    {kErrThroughLink, "The member is not extracted: a folder of its path is a symbolic link, and nothing is written through one."},
    {kErrNotAFolder, "The member is not extracted: where a folder of its path should be, something else exists."},
};

}  // namespace

std::string ResultMessage(uint16_t result) {
  for (const Message& m : kMessages) {
    if (m.result == result) return m.text;
  }
  return "An unexpected error occurred (result " + std::to_string(result) + ").";
}

std::string Printable(std::string_view text, bool multiline) {
  // C0 controls, DEL and the C1 controls (bytes 128 to 159, which some terminals obey as controls, and
  // their two-byte UTF-8 forms, which UTF-8 terminals obey) each become one '?'. Other bytes pass: the rest
  // of a UTF-8 character is never a byte a terminal acts on, and neither is a byte of 160 or more.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char u = static_cast<unsigned char>(text[i]);
    // A CR that ends a line (CR LF, as DOS wrote comments) is the line end, not a character to show.
    if (multiline && u == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    bool keep = multiline && (u == '\n' || u == '\t');
    if ((u < 0x20 && !keep) || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
      out.push_back('?');
      continue;
    }
    if (u == 0xC2 && i + 1 < text.size()) {
      unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next < 0xA0) {  // U+0080 to U+009F
        out.push_back('?');
        ++i;
        continue;
      }
    }
    if (u >= 0xC2 && u < 0xF5) {
      // A whole UTF-8 character passes with its continuation bytes (some of which lie in 128 to 159).
      size_t length = u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
      bool whole = i + length <= text.size();
      for (size_t k = 1; whole && k < length; ++k) {
        whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      }
      if (whole) {
        out.append(text.substr(i, length));
        i += length - 1;
        continue;
      }
    }
    out.push_back(static_cast<char>(u));
  }
  return out;
}

}  // namespace csk::cli
