// Number formatting on the damage-number path: one short text per hit, every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/text.h"

namespace {

// Times turning one number into one short string per iteration, for several types and format
// specifiers. The value changes on each pass so the work is not repeated on a constant, and
// DoNotOptimize keeps the otherwise unread string alive.
void BM_FormatIntDefault(benchmark::State& state) {
  int v = 12345;
  for (auto _ : state) {
    std::string s = engine::Format("{0}", v++);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatIntDefault);

void BM_FormatIntGrouped(benchmark::State& state) {
  // Seven digits, so grouping by thousands has two separators to place.
  int v = 1234567;
  for (auto _ : state) {
    std::string s = engine::Format("{0:N0}", v++);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatIntGrouped);

void BM_FormatFloatF0(benchmark::State& state) {
  float v = 123.45f;
  for (auto _ : state) {
    std::string s = engine::Format("{0:F0}", v);
    v += 0.37f;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatFloatF0);

void BM_FormatFloatShortest(benchmark::State& state) {
  float v = 0.1f;
  for (auto _ : state) {
    std::string s = engine::Format("{0}", v);
    v += 0.37f;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatFloatShortest);

void BM_FormatDoubleCustom(benchmark::State& state) {
  double v = 0.001;
  for (auto _ : state) {
    std::string s = engine::Format("{0:0.##}", v);
    v += 0.37;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatDoubleCustom);

// Reusing one buffer: the steady-state form with no allocation at all.
void BM_AppendNumberReused(benchmark::State& state) {
  std::string out;
  // Room for far more than one number, so appending has no reason to grow the buffer.
  out.reserve(64);
  float v = 17.5f;
  for (auto _ : state) {
    // Empties the text but keeps the capacity; without it each number would be appended to the
    // previous ones.
    out.clear();
    engine::AppendNumber(out, v, "F0");
    v += 1.25f;
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AppendNumberReused);

}  // namespace
