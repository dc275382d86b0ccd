// A decoded 2D texture: RGBA8 pixels, rows top to bottom.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Assets/Asset.h"

namespace Engine::Assets {

class Texture2D : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Texture;
  Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
      : Asset(kKind, std::move(name)), width_(width), height_(height), rgba_(std::move(rgba)) {}

  // Decodes a PNG file's bytes; throws AssetFormatError naming `name` on anything that is not a whole,
  // valid PNG.
  static std::shared_ptr<Texture2D> FromPng(std::string name, std::string_view bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace Engine::Assets
