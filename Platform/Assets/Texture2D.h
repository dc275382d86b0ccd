// A 2D texture: pixels kept as RGBA8, rows top to bottom, whatever its format says (an RGB24 texture
// keeps alpha at 255). Changes by SetPixel or ReadPixels show once Apply() bumps the version, which
// renderers compare to know when to upload again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Assets/Asset.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Rect.h"

namespace Engine {

enum class TextureFormat { RGB24 = 3, RGBA32 = 4 };

namespace Assets {

class Texture2D : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Texture;
  Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
      : Asset(kKind, std::move(name)), width_(width), height_(height), rgba_(std::move(rgba)) {}
  // A new texture of that size, transparent black (opaque black for RGB24); mip levels are not kept.
  // std::invalid_argument for a size below 1 or above 16384.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

  // Decodes a PNG file's bytes; throws AssetFormatError naming `name` on anything that is not a whole,
  // valid PNG.
  static std::shared_ptr<Texture2D> FromPng(std::string name, std::string_view bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint64_t version() const { return version_; }

  Color GetPixel(int x, int y) const;  // clamped to the edges; rows top to bottom
  void SetPixel(int x, int y, Color color);
  // Copies `source` of the current screen (pixels, rows top to bottom) to (destX, destY); the part
  // outside either rectangle is left out. Nothing is read without a screen source.
  void ReadPixels(const Rect& source, int destX, int destY);
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

  // Where ReadPixels reads from: fills `rgba` with the w x h pixels at (x, y) of the screen, rows top to
  // bottom; false when there is no screen. Installed by the renderer.
  using ScreenReader = std::function<bool(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba)>;
  static void SetScreenReader(ScreenReader reader);

 private:
  int width_, height_;
  TextureFormat format_ = TextureFormat::RGBA32;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t version_ = 1;
};

}  // namespace Assets
}  // namespace Engine
