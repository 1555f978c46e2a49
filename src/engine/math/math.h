#pragma once
// Vectors, quaternions, matrices, bounds, colours, scalar helpers and the float->int conversions.
//
// Conventions: left-handed, +Y up, +Z forward, +X right, angles in degrees. Euler angles are
// (pitch x, yaw y, roll z) applied Z, then X, then Y. `a * b` on quaternions applies b first.
// Everything computes in float (the build has no FMA contraction), so results are the same on every
// machine that runs the game.
//
// Index: [Float->int] [Mathf] [Vector2] [Vector3] [Vector4] [Integer vectors] [Quaternion]
//        [Matrix4x4] [Ray and Plane] [Bounds] [Rect] [Colours] [Splines] [Display text]
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ---- [Float->int] ---------------------------------------------------------------------------
// ToInt is THE float->int conversion for game logic: truncation toward zero, and NaN, +-inf and
// values outside the int range all give INT_MIN. Game results depend on that (an infinite count
// becomes INT_MIN, which later clamps to 1), so never replace it with a bare cast.
// SatToInt saturates instead (NaN -> 0); use it only where INT_MIN would be an obvious fault, such
// as a health total turning negative, and say so at the call site.

inline int32_t ToInt(double v) {
  // The comparisons are false for NaN, so NaN lands on the INT_MIN branch too.
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  return INT32_MIN;
}
inline int32_t ToInt(float v) { return ToInt(static_cast<double>(v)); }

inline int64_t ToInt64(double v) {
  if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<int64_t>(v);
  return INT64_MIN;
}
inline int64_t ToInt64(float v) { return ToInt64(static_cast<double>(v)); }

// Unsigned conversions go through the 64-bit one and keep its low bits, which is what the runtime
// the game was tuned on does: -1.5 gives 0xFFFFFFFF, NaN gives 0.
inline uint32_t ToUInt(double v) { return static_cast<uint32_t>(static_cast<uint64_t>(ToInt64(v))); }
inline uint32_t ToUInt(float v) { return ToUInt(static_cast<double>(v)); }
inline uint64_t ToUInt64(double v) {
  if (v >= 9223372036854775808.0 && v < 18446744073709551616.0) return static_cast<uint64_t>(v);
  return static_cast<uint64_t>(ToInt64(v));
}
inline uint64_t ToUInt64(float v) { return ToUInt64(static_cast<double>(v)); }

inline int32_t SatToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}
inline int32_t SatToInt(float v) { return SatToInt(static_cast<double>(v)); }
inline int64_t SatToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  if (v >= 9223372036854775808.0) return INT64_MAX;
  return static_cast<int64_t>(v);
}
inline int64_t SatToInt64(float v) { return SatToInt64(static_cast<double>(v)); }

// ---- [Mathf] --------------------------------------------------------------------------------
struct Mathf {
  static constexpr float PI = 3.14159274f;
  static constexpr float Infinity = HUGE_VALF;
  static constexpr float NegativeInfinity = -HUGE_VALF;
  static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
  static constexpr float Rad2Deg = 57.29578f;
  // The smallest positive float (a denormal), used as "effectively zero" by several thresholds.
  static constexpr float Epsilon = 1.401298e-45f;

  static float Abs(float f) { return std::fabs(f); }
  static int Abs(int v) { return v < 0 ? -v : v; }
  static float Min(float a, float b) { return a < b ? a : b; }
  static float Max(float a, float b) { return a > b ? a : b; }
  static int Min(int a, int b) { return a < b ? a : b; }
  static int Max(int a, int b) { return a > b ? a : b; }
  static float Sqrt(float f) { return std::sqrt(f); }
  static float Pow(float f, float p) { return std::pow(f, p); }
  static float Exp(float f) { return std::exp(f); }
  static float Log(float f) { return std::log(f); }
  static float Log(float f, float base) { return std::log(f) / std::log(base); }
  static float Log10(float f) { return std::log10(f); }
  static float Sin(float f) { return std::sin(f); }
  static float Cos(float f) { return std::cos(f); }
  static float Tan(float f) { return std::tan(f); }
  static float Asin(float f) { return std::asin(f); }
  static float Acos(float f) { return std::acos(f); }
  static float Atan(float f) { return std::atan(f); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }

  // Sign of 0 is +1; NaN gives -1.
  static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

  // A NaN value passes through unchanged.
  static float Clamp(float value, float min, float max) {
    if (value < min) value = min;
    else if (value > max) value = max;
    return value;
  }
  static int Clamp(int value, int min, int max) {
    if (value < min) value = min;
    else if (value > max) value = max;
    return value;
  }
  static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  // Round and RoundToInt round half to even (2.5 -> 2, -2.5 -> -2). Number *formatting* rounds half
  // away from zero instead; the two differ on purpose.
  static float Round(float f) { return std::nearbyint(f); }
  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }
  static int RoundToInt(float f) { return ToInt(Round(f)); }
  static int FloorToInt(float f) { return ToInt(std::floor(f)); }
  static int CeilToInt(float f) { return ToInt(std::ceil(f)); }

  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  static float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
  }
  // 0 when a == b rather than a division by zero.
  static float InverseLerp(float a, float b, float value) {
    if (a != b) return Clamp01((value - a) / (b - a));
    return 0.0f;
  }
  static float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }

  static bool Approximately(float a, float b) {
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }

  static float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
  }

  // Critically damped spring towards target; velocity is carried between calls by the caller.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                          float deltaTime);
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
  }
  static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                               float maxSpeed, float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
  }

  // t wrapped into [0, length].
  static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
  static float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }
  // The shortest signed difference between two angles, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
  }

  static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  static int NextPowerOfTwo(int value);
  static int ClosestPowerOfTwo(int value);

  static float PerlinNoise(float x, float y);

  // Easing curves on t in [0, 1].
  static float OutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
  static float OutCubic(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u;
  }
  static float InOutCirc(float t) {
    if (t < 0.5f) return (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f;
    float u = 2.0f - 2.0f * t;
    return (std::sqrt(1.0f - u * u) + 1.0f) / 2.0f;
  }
  static float InQuad(float t) { return t * t; }
  static float InCubic(float t) { return t * t * t; }
  static float InOutQuad(float t) {
    if (t < 0.5f) return 2.0f * t * t;
    float u = -2.0f * t + 2.0f;
    return 1.0f - u * u / 2.0f;
  }
  static float InOutCubic(float t) {
    if (t < 0.5f) return 4.0f * t * t * t;
    float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u / 2.0f;
  }
  static float OutBack(float t) {
    const float c1 = 1.70158f, c3 = c1 + 1.0f;
    float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
  }
};

// ---- [Vector2] ------------------------------------------------------------------------------
struct Vector3;

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr explicit Vector2(const Vector3& v);

  static const Vector2 zero, one, up, down, left, right, positiveInfinity, negativeInfinity;

  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }

  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(x * x + y * y); }
  Vector2 normalized() const {
    Vector2 v = *this;
    v.Normalize();
    return v;
  }
  void Normalize() {
    float m = magnitude();
    if (m > 1e-5f) {
      x /= m;
      y /= m;
    } else {
      x = y = 0;
    }
  }
  void Set(float nx, float ny) {
    x = nx;
    y = ny;
  }

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  static Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal) {
    float f = -2.0f * Dot(inNormal, inDirection);
    return {f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y};
  }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  static float Angle(Vector2 from, Vector2 to);
  // Positive when `to` is counter-clockwise from `from`.
  static float SignedAngle(Vector2 from, Vector2 to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
  }
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
inline Vector2& operator+=(Vector2& a, Vector2 b) { return a = a + b; }
inline Vector2& operator-=(Vector2& a, Vector2 b) { return a = a - b; }
inline Vector2& operator*=(Vector2& a, float d) { return a = a * d; }
inline Vector2& operator/=(Vector2& a, float d) { return a = a / d; }
// Equal when closer than 1e-5: positions that drifted by float noise still compare equal.
inline bool operator==(Vector2 a, Vector2 b) {
  float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < 9.99999944e-11f;
}
inline bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

inline constexpr Vector2 Vector2::zero{0, 0};
inline constexpr Vector2 Vector2::one{1, 1};
inline constexpr Vector2 Vector2::up{0, 1};
inline constexpr Vector2 Vector2::down{0, -1};
inline constexpr Vector2 Vector2::left{-1, 0};
inline constexpr Vector2 Vector2::right{1, 0};
inline constexpr Vector2 Vector2::positiveInfinity{HUGE_VALF, HUGE_VALF};
inline constexpr Vector2 Vector2::negativeInfinity{-HUGE_VALF, -HUGE_VALF};

// ---- [Vector3] ------------------------------------------------------------------------------
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

  static const Vector3 zero, one, up, down, left, right, forward, back, positiveInfinity, negativeInfinity;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  Vector3 normalized() const { return Normalize(*this); }
  // A vector no longer than 1e-5 normalises to zero rather than to noise.
  void Normalize() { *this = Normalize(*this); }
  void Set(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
  }

  static Vector3 Normalize(Vector3 v) {
    float m = v.magnitude();
    if (m > 1e-5f) return {v.x / m, v.y / m, v.z / m};
    return {0, 0, 0};
  }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Magnitude(Vector3 v) { return v.magnitude(); }
  static float SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
  static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static float Angle(Vector3 from, Vector3 to);
  // Angle with the sign of axis . (from x to); a zero triple product counts as positive.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
  }
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  // Turns current towards target by at most maxRadiansDelta and changes its length by at most
  // maxMagnitudeDelta.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
  // Spherical interpolation of direction, linear of length.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float deltaTime) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
  }
};

constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
inline Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
inline Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
inline Vector3& operator*=(Vector3& a, float d) { return a = a * d; }
inline Vector3& operator/=(Vector3& a, float d) { return a = a / d; }
// Equal when |a-b|^2 < 1e-10, i.e. closer than 1e-5.
inline bool operator==(Vector3 a, Vector3 b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz < 9.99999944e-11f;
}
inline bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

inline constexpr Vector3 Vector3::zero{0, 0, 0};
inline constexpr Vector3 Vector3::one{1, 1, 1};
inline constexpr Vector3 Vector3::up{0, 1, 0};
inline constexpr Vector3 Vector3::down{0, -1, 0};
inline constexpr Vector3 Vector3::left{-1, 0, 0};
inline constexpr Vector3 Vector3::right{1, 0, 0};
inline constexpr Vector3 Vector3::forward{0, 0, 1};
inline constexpr Vector3 Vector3::back{0, 0, -1};
inline constexpr Vector3 Vector3::positiveInfinity{HUGE_VALF, HUGE_VALF, HUGE_VALF};
inline constexpr Vector3 Vector3::negativeInfinity{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};

// ---- [Vector4] ------------------------------------------------------------------------------
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}
  constexpr explicit operator Vector3() const { return {x, y, z}; }

  static const Vector4 zero, one;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const {
    float m = magnitude();
    if (m > 1e-5f) return {x / m, y / m, z / m, w / m};
    return {};
  }
  static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator*(float d, Vector4 a) { return a * d; }
constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
inline bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }
inline bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

inline constexpr Vector4 Vector4::zero{0, 0, 0, 0};
inline constexpr Vector4 Vector4::one{1, 1, 1, 1};

// ---- [Integer vectors] ----------------------------------------------------------------------
struct Vector2Int {
  int x = 0, y = 0;
  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
  constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
  static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
  static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
  static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
  friend constexpr bool operator==(Vector2Int, Vector2Int) = default;
  friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2Int operator*(Vector2Int a, int d) { return {a.x * d, a.y * d}; }
};

struct Vector3Int {
  int x = 0, y = 0, z = 0;
  constexpr Vector3Int() = default;
  constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
  constexpr operator Vector3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
  static Vector3Int FloorToInt(Vector3 v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
  }
  static Vector3Int RoundToInt(Vector3 v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }
  static Vector3Int CeilToInt(Vector3 v) {
    return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
  }
  friend constexpr bool operator==(Vector3Int, Vector3Int) = default;
  friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3Int operator*(Vector3Int a, int d) { return {a.x * d, a.y * d, a.z * d}; }
};

// ---- [Quaternion] ---------------------------------------------------------------------------
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static const Quaternion identity;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 euler) { *this = Euler(euler); }
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  // Angle in degrees and unit axis; the identity gives 0 about +X.
  void ToAngleAxis(float& angle, Vector3& axis) const;

  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Quaternion Normalize(Quaternion q);
  // Pitch x, yaw y, roll z in degrees, applied Z, then X, then Y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // A zero axis gives the identity.
  static Quaternion AngleAxis(float angle, Vector3 axis);
  // The rotation whose +Z looks along forward with +Y as close to upwards as possible. A zero
  // forward gives the identity; a forward parallel to upwards turns from +Z straight to forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up);
  static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
  static Quaternion Inverse(Quaternion q);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  // Degrees between the two orientations: 2 acos(min(|dot|, 1)). Orientations that compare equal
  // (dot > 0.999999) give exactly 0, so Angle(q, q) is not a few hundredths of a degree of noise.
  static float Angle(Quaternion a, Quaternion b) {
    float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
  }
};

inline constexpr Quaternion Quaternion::identity{0, 0, 0, 1};

// Composition: (a * b) * v == a * (b * v), so b is applied first.
inline Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Vector3 operator*(Quaternion q, Vector3 p) {
  float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
          (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
          (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
}
inline Quaternion& operator*=(Quaternion& a, Quaternion b) { return a = a * b; }
// Same orientation up to float noise (dot > 0.999999); q and -q compare unequal like the runtime's.
inline bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > 0.999999f; }
inline bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

// ---- [Matrix4x4] ----------------------------------------------------------------------------
// Column vectors (M * v), stored column-major so data() uploads to GL as is. mRC is row R, column C.
struct Matrix4x4 {
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

  static const Matrix4x4 zero, identity;

  const float* data() const { return &m00; }
  float* data() { return &m00; }
  float& operator()(int row, int col) { return data()[col * 4 + row]; }
  float operator()(int row, int col) const { return data()[col * 4 + row]; }

  Vector4 GetColumn(int c) const { return {(*this)(0, c), (*this)(1, c), (*this)(2, c), (*this)(3, c)}; }
  Vector4 GetRow(int r) const { return {(*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3)}; }
  void SetColumn(int c, Vector4 v) {
    (*this)(0, c) = v.x;
    (*this)(1, c) = v.y;
    (*this)(2, c) = v.z;
    (*this)(3, c) = v.w;
  }
  void SetRow(int r, Vector4 v) {
    (*this)(r, 0) = v.x;
    (*this)(r, 1) = v.y;
    (*this)(r, 2) = v.z;
    (*this)(r, 3) = v.w;
  }

  float determinant() const;
  // The zero matrix when singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  bool isIdentity() const;
  Vector3 GetPosition() const { return {m03, m13, m23}; }
  // The scale of the columns; a negative scale shows up as positive.
  Vector3 lossyScale() const;
  Quaternion rotation() const;

  // With perspective divide.
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine only (ignores the bottom row): the fast path for object transforms.
  Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
  }
  Vector3 MultiplyVector(Vector3 v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
  }

  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  // Translation * rotation * scale: scale applies first.
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  // GL-style clip matrix: view space looks down -Z, depth maps to [-1, 1]. fov is vertical, degrees.
  static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // Object-to-world transform placed at from, +Z looking at to.
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, Vector4 v);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// ---- [Ray and Plane] ------------------------------------------------------------------------
struct Ray {
  Vector3 origin;
  Vector3 direction;  // kept normalised

  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vector3 normal;      // unit
  float distance = 0;  // signed distance of the origin from the plane along normal

  Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  // Distance along the ray to the plane; false for a parallel ray or a hit behind the origin
  // (enter is then the signed distance, or 0 when parallel).
  bool Raycast(const Ray& ray, float& enter) const;
};

// ---- [Bounds] -------------------------------------------------------------------------------
// Axis-aligned box. Inclusive on every face: touching boxes intersect and a point on a face is
// contained.
struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size

  Bounds() = default;
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  void SetSize(Vector3 s) { extents = s * 0.5f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 mn, Vector3 mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }

  bool Contains(Vector3 p) const;
  bool Intersects(const Bounds& o) const;
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
  }
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  void Expand(Vector3 amount) { extents += amount * 0.5f; }
  // The point itself when inside.
  Vector3 ClosestPoint(Vector3 p) const;
  float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
  // Slab test; distance is 0 when the ray starts inside.
  bool IntersectRay(const Ray& ray, float& distance) const;
  bool IntersectRay(const Ray& ray) const {
    float d;
    return IntersectRay(ray, d);
  }
};

inline bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
inline bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

// ---- [Rect] ---------------------------------------------------------------------------------
// 2D rectangle from (x, y) with width and height. Unlike Bounds, the max edges are exclusive.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return {xmin, ymin, xmax - xmin, ymax - ymin}; }

  static const Rect zero;

  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }

  // Works for negative width or height too.
  bool Contains(Vector2 p) const;
  bool Overlaps(const Rect& o) const;
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

inline constexpr Rect Rect::zero{0, 0, 0, 0};

// ---- [Colours] ------------------------------------------------------------------------------
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

  float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  // sRGB <-> linear, alpha untouched.
  Color linear() const;
  Color gamma() const;

  static Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Color LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
constexpr Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color operator*(Color a, float f) { return {a.r * f, a.g * f, a.b * f, a.a * f}; }
constexpr Color operator*(float f, Color a) { return a * f; }
constexpr Color operator/(Color a, float f) { return {a.r / f, a.g / f, a.b / f, a.a / f}; }
inline bool operator==(Color a, Color b) {
  return Vector4(a.r, a.g, a.b, a.a) == Vector4(b.r, b.g, b.b, b.a);
}
inline bool operator!=(Color a, Color b) { return !(a == b); }

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::yellow{1, 0.921568632f, 0.0156862754f, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Channels are clamped to [0, 1] and rounded to the nearest of 256 steps.
  Color32(Color c);
  constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  static Color32 Lerp(Color32 a, Color32 b, float t);
  friend constexpr bool operator==(Color32, Color32) = default;
};

// h, s, v in [0, 1]. With hdr false the result is clamped to [0, 1]; with it a v above 1 carries through.
Color HSVToRGB(float h, float s, float v, bool hdr = true);
void RGBToHSV(Color rgb, float& h, float& s, float& v);
// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (any case), or a colour name such as "red", "orange" or
// "darkblue". Anything else is nullopt.
std::optional<Color> ParseHtmlColor(std::string_view text);
// "RRGGBB" / "RRGGBBAA", upper case, no '#'.
std::string ToHtmlStringRGB(Color c);
std::string ToHtmlStringRGBA(Color c);

// ---- [Splines] ------------------------------------------------------------------------------
// A chain of cubic Bezier curves through knots, evaluated by arc length: t = 0.5 is halfway along
// the spline's length however the knots are spaced, so something moving at a constant rate of t
// moves at a constant speed.
struct BezierKnot {
  Vector3 position;
  Vector3 tangentIn;   // offset of the incoming control point from position
  Vector3 tangentOut;  // offset of the outgoing control point from position
  Quaternion rotation = Quaternion::identity;  // its up (rotation * +Y) gives the spline's up here

  BezierKnot() = default;
  BezierKnot(Vector3 p, Vector3 in = {}, Vector3 out = {}, Quaternion r = Quaternion::identity)
      : position(p), tangentIn(in), tangentOut(out), rotation(r) {}
};

class Spline {
 public:
  Spline() = default;
  explicit Spline(std::vector<BezierKnot> knots, bool closed = false) { SetKnots(std::move(knots), closed); }
  // Smooth (Catmull-Rom) tangents through the points, each knot's up facing +Y as far as it can.
  static Spline ThroughPoints(const std::vector<Vector3>& points, bool closed = false);

  void SetKnots(std::vector<BezierKnot> knots, bool closed = false);
  const std::vector<BezierKnot>& knots() const { return knots_; }
  bool closed() const { return closed_; }
  int CurveCount() const;

  // t in [0, 1] (clamped) by arc length.
  Vector3 EvaluatePosition(float t) const;
  // The curve's derivative at t (not normalised; its length depends on the knots' tangents).
  Vector3 EvaluateTangent(float t) const;
  // Unit, perpendicular to the tangent, turning smoothly between the knots' ups.
  Vector3 EvaluateUpVector(float t) const;
  void Evaluate(float t, Vector3& position, Vector3& tangent, Vector3& up) const;
  float GetLength() const { return length_; }
  // The same spline with every knot moved through a transform (world space from local space).
  Spline Transformed(const Matrix4x4& localToWorld) const;

 private:
  static constexpr int kSamples = 32;  // arc-length samples per curve
  void Locate(float t, int& curve, float& u) const;
  void ControlPoints(int curve, Vector3& p0, Vector3& p1, Vector3& p2, Vector3& p3) const;

  std::vector<BezierKnot> knots_;
  bool closed_ = false;
  std::vector<float> cumulative_;  // per curve kSamples + 1 running lengths within the curve
  std::vector<float> curveStart_;  // distance at which each curve starts
  float length_ = 0;
};

// ---- [Display text] -------------------------------------------------------------------------
// What engine::Format prints for these types: "(1.00, 0.00, -2.50)", "RGBA(0.200, 0.400, 0.600, 1.000)".
std::string ToDisplayString(const Vector2& v);
std::string ToDisplayString(const Vector3& v);
std::string ToDisplayString(const Vector4& v);
std::string ToDisplayString(const Vector2Int& v);
std::string ToDisplayString(const Vector3Int& v);
std::string ToDisplayString(const Quaternion& q);
std::string ToDisplayString(const Matrix4x4& m);
std::string ToDisplayString(const Bounds& b);
std::string ToDisplayString(const Rect& r);
std::string ToDisplayString(const Color& c);
std::string ToDisplayString(const Color32& c);
std::string ToDisplayString(const Ray& r);
std::string ToDisplayString(const Plane& p);

}  // namespace engine
