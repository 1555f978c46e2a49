#pragma once
// The two engine generators. Both are deterministic per seed on every machine (integer state, float
// results computed without FMA), which the seeded headless runs and their golden hashes rely on.
//
// - Random: the global generator (xorshift128), reseedable with InitState. Effects such as
//   particles use it; the simulation draws from generators passed to it by reference.
// - SystemRandom: a general generator with the .NET ranges ([0,1), [0,n), [a,b)); its Sample() is
//   virtual so a test can script the draws. Production seeds come from Time::TickCount(), headless
//   runs from --seed.
#include <cstdint>

#include "engine/math/math.h"

namespace engine {

// A xorshift128 stream; what Random wraps, usable on its own where a component wants a private
// stream with the same ranges.
class RandomStream {
 public:
  struct State {
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend bool operator==(const State&, const State&) = default;
  };

  explicit RandomStream(int32_t seed = 0) { InitState(seed); }

  void InitState(int32_t seed);
  State state() const { return st_; }
  // A state read from state(); an all-zero state (which would only ever give zeros) reseeds with 0.
  void SetState(State s);

  // 32 random bits.
  uint32_t NextUInt();
  // [0, 1], both ends included.
  float value();
  // Inclusive at both ends; a > b works too.
  float Range(float a, float b);
  // [a, b); a == b gives a; for a > b the result is in (b, a].
  int32_t Range(int32_t a, int32_t b);
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  Vector2 insideUnitCircle();
  // A uniformly distributed orientation.
  Quaternion rotationUniform();
  // Draws hue, saturation, value and alpha, in that order, each lerped within its range.
  Color ColorHSV(float hueMin = 0, float hueMax = 1, float saturationMin = 0, float saturationMax = 1,
                 float valueMin = 0, float valueMax = 1, float alphaMin = 1, float alphaMax = 1);

 private:
  State st_;
};

// The global generator.
struct Random {
  static void InitState(int32_t seed) { Stream().InitState(seed); }
  static RandomStream::State state() { return Stream().state(); }
  static void SetState(RandomStream::State s) { Stream().SetState(s); }

  static float value() { return Stream().value(); }
  static float Range(float a, float b) { return Stream().Range(a, b); }
  static int32_t Range(int32_t a, int32_t b) { return Stream().Range(a, b); }
  static Vector3 insideUnitSphere() { return Stream().insideUnitSphere(); }
  static Vector3 onUnitSphere() { return Stream().onUnitSphere(); }
  static Vector2 insideUnitCircle() { return Stream().insideUnitCircle(); }
  static Quaternion rotationUniform() { return Stream().rotationUniform(); }
  static Color ColorHSV(float hueMin = 0, float hueMax = 1, float saturationMin = 0, float saturationMax = 1,
                        float valueMin = 0, float valueMax = 1, float alphaMin = 1, float alphaMax = 1) {
    return Stream().ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax, alphaMin, alphaMax);
  }

  static RandomStream& Stream();
};

class SystemRandom {
 public:
  explicit SystemRandom(int32_t seed);
  virtual ~SystemRandom() = default;

  // [0, INT32_MAX).
  virtual int32_t Next();
  // [0, maxValue); 0 for maxValue 0. A negative maxValue is a programmer error: logged, gives 0.
  virtual int32_t Next(int32_t maxValue);
  // [minValue, maxValue); minValue when equal. minValue > maxValue is a programmer error: logged,
  // gives minValue. Ranges wider than INT32_MAX still cover every value.
  virtual int32_t Next(int32_t minValue, int32_t maxValue);
  // [0, 1).
  virtual double NextDouble() { return Sample(); }
  // Each byte from its own draw.
  virtual void NextBytes(uint8_t* buffer, int length);

  // [0, 1): the one draw that Next(n), Next(a, b) and NextDouble build on; override it to script
  // them. Next() and NextBytes draw bits directly.
  virtual double Sample();

  uint64_t state() const { return state_; }

 private:
  uint64_t NextBits();
  uint64_t state_;
};

}  // namespace engine
