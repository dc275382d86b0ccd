#include "Player/Host/Transcript.h"

#include <cstdio>
#include <filesystem>

namespace Player::Host {

Transcript::Transcript(const std::string& dataFolder) {
  if (dataFolder.empty()) return;
  std::filesystem::create_directories(dataFolder);
  // A new file rather than a truncated one: ext4 writes a truncated-and-rewritten file back at close,
  // which every run of the player would wait for.
  auto path = std::filesystem::path(dataFolder) / "transcript.txt";
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  file_.open(path, std::ios::out | std::ios::trunc);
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
