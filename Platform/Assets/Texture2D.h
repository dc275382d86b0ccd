// A 2D texture: pixels kept as RGBA8 (Texture.h), whatever its format says (an RGB24 texture keeps alpha
// at 255). Pixel coordinates count from the lower-left, as scripts and the screen count them. Changes by
// SetPixel or ReadPixels show once Apply() bumps the version, which renderers compare to know when to
// upload again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Assets/Texture.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Color32.h"
#include "Platform/Core/Rect.h"

namespace Engine {

enum class TextureFormat { RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };

namespace Assets {

class Texture2D : public Texture {
 public:
  static constexpr AssetKind kKind = AssetKind::Texture;
  // Pixels as Texture.h keeps them (rows top to bottom).
  Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
      : Texture(kKind, std::move(name), width, height, std::move(rgba)) {}
  // A new texture of that size, transparent black (opaque black for RGB24); mip levels are not kept.
  // std::invalid_argument for a size below 1 or above 16384.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

  // Decodes a PNG file's bytes; throws AssetFormatError naming `name` on anything that is not a whole,
  // valid PNG.
  static std::shared_ptr<Texture2D> FromPng(std::string name, std::string_view bytes);

  TextureFormat format() const { return format_; }

  Color GetPixel(int x, int y) const;  // from the lower-left, clamped to the edges
  void SetPixel(int x, int y, Color color);
  // All pixels from the lower-left, row by row.
  std::vector<Color> GetPixels() const;
  // Copies `source` of the active render target (the screen when none; pixels from the lower-left) to
  // (destX, destY) from the lower-left; the part outside either rectangle is left out. Nothing is read
  // without a source.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);
  // Writes the block of blockWidth x blockHeight pixels whose lower-left corner is (x, y) from `colors`
  // (from the lower-left, row by row; a longer array is read only as far as the block needs). Shows after
  // Apply, like SetPixel. Nothing is written, and false comes back, when the block does not lie wholly
  // inside the texture, is empty, or the array is too short.
  bool SetPixels32(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& colors);
  // Copies the width x height block of `source` at (srcX, srcY) to (dstX, dstY) of this texture, both
  // from the lower-left, converting to this texture's format (an RGB24 target keeps alpha at 255). The
  // copy shows at once, as a copy on the device would: the version moves on. Nothing is copied, and false
  // comes back, when either block does not lie wholly inside its texture or is empty, or when the source
  // is this texture and the blocks overlap.
  bool CopyRegion(const Texture2D& source, int srcX, int srcY, int width, int height, int dstX, int dstY);
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

  // Where ReadPixels reads from: fills `rgba` with the w x h pixels whose lower-left corner is (x, y) on
  // the active render target, rows top to bottom; false when there is none. Installed by the renderer.
  using ScreenReader = std::function<bool(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba)>;
  static void SetScreenReader(ScreenReader reader);

 private:
  TextureFormat format_ = TextureFormat::RGBA32;
};

}  // namespace Assets
}  // namespace Engine
