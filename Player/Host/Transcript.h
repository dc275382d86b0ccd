// The run's transcript: one line per host exchange (and the log's lines), to standard output and to
// "transcript.txt" in the data folder. Thread-safe; each line is written whole and flushed.
#pragma once

#include <fstream>
#include <mutex>
#include <string>

namespace Player::Host {

class Transcript {
 public:
  // An empty folder writes to standard output only.
  explicit Transcript(const std::string& dataFolder);
  void Line(const std::string& text);

 private:
  std::mutex mutex_;
  std::ofstream file_;
};

}  // namespace Player::Host
