/*
 * Fills a 55-slot table from a seed, then draws by subtracting from one slot the slot 21 places
 * ahead. The result is written back, so a draw feeds later ones. The drawing methods end in
 * InternalSample(), and the number of steps a call takes is part of the sequence: adding or
 * dropping one shifts what follows.
 */
#include "core/util/consistent_random.h"

#include <chrono>

#include "engine/math/math.h"

namespace {

// Two's-complement wrap-around without signed overflow.
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

int32_t TickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

}  // namespace

ConsistentRandom::ConsistentRandom() : ConsistentRandom(TickCount()) {}

ConsistentRandom::ConsistentRandom(int32_t seed) : engine::SystemRandom(seed) {
  // INT32_MIN has no positive counterpart, so negating it would overflow. A seed and its negative
  // give the same sequence.
  const int32_t s = seed == INT32_MIN ? MBIG : (seed < 0 ? -seed : seed);
  int32_t a = Sub(MSEED, s);
  SeedArray[55] = a;
  int32_t b = 1;
  for (int32_t i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so i = 1..54 visits slots 1..54 once each (21, 42, 8, ...); slot
    // 0 stays unused.
    const int32_t k = (21 * i) % 55;
    SeedArray[k] = b;
    b = Sub(a, b);
    if (b < 0) b = Add(b, MBIG);
    a = SeedArray[k];
  }
  for (int pass = 0; pass < 4; ++pass) {
    for (int32_t i = 1; i < 56; ++i) {
      // Works in place, so the order counts: i = 1 reads slot 32, but from i = 25 on the partner
      // (slot 1 onward) was already changed in this pass.
      SeedArray[i] = Sub(SeedArray[i], SeedArray[1 + (i + 30) % 55]);
      if (SeedArray[i] < 0) SeedArray[i] = Add(SeedArray[i], MBIG);
    }
  }
  inext = 0;
  inextp = 21;
}

int32_t ConsistentRandom::InternalSample() {
  if (++inext >= 56) inext = 1;
  if (++inextp >= 56) inextp = 1;
  int32_t r = Sub(SeedArray[inext], SeedArray[inextp]);
  // Keeps the result below MBIG, so Sample() stays under 1. A negative difference is then lifted:
  // -5 becomes 2147483642.
  if (r == MBIG) r = MBIG - 1;
  if (r < 0) r = Add(r, MBIG);
  SeedArray[inext] = r;
  return r;
}

double ConsistentRandom::Sample() { return InternalSample() * (1.0 / MBIG); }

int32_t ConsistentRandom::Next() { return InternalSample(); }

double ConsistentRandom::GetSampleForLargeRange() {
  int32_t r = InternalSample();
  // The sign sample is drawn unconditionally: a large range always costs two steps.
  if (InternalSample() % 2 == 0) r = -r;
  double d = r;
  d += 2147483646.0;
  return d / 4294967293.0;
}

int32_t ConsistentRandom::Next(int32_t minValue, int32_t maxValue) {
  if (minValue > maxValue) throw std::out_of_range("minValue");
  const int64_t range = static_cast<int64_t>(maxValue) - minValue;
  // ToInt keeps a subtype whose Sample() strays outside [0, 1) from overflowing.
  if (range <= INT32_MAX) return Add(engine::ToInt(Sample() * static_cast<double>(range)), minValue);
  // From -2000000000 to 2000000000, a sample of 0.75 gives offset 3000000000, which needs 64 bits
  // until the sum comes back to 1000000000.
  const int64_t offset = engine::ToInt64(GetSampleForLargeRange() * static_cast<double>(range));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(offset) + static_cast<uint64_t>(minValue)));
}

int32_t ConsistentRandom::Next(int32_t maxValue) {
  if (maxValue < 0) throw std::out_of_range("maxValue");
  return engine::ToInt(Sample() * maxValue);
}

void ConsistentRandom::NextBytes(std::span<uint8_t> buffer) {
  for (auto& byte : buffer) byte = static_cast<uint8_t>(InternalSample() & 0xFF);
}

void ConsistentRandom::NextBytes(uint8_t* buffer, int length) {
  // Checked before the length, so a null buffer throws even with length 0.
  if (buffer == nullptr) throw std::invalid_argument("buffer");
  if (length > 0) NextBytes(std::span<uint8_t>(buffer, static_cast<std::size_t>(length)));
}
