// A texture cameras and blits draw into: RGBA8 pixels in memory (Texture.h), a depth-buffer size kept
// as a number (nothing tests depth), the active target that pixel reads and immediate-mode drawing use,
// and a pool of temporaries keyed by size and format.
//
// Invariants: main thread only; a temporary handed out is not handed out again until it is released;
// released temporaries not taken again within a few frames' worth of requests are freed (at most
// kPoolLimit stay pooled).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Platform/Assets/Texture.h"
#include "Platform/Core/Color.h"

namespace Engine {

// The engine's values (scripts pass them as numbers); every format is kept as RGBA8 here.
enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Shadowmap = 3, RGB565 = 4, ARGB4444 = 5,
                                 ARGB1555 = 6, Default = 7, ARGB2101010 = 8, DefaultHDR = 9, ARGBFloat = 11,
                                 RGFloat = 12, RGHalf = 13, RFloat = 14, RHalf = 15, R8 = 16 };

class RenderTexture : public Texture {
 public:
  // std::invalid_argument for a side below 1 or above 16384.
  RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);

  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  bool IsCreated() const { return created_; }
  bool Create();
  // Frees the pixels' meaning (they read as transparent black) until drawn into again.
  void Release();
  void Clear(Color c);

  // The target of ReadPixels and immediate-mode drawing; null is the screen.
  static const std::shared_ptr<RenderTexture>& active();
  static void SetActive(std::shared_ptr<RenderTexture> target);

  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::Default);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& temporary);
  static std::size_t PooledCount();
  static void ClearPool();
  static constexpr std::size_t kPoolLimit = 8;

 private:
  int depth_;
  RenderTextureFormat format_;
  bool created_ = true;
  bool temporaryInUse_ = false;
};

}  // namespace Engine
