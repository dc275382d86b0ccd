#include "Player/Host/Transcript.h"

#include <cstdio>
#include <filesystem>

namespace Player::Host {

Transcript::Transcript(const std::string& dataFolder) {
  if (dataFolder.empty()) return;
  std::filesystem::create_directories(dataFolder);
  file_.open(std::filesystem::path(dataFolder) / "transcript.txt", std::ios::out | std::ios::trunc);
}

void Transcript::Line(const std::string& text) {
  std::lock_guard lock(mutex_);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (file_) {
    file_ << text << '\n';
    file_.flush();
  }
}

}  // namespace Player::Host
