// The transaction log: one time-stamped line for every operation of note, kept in memory for the life of
// the main window and never written to disk. A line is the time of day as "hh:mm:ss tt", seven blanks and
// the message. An open log window registers a listener and is told of each line as it is added.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace csk {

constexpr size_t kLogLineLimit = 16380;  // lines the log holds
constexpr size_t kLogLineLength = 299;   // characters of a line: a 300-character buffer with its terminator
constexpr const char* kLogTimePicture = "hh:mm:ss tt";
constexpr const char* kLogGap = "       ";  // seven blanks between the time and the message

// What a listener is told after a line has been added.
struct LogLineAdded {
  size_t index = 0;            // the new line's index, counted from the oldest line kept
  bool droppedOldest = false;  // the log was full: its oldest line went to make room
};
using LogListener = std::function<void(const LogLineAdded&)>;

class TransactionLog {
 public:
  // The time stamp, the gap and the message, cut to kLogLineLength characters. When the log already holds
  // kLogLineLimit lines, the oldest goes: the log keeps the latest lines.
  void AddLogLine(const std::string& message);

  size_t Count() const { return lines_.size(); }
  const std::string& Line(size_t index) const { return lines_.at(index); }
  // Lines dropped at the limit since the log was made.
  size_t DroppedCount() const { return dropped_; }

  // One listener at a time (the log window while it is open); an empty function removes it.
  void SetListener(LogListener listener) { listener_ = std::move(listener); }

 private:
  std::deque<std::string> lines_;
  size_t dropped_ = 0;
  LogListener listener_;
};

// A log line for a message at a time of day (seconds since midnight).
std::string MakeLogLine(const std::string& message, int time);

}  // namespace csk
