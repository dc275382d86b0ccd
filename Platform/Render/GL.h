// Immediate-mode drawing into the active render target (the screen when none): clear, a matrix stack
// of two kinds (identity: -1..1 over the target; LoadOrtho: 0..1 over the target, y up; LoadPixelMatrix:
// pixels from the lower-left), and quads or triangles between Begin and End drawn with the material
// passed to SetPass (its pipeline, colour and main texture).
#pragma once

#include <memory>

#include "Platform/Core/Color.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

class Material;

class GL {
 public:
  static constexpr int TRIANGLES = 4;
  static constexpr int QUADS = 7;

  static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1);
  static void PushMatrix();
  static void PopMatrix();
  static void LoadIdentity();
  static void LoadOrtho();
  static void LoadPixelMatrix();
  static void SetPass(const std::shared_ptr<Material>& material);
  static void Begin(int mode);
  static void Color(Engine::Color c);
  static void TexCoord2(float u, float v);
  static void TexCoord(Vector3 uv) { TexCoord2(uv.x, uv.y); }
  static void Vertex3(float x, float y, float z);
  static void Vertex(Vector3 v) { Vertex3(v.x, v.y, v.z); }
  static void End();
  static void Reset();
};

}  // namespace Engine
