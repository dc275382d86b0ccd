/*
 * Guards one body string and its done flag with a single mutex, so a poller that sees isDone
 * return true then reads the full body from data or text, each returning a copy.
 */
#include "Platform/Net/DownloadHandlerBuffer.h"

namespace Engine::Net {

bool DownloadHandlerBuffer::isDone() const {
  std::lock_guard lock(mutex_);
  return done_;
}

std::vector<std::uint8_t> DownloadHandlerBuffer::data() const {
  std::lock_guard lock(mutex_);
  return std::vector<std::uint8_t>(body_.begin(), body_.end());
}

std::string DownloadHandlerBuffer::text() const {
  std::lock_guard lock(mutex_);
  return body_;
}

void DownloadHandlerBuffer::Complete(std::string body) {
  std::lock_guard lock(mutex_);
  body_ = std::move(body);
  done_ = true;
}

}  // namespace Engine::Net
