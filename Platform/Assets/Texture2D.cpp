/*
 * Edits an RGBA8 buffer in memory through coordinates counted from the lower-left. The buffer
 * stores its top row first, so row y sits at stored row height - 1 - y, and the methods differ
 * mainly in where they make that flip. Writes land in the buffer at once, but only Apply and
 * CopyRegion raise the version that tells renderers about them. ReadPixels gets its data from one
 * callback shared by all textures, which SetScreenReader must have installed beforehand.
 */
#include "Platform/Assets/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Engine::Assets {

namespace {

// One reader for the whole program, created on first use and empty until SetScreenReader fills it;
// ReadPixels tests for that.
Texture2D::ScreenReader& Reader() {
  static Texture2D::ScreenReader reader;
  return reader;
}

// Clamps before scaling because 1.2 would give 306, which wraps to 50 in a byte. Rounds to
// nearest, so 0.5 becomes 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

// The base gets an empty buffer so that the size is checked before anything is allocated from it;
// a negative size would turn into a huge unsigned count.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool /*mipChain*/)
    : Texture(kKind, "Texture2D", width, height, {}), format_(format) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384)
    throw std::invalid_argument("Texture2D: unsupported size " + std::to_string(width) + "x" + std::to_string(height));
  rgba_.assign(static_cast<std::size_t>(width) * height * 4, 0);
  if (format == TextureFormat::RGB24)
    for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  // Clamps first, then flips: on a 4 x 4 texture, (-3, 0) becomes column 0 of stored row 3, byte
  // offset 48.
  y = height_ - 1 - std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
  // Unlike GetPixel, a position outside the texture is ignored, not moved to the edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &rgba_[(static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4];
  p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b);
  p[3] = format_ == TextureFormat::RGB24 ? 255 : Byte(c.a);
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  out.reserve(static_cast<std::size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.push_back(GetPixel(x, y));
  return out;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
  int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
  // Cuts the block at the right and top edges: width 10 with destX 7 leaves 3 columns of a 5-wide
  // source.
  int w = std::min(static_cast<int>(source.width), width_ - destX);
  int h = std::min(static_cast<int>(source.height), height_ - destY);
  if (w <= 0 || h <= 0 || destX < 0 || destY < 0 || !Reader()) return;
  std::vector<std::uint8_t> pixels;
  // The size is checked as well as the result, since the copy below reads w * h * 4 bytes.
  if (!Reader()(sx, sy, w, h, pixels) || pixels.size() < static_cast<std::size_t>(w) * h * 4) return;
  // The source's rows come top to bottom; its top row lands on row destY + h - 1 from the lower-left.
  int top = height_ - (destY + h);
  // With height 8, destY 2 and h 3, top is 3: stored rows 3 to 5 are filled, which are rows 4 down
  // to 2 from the lower-left.
  for (int row = 0; row < h; ++row) {
    std::uint8_t* dst = &rgba_[(static_cast<std::size_t>(top + row) * width_ + destX) * 4];
    const std::uint8_t* src = &pixels[static_cast<std::size_t>(row) * w * 4];
    std::copy(src, src + static_cast<std::size_t>(w) * 4, dst);
    if (format_ == TextureFormat::RGB24)
      for (int i = 0; i < w; ++i) dst[i * 4 + 3] = 255;
  }
}

namespace {

bool Inside(int x, int y, int w, int h, int width, int height) {
  // Compared in 64 bits: a script's huge block must not wrap into range.
  return w > 0 && h > 0 && x >= 0 && y >= 0 && static_cast<std::int64_t>(x) + w <= width &&
         static_cast<std::int64_t>(y) + h <= height;
}

}  // namespace

bool Texture2D::SetPixels32(int x, int y, int w, int h, const std::vector<Color32>& colors) {
  if (!Inside(x, y, w, h, width_, height_) || colors.size() < static_cast<std::size_t>(w) * h) return false;
  bool opaque = format_ == TextureFormat::RGB24;
  for (int row = 0; row < h; ++row) {
    // The colors start with the block's bottom row, so the target moves up one stored row on each
    // pass.
    std::uint8_t* dst = &rgba_[(static_cast<std::size_t>(height_ - 1 - (y + row)) * width_ + x) * 4];
    const Color32* src = &colors[static_cast<std::size_t>(row) * w];
    for (int i = 0; i < w; ++i, dst += 4) {
      dst[0] = src[i].r, dst[1] = src[i].g, dst[2] = src[i].b;
      dst[3] = opaque ? 255 : src[i].a;
    }
  }
  return true;
}

bool Texture2D::CopyRegion(const Texture2D& source, int srcX, int srcY, int w, int h, int dstX, int dstY) {
  if (!Inside(srcX, srcY, w, h, source.width_, source.height_) || !Inside(dstX, dstY, w, h, width_, height_))
    return false;
  // Blocks that only touch do not overlap: with w 4, srcX 0 and dstX 4, the test 4 < 4 fails and
  // the copy goes ahead.
  if (&source == this && srcX < dstX + w && dstX < srcX + w && srcY < dstY + h && dstY < srcY + h) return false;
  std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  // Rows are stored top down: the block's top row is row height - (y + h) of each texture.
  int srcTop = source.height_ - (srcY + h), dstTop = height_ - (dstY + h);
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* src = &source.rgba_[(static_cast<std::size_t>(srcTop + row) * source.width_ + srcX) * 4];
    std::uint8_t* dst = &rgba_[(static_cast<std::size_t>(dstTop + row) * width_ + dstX) * 4];
    std::copy(src, src + rowBytes, dst);
    if (format_ == TextureFormat::RGB24)
      for (int i = 0; i < w; ++i) dst[i * 4 + 3] = 255;
  }
  ++version_;
  return true;
}

// Both flags are ignored; the pixels are already in the buffer.
void Texture2D::Apply(bool, bool) { ++version_; }

void Texture2D::SetScreenReader(ScreenReader reader) { Reader() = std::move(reader); }

}  // namespace Engine::Assets
