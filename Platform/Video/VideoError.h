// The failure of opening or decoding a video source; what() is the decoder's reason.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Video {

class VideoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Engine::Video
