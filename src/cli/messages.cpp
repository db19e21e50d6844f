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
};

}  // namespace

std::string ResultMessage(uint16_t result) {
  for (const Message& m : kMessages) {
    if (m.result == result) return m.text;
  }
  return "An unexpected error occurred (result " + std::to_string(result) + ").";
}

std::string Printable(std::string_view text, bool multiline) {
  std::string out(text);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    bool keep = multiline && (c == '\n' || c == '\t');
    if ((u < 0x20 && !keep) || u == 0x7F) c = '?';
  }
  return out;
}

}  // namespace csk::cli
