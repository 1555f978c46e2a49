/*
 * Turns seeded integer state into random numbers, points, rotations and colours through two
 * independent generators. In RandomStream, NextUInt is the step that advances the four state
 * words; value() and the integer Range scale its bits, and the shapes and colours are built on
 * those two. Results therefore depend on the number and order of draws, so an added or reordered
 * draw shifts what follows. SystemRandom mixes a 64-bit counter instead, and its bounded draws go
 * through the overridable Sample().
 */
#include "engine/random/random.h"

#include "engine/log/log.h"

namespace engine {

// ---- RandomStream -------------------------------------------------------------------------------

void RandomStream::InitState(int32_t seed) {
  // Spread the seed over the four words with a linear-congruential step so nearby seeds give
  // unrelated streams after the first draw.
  uint32_t s = static_cast<uint32_t>(seed);
  st_.s0 = s;
  // Unsigned wraparound is intended. Seed 0 gives s0 = 0 and s1 = 1, so no seed can produce the
  // all-zero state that SetState has to reject.
  st_.s1 = st_.s0 * 1812433253u + 1u;
  st_.s2 = st_.s1 * 1812433253u + 1u;
  st_.s3 = st_.s2 * 1812433253u + 1u;
}

void RandomStream::SetState(State s) {
  if (s.s0 == 0 && s.s1 == 0 && s.s2 == 0 && s.s3 == 0) {
    InitState(0);
    return;
  }
  st_ = s;
}

uint32_t RandomStream::NextUInt() {
  // Takes the oldest word before the shift below overwrites it; the old s3 is still needed for the
  // last step.
  uint32_t t = st_.s0 ^ (st_.s0 << 11);
  st_.s0 = st_.s1;
  st_.s1 = st_.s2;
  st_.s2 = st_.s3;
  st_.s3 = st_.s3 ^ (st_.s3 >> 19) ^ (t ^ (t >> 8));
  return st_.s3;
}

float RandomStream::value() {
  // 23 bits over 2^23 - 1 steps, so both 0 and 1 can come out.
  return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float RandomStream::Range(float a, float b) { return Mathf::LerpUnclamped(a, b, value()); }

int32_t RandomStream::Range(int32_t a, int32_t b) {
  // Equal bounds return without a draw, so the stream does not advance.
  if (a == b) return a;
  // Multiply-shift maps 32 bits onto the span without the bias of a modulo.
  if (a < b) {
    // Widened to 64 bits because b - a can exceed int32_t. For [10, 13) the span is 3: bits
    // 0x80000000 give offset 1, so 11, and the highest bits give 12.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int32_t>(a + static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32));
  }
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(a) - b);
  return static_cast<int32_t>(a - static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32));
}

Vector3 RandomStream::onUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float phi = Range(0.0f, 2.0f * Mathf::PI);
  // A uniform z spreads points evenly over the sphere's area; the Max keeps rounding from putting
  // a negative under the root.
  float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 RandomStream::insideUnitSphere() {
  Vector3 dir = onUnitSphere();
  // Cube root keeps the density uniform over the volume.
  return dir * std::cbrt(value());
}

Vector2 RandomStream::insideUnitCircle() {
  // Area grows with the radius squared, hence the root: a draw of 0.25 lands at radius 0.5.
  float r = std::sqrt(value());
  float theta = Range(0.0f, 2.0f * Mathf::PI);
  return {r * std::cos(theta), r * std::sin(theta)};
}

Quaternion RandomStream::rotationUniform() {
  float u1 = value(), u2 = value() * 2.0f * Mathf::PI, u3 = value() * 2.0f * Mathf::PI;
  float a = std::sqrt(Mathf::Max(0.0f, 1.0f - u1)), b = std::sqrt(u1);
  return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

Color RandomStream::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                             float valueMax, float alphaMin, float alphaMax) {
  // Four separate statements fix the draw order, and a zero-width range still uses its draw.
  float h = Mathf::Lerp(hueMin, hueMax, value());
  float s = Mathf::Lerp(saturationMin, saturationMax, value());
  float v = Mathf::Lerp(valueMin, valueMax, value());
  Color c = HSVToRGB(h, s, v, true);
  c.a = Mathf::Lerp(alphaMin, alphaMax, value());
  return c;
}

RandomStream& Random::Stream() {
  static RandomStream stream(0);
  return stream;
}

// ---- SystemRandom -------------------------------------------------------------------------------
// splitmix64: tiny, fast, and every seed (even 0) gives a full-quality stream.

SystemRandom::SystemRandom(int32_t seed) : state_(static_cast<uint64_t>(static_cast<int64_t>(seed))) {}

uint64_t SystemRandom::NextBits() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double SystemRandom::Sample() {
  // 53 bits: every double in [0, 1) on a 2^-53 grid, never 1.
  return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0);
}

int32_t SystemRandom::Next() { return static_cast<int32_t>(NextBits() % 2147483647ull); }

int32_t SystemRandom::Next(int32_t maxValue) {
  if (maxValue < 0) {
    Log::Error("SystemRandom.Next: maxValue {0} is negative", maxValue);
    return 0;
  }
  // A replaced Sample() that strays outside [0, 1) is clamped rather than trusted.
  int32_t r = ToInt(Sample() * maxValue);
  // A maxValue of 0 still spends a draw and gives 0.
  return Mathf::Clamp(r, 0, maxValue > 0 ? maxValue - 1 : 0);
}

int32_t SystemRandom::Next(int32_t minValue, int32_t maxValue) {
  if (minValue > maxValue) {
    Log::Error("SystemRandom.Next: minValue {0} is above maxValue {1}", minValue, maxValue);
    return minValue;
  }
  int64_t span = static_cast<int64_t>(maxValue) - minValue;
  if (span == 0) return minValue;
  int64_t off = ToInt64(Sample() * static_cast<double>(span));
  if (off < 0) off = 0;
  // With [2, 6), a Sample() of 0.5 gives 4; a scripted 1.0 gives offset 4, pulled back to 3, so 5.
  if (off >= span) off = span - 1;
  return static_cast<int32_t>(minValue + off);
}

void SystemRandom::NextBytes(uint8_t* buffer, int length) {
  if (!buffer) return;
  for (int i = 0; i < length; ++i) buffer[i] = static_cast<uint8_t>(NextBits() >> 56);
}

}  // namespace engine
