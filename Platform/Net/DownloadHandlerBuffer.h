// The in-memory download handler of a web request: collects the body; readable once the request is done.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Engine::Net {

class DownloadHandlerBuffer {
 public:
  bool isDone() const;
  std::vector<std::uint8_t> data() const;
  std::string text() const;

  // Filled by the owning web request.
  void Complete(std::string body);

 private:
  mutable std::mutex mutex_;
  bool done_ = false;
  std::string body_;
};

}  // namespace Engine::Net
