// Render textures, the active target and the pool of temporaries.
#include "Platform/Graphics/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace Engine {

namespace {
// The static is built on the first call, so it can be used during another file's static
// initialisation. It shares ownership: the active target stays alive until SetActive replaces it,
// even when nobody else holds it.
std::shared_ptr<RenderTexture>& Active() {
  static std::shared_ptr<RenderTexture> active;
  return active;
}
std::vector<std::shared_ptr<RenderTexture>>& Pool() {
  static std::vector<std::shared_ptr<RenderTexture>> pool;  // released temporaries, oldest first
  return pool;
}
// Clamping comes before the cast because a brighter value would wrap: 1.2 would round to 306 and
// be stored as 50. Halves round away from zero, so 0.5 becomes 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture(Assets::AssetKind::Texture, "RenderTexture", width, height, {}), depth_(depth), format_(format) {
  // The sides are checked before the pixels are allocated; the largest accepted size already takes
  // 16384 * 16384 * 4 bytes, 1 GiB.
  if (width < 1 || height < 1 || width > 16384 || height > 16384)
    throw std::invalid_argument("RenderTexture: unsupported size " + std::to_string(width) + "x" + std::to_string(height));
  rgba_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

bool RenderTexture::Create() {
  created_ = true;
  return true;
}

void RenderTexture::Release() {
  created_ = false;
  std::fill(rgba_.begin(), rgba_.end(), 0);
  MarkChanged();
}

void RenderTexture::Clear(Color c) {
  std::uint8_t px[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  for (std::size_t i = 0; i < rgba_.size(); i += 4) std::copy(px, px + 4, &rgba_[i]);
  created_ = true;
  MarkChanged();
}

const std::shared_ptr<RenderTexture>& RenderTexture::active() { return Active(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) { Active() = std::move(target); }

// Reuses the oldest pooled texture of the same size and format. Depth is no part of the match,
// since it is a mere number overwritten on reuse. A reused texture keeps the pixels of its last
// use; a new one starts at zero.
std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
  auto& pool = Pool();
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    RenderTexture& t = **it;
    if (t.width() == width && t.height() == height && t.format_ == format) {
      // This copy keeps the texture alive once its pool entry is erased.
      auto found = *it;
      pool.erase(it);
      found->depth_ = depth;
      found->temporaryInUse_ = true;
      return found;
    }
  }
  auto made = std::make_shared<RenderTexture>(width, height, depth, format);
  made->SetName("TempBuffer " + std::to_string(width) + "x" + std::to_string(height));
  made->temporaryInUse_ = true;
  return made;
}

// The in-use flag makes a second release, or the release of a texture that GetTemporary did not
// hand out, do nothing, so a texture cannot sit in the pool twice.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& temporary) {
  if (!temporary || !temporary->temporaryInUse_) return;
  temporary->temporaryInUse_ = false;
  auto& pool = Pool();
  pool.push_back(temporary);
  if (pool.size() > kPoolLimit) pool.erase(pool.begin());
}

std::size_t RenderTexture::PooledCount() { return Pool().size(); }
void RenderTexture::ClearPool() { Pool().clear(); }

}  // namespace Engine
