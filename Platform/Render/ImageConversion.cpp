// PNG and JPEG encoding through stb_image_write.
#include "Platform/Render/ImageConversion.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Assets/Texture2D.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace Engine::Render {

namespace {
// Turns 8-bit RGBA pixels into the bytes of a PNG or JPEG file, held in a std::string. Each
// encoder checks the buffer against w x h pixels, then stb_image_write hands its output over piece
// by piece, and each piece is appended to the string passed as the context pointer. An empty
// string afterwards means failure and becomes an exception. The texture forms only unpack size and
// pixels.
void Append(void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size); }
}  // namespace

std::string EncodePng(int w, int h, const std::vector<std::uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4) throw std::runtime_error("PNG encoding: no pixels");
  std::string png;
  stbi_write_png_to_func(&Append, &png, w, h, 4, rgba.data(), w * 4);
  if (png.empty()) throw std::runtime_error("PNG encoding failed");
  return png;
}

std::string EncodeJpg(int w, int h, const std::vector<std::uint8_t>& rgba, int quality) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4) throw std::runtime_error("JPEG encoding: no pixels");
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  // Output steps by 3 and input by 4, so pixel 2 goes from bytes 8..10 to bytes 6..8 and its alpha
  // is skipped.
  for (std::size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) std::copy_n(&rgba[j], 3, &rgb[i]);
  std::string jpg;
  stbi_write_jpg_to_func(&Append, &jpg, w, h, 3, rgb.data(), std::clamp(quality, 1, 100));
  if (jpg.empty()) throw std::runtime_error("JPEG encoding failed");
  return jpg;
}

std::string ImageConversion::EncodeToPNG(const Assets::Texture2D& t) { return EncodePng(t.width(), t.height(), t.rgba()); }
std::string ImageConversion::EncodeToJPG(const Assets::Texture2D& t, int quality) {
  return EncodeJpg(t.width(), t.height(), t.rgba(), quality);
}

}  // namespace Engine::Render
