#include "core/util/damage_number_format.h"

#include <cmath>

#include "engine/text/text.h"

const std::array<std::string_view, 13> DamageNumberFormat::suffixes = {
    "", "K", "M", "B", "T", "Q", "Qi", "Sx", "Sp", "Oc", "No", "Dc", "Ud"};

std::string DamageNumberFormat::FormatDamageNumber(float number, std::string_view decimalFormat) {
  std::string out;
  if (number < 10000.0f) {
    engine::AppendNumber(out, number, "N0");
    return out;
  }
  std::size_t i = 0;
  const std::size_t last = suffixes.size() - 1;
  // Single precision on purpose: the same steps as the stored float records.
  while (number >= 1000.0f && i < last) {
    number /= 1000.0f;
    ++i;
  }
  // 999999 becomes 999.999, which reads as "1000K" rather than "1000.0K".
  const float whole = std::nearbyint(number);  // halves to even in the default rounding mode
  if (std::fabs(number - whole) < 0.001f) engine::AppendNumber(out, number, "0");
  else engine::AppendNumber(out, number, decimalFormat);
  out += suffixes[i];
  return out;
}
