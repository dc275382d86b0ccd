// Base of every texture a renderer can sample: its size and RGBA8 pixels, and the version renderers
// compare to know when to upload again.
//
// Invariants: `rgba()` holds width x height pixels, rows stored top to bottom (the first row is the
// picture's top), whatever the format says; callers that count pixels count them from the lower-left.
// A change shows once the version moves on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Assets/Asset.h"

namespace Engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture : public Assets::Asset {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint64_t version() const { return version_; }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

  // Drawing layers write the pixels in place, then move the version on.
  std::vector<std::uint8_t>& mutableRgba() { return rgba_; }
  void MarkChanged() { ++version_; }

 protected:
  Texture(Assets::AssetKind kind, std::string name, int width, int height, std::vector<std::uint8_t> rgba)
      : Asset(kind, std::move(name)), width_(width), height_(height), rgba_(std::move(rgba)) {}

  int width_, height_;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t version_ = 1;
};

}  // namespace Engine
