// Rotation quaternion (x, y, z, w); euler angles in degrees, applied z, then x, then y.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

#include <cmath>

#include "Platform/Core/Vector3.h"

namespace Engine {

// Holds a rotation as four floats, the identity by default, and converts it to and from euler
// angles in degrees. Products combine rotations or turn a vector, and both, like the inverse,
// expect unit length; nothing here renormalizes. In a product a * b, b is applied first, which is
// why the euler conversion multiplies y, x and z in that order.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  static Quaternion Euler(Vector3 deg) {
    constexpr float k = 3.14159265358979f / 360.0f;  // half angle in radians
    float cx = std::cos(deg.x * k), sx = std::sin(deg.x * k);
    float cy = std::cos(deg.y * k), sy = std::sin(deg.y * k);
    float cz = std::cos(deg.z * k), sz = std::sin(deg.z * k);
    // q = qy * qx * qz
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
  }
  static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
  static Quaternion AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.normalized();
    float h = deg * 3.14159265358979f / 360.0f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }

  Vector3 eulerAngles() const {
    constexpr float r2d = 180.0f / 3.14159265358979f;
    float sinX = 2 * (w * x - y * z);
    float ex, ey, ez;
    // Near x = ±90 the y and z turns share an axis, so only their combination can be recovered.
    // All of it goes to y: Euler(90, 30, 10) reads back as (90, 20, 0). The branch also keeps asin
    // away from input slightly beyond ±1.
    if (std::fabs(sinX) >= 0.99999f) {
      ex = std::copysign(90.0f, sinX);
      ey = std::atan2(2 * (w * y - z * x), 1 - 2 * (y * y + z * z)) * r2d;
      ez = 0;
    } else {
      ex = std::asin(sinX) * r2d;
      ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * r2d;
      ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * r2d;
    }
    // Moves negative angles into the positive turn: -90 becomes 270.
    auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
    return {wrap(ex), wrap(ey), wrap(ez)};
  }

  constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions

  constexpr Quaternion operator*(Quaternion b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  constexpr Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // For 90 degrees about z and v = (1, 0, 0), t is (0, 1.414, 0); v + t * w is (1, 1, 0), and
    // the last cross product adds (-1, 0, 0), giving (0, 1, 0).
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  // Compares components exactly, so q and -q differ although they are the same rotation.
  constexpr bool operator==(const Quaternion&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Quaternion);

}  // namespace Engine
