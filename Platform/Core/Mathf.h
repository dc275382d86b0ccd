// The engine's float math: constants and the functions scripts use for interpolation, clamping,
// rounding and angles. Rounding goes half to even (2.5 gives 2, 3.5 gives 4); Sign(0) is 1.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

// Stateless float helpers built on a few primitives: clamping limits the interpolation factor, and
// wrapping a value into a range carries the ping-pong and angle functions. Angles are in degrees,
// and their differences take the shorter way round. Results are computed from the arguments alone,
// except that rounding to nearest follows the thread's floating-point rounding mode.
struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.f;
  static constexpr float Rad2Deg = 180.f / PI;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  // The smallest positive subnormal float, far below ordinary rounding error, so it is no general
  // comparison tolerance.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0, 1); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Equal ends give 0 rather than a division by zero.
  static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
  static float Sign(float v) { return v >= 0 ? 1.f : -1.f; }
  static float Round(float v) { return std::nearbyint(v); }  // the default rounding mode: half to even
  static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
  static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
  static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
  static bool Approximately(float a, float b) {
    // The tolerance grows with the values: about 0.001 near 1000. The Epsilon term keeps it above
    // zero, so that 0 and 0 pass the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
  }
  static float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  // Floor makes negative input wrap upwards: -30 with length 360 gives -30 + 360 = 330. The clamp
  // catches rounding just outside the range.
  static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
  static float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // With length 3, t = 5 stays 5 within the doubled range and gives 3 - |5 - 3| = 1, on the way
    // back down.
    return length - std::fabs(t - length);
  }
  static float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
  }
  static float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    return d > 180.f ? d - 360.f : d;
  }
  static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d, not target, to go the short way: 350 towards 10 by 5 gives 355. The
    // result is not wrapped back to 0 to 360.
    return MoveTowards(current, current + d, maxDelta);
  }
  static bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
  static int NextPowerOfTwo(int v) {
    if (v <= 0) return 0;
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    // 5 gives 8, and a power of two gives itself. The loop stops at 2^30, since another shift
    // would not fit in an int; larger input also gives 2^30.
    return p;
  }
};

}  // namespace Engine
