#include "core/util/text_utility.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/data/data_services.h"
#include "engine/math/math.h"
#include "engine/text/text.h"

bool Approximately(float a, float b) {
  const float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) < std::fmax(1e-6f * scale, FLT_TRUE_MIN * 8);
}

namespace {

// Fixed-decimal text of units / 10^decimals, built from the integer so no float formatting can add
// or drop a digit.
std::string FixedText(int64_t units, int decimals) {
  const bool negative = units < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  const uint64_t scale = decimals == 1 ? 10 : 100;
  std::string frac = engine::Format("{0}", magnitude % scale);
  while (static_cast<int>(frac.size()) < decimals) frac.insert(frac.begin(), '0');
  return engine::Format("{0}{1}.{2}", negative ? "-" : "", magnitude / scale, frac);
}

}  // namespace

std::string MyStringUtil::ShowOnlyDecimals(float number) {
  // Every step is single precision, as the texts were tuned against; nearbyint rounds halves to even.
  const float hundredths = std::nearbyint(number * 100.0f);
  const float a = hundredths / 100.0f;
  if (!std::isfinite(a)) return engine::Format("{0}", a);
  const float whole = std::floor(a);
  if (Approximately(a, whole)) return engine::Format("{0}", whole);
  const float tenths = std::nearbyint(a * 10.0f);
  const float g = tenths / 10.0f;
  // a has a fractional part here, so it is far below 2^23 and the integer conversions are exact.
  if (Approximately(g, a)) return FixedText(engine::ToInt64(tenths), 1);
  return FixedText(engine::ToInt64(hundredths), 2);
}

std::string EnumUtility::EnumToReadable(std::string_view s) {
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  std::string out;
  out.reserve(s.size() + 4);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i > 0 && upper(c) && (lower(s[i - 1]) || (i + 1 < s.size() && lower(s[i + 1])))) out += ' ';
    out += c;
  }
  return out;
}

std::string EnumUtility::EnumToReadable(EStat stat) {
  const std::string name = engine::Format("{0}", stat);
  return DataServices::Localize("Stats", name + "_NAME", EnumToReadable(name));
}
