// PNG and JPEG encoding of pixels (stb_image_write) and of textures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Assets {
class Texture2D;
}

namespace Engine::Render {

// `rgba` holds w x h pixels, rows top to bottom. std::runtime_error when the encoder fails.
std::string EncodePng(int w, int h, const std::vector<std::uint8_t>& rgba);
// Baseline JPEG at `quality` (clamped to 1..100), alpha dropped.
std::string EncodeJpg(int w, int h, const std::vector<std::uint8_t>& rgba, int quality = 75);

class ImageConversion {
 public:
  static std::string EncodeToPNG(const Assets::Texture2D& texture);
  static std::string EncodeToJPG(const Assets::Texture2D& texture, int quality = 75);
};

}  // namespace Engine::Render
