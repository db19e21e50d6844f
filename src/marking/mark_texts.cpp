// The mark dialog's texts.
#include "marking/mark_texts.h"

#include "marking/master_list.h"
#include "util/dos_path.h"
#include "util/format.h"

namespace csk {

// Formats counts, sizes and packed DOS stamps for the mark dialog, and totals a selection by
// looking each name up on disk. DetailsText uses MarkedBytesText, so sizes follow one comma rule
// in both places.
std::string MarkedFilesText(int count) {
  std::string text = FormatNumber(count);
  if (text.size() < 6) text.append(6 - text.size(), ' ');
  return text;
}

std::string MarkedBytesText(int64_t bytes) {
  const std::string plain = FormatNumber(bytes);
  // The sign does not count as a digit: -999 has 3 and stays plain.
  const size_t digits = plain.size() - (bytes < 0 ? 1 : 0);
  return digits >= 4 && digits <= 9 ? FormatCount(bytes) : plain;
}

std::string DetailsText(uint32_t size, DosDateTime stamp) {
  std::string sizeText = MarkedBytesText(size);
  if (sizeText.size() < 10) sizeText.insert(0, 10 - sizeText.size(), ' ');
  const uint16_t date = static_cast<uint16_t>(stamp >> 16);
  const uint16_t time = static_cast<uint16_t>(stamp & 0xFFFF);
  const uint16_t day = date & 0x1F;
  const uint16_t month = (date >> 5) & 0x0F;
  // Years count from 1980, so a field of 10 gives 1990.
  const uint16_t year = static_cast<uint16_t>(((date >> 9) & 0x7F) + 1980);
  // DOS stores seconds halved, hence the doubling.
  const int32_t clock = MakeTime(time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
  return sizeText + "   " + FormatDate(kDetailDatePicture, day, month, year) + "   " +
         FormatTime(kDetailTimePicture, clock);
}

int64_t SelectionBytes(const std::string& dir, const std::vector<std::string>& names) {
  int64_t total = 0;
  for (const std::string& name : names) {
    int32_t size = 0;
    DosDateTime stamp = 0;
    // The unsigned cast keeps files of 2 GB and more from lowering the total.
    if (LookUpMarkedFile(AddBackslash(dir) + name, size, stamp)) total += static_cast<uint32_t>(size);
  }
  return total;
}

}  // namespace csk
