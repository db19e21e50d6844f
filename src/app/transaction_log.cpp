// The log's lines: formatted with the international time settings and the settable clock of the
// formatting module, kept in a deque so that dropping the oldest line at the limit costs nothing.
#include "app/transaction_log.h"

#include "util/format.h"

namespace csk {

std::string MakeLogLine(const std::string& message, int time) {
  std::string line = FormatTime(kLogTimePicture, time) + kLogGap + message;
  if (line.size() > kLogLineLength) line.resize(kLogLineLength);
  return line;
}

void TransactionLog::AddLogLine(const std::string& message) {
  LogLineAdded added;
  if (lines_.size() >= kLogLineLimit) {
    lines_.pop_front();
    ++dropped_;
    added.droppedOldest = true;
  }
  lines_.push_back(MakeLogLine(message, CurrentTime()));
  added.index = lines_.size() - 1;
  if (listener_) listener_(added);
}

}  // namespace csk
