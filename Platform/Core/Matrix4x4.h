// A 4x4 float matrix for affine transforms (bind poses, bone matrices), stored column by column; points are
// columns multiplied on the right: M * p.
#pragma once

#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Transform.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

  static constexpr Matrix4x4 identity() { return {}; }
  static constexpr Matrix4x4 zero() {
    Matrix4x4 z;
    for (float& v : z.m) v = 0;
    return z;
  }
  constexpr float Get(int row, int col) const { return m[col * 4 + row]; }
  constexpr void Set(int row, int col, float v) { m[col * 4 + row] = v; }

  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4x4 out;
    Vector3 cols[3] = {r * Vector3{s.x, 0, 0}, r * Vector3{0, s.y, 0}, r * Vector3{0, 0, s.z}};
    for (int c = 0; c < 3; ++c) out.SetColumn(c, cols[c]);
    out.SetColumn(3, t);
    return out;
  }
  // The exact local-to-world matrix of a transform (its hierarchy's scales included), from where it puts
  // the axes.
  static Matrix4x4 LocalToWorld(const Transform& t) {
    Matrix4x4 out;
    Vector3 o = t.TransformPoint({0, 0, 0});
    out.SetColumn(0, t.TransformPoint({1, 0, 0}) - o);
    out.SetColumn(1, t.TransformPoint({0, 1, 0}) - o);
    out.SetColumn(2, t.TransformPoint({0, 0, 1}) - o);
    out.SetColumn(3, o);
    return out;
  }
  constexpr void SetColumn(int c, Vector3 v) {
    m[c * 4] = v.x;
    m[c * 4 + 1] = v.y;
    m[c * 4 + 2] = v.z;
  }

  constexpr Matrix4x4 operator*(const Matrix4x4& b) const {
    Matrix4x4 out = zero();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += Get(r, k) * b.Get(k, c);
        out.Set(r, c, sum);
      }
    return out;
  }
  constexpr Matrix4x4 operator*(float s) const {
    Matrix4x4 out = *this;
    for (float& v : out.m) v *= s;
    return out;
  }
  constexpr Matrix4x4 operator+(const Matrix4x4& b) const {
    Matrix4x4 out = *this;
    for (int i = 0; i < 16; ++i) out.m[i] += b.m[i];
    return out;
  }
  // The affine part only (the bottom row taken as 0, 0, 0, 1).
  constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  constexpr Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z, m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
  // The inverse of the affine part; a singular matrix gives zero.
  constexpr Matrix4x4 inverse() const {
    float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    if (det == 0) return zero();
    float k = 1 / det;
    Matrix4x4 out;
    out.Set(0, 0, A * k), out.Set(0, 1, -(b * i - c * h) * k), out.Set(0, 2, (b * f - c * e) * k);
    out.Set(1, 0, B * k), out.Set(1, 1, (a * i - c * g) * k), out.Set(1, 2, -(a * f - c * d) * k);
    out.Set(2, 0, C * k), out.Set(2, 1, -(a * h - b * g) * k), out.Set(2, 2, (a * e - b * d) * k);
    Vector3 t = out.MultiplyVector({m[12], m[13], m[14]});
    out.SetColumn(3, {-t.x, -t.y, -t.z});
    return out;
  }
  constexpr bool operator==(const Matrix4x4&) const = default;
};

}  // namespace Engine
