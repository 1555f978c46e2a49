#pragma once
// Small vector conversions shared by every subsystem.
#include <array>

#include "engine/math/math.h"

class VectorExtensions {
 public:
  static engine::Vector3 XZVector(engine::Vector3 v) { return {v.x, 0, v.z}; }
  static engine::Vector2 XZVector2(engine::Vector3 v) { return {v.x, v.z}; }
  // Each component into [min, max]: below min gives min, else above max gives max.
  static engine::Vector3 ClampVector(engine::Vector3 vec, float min, float max) {
    return {Clamp(vec.x, min, max), Clamp(vec.y, min, max), Clamp(vec.z, min, max)};
  }
  // The standard library's three-component form, component for component.
  static std::array<float, 3> ToArray(engine::Vector3 v) { return {v.x, v.y, v.z}; }
  static engine::Vector3 FromArray(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

 private:
  static float Clamp(float v, float min, float max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
  }
};
