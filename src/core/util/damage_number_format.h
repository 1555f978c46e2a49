#pragma once
// The short number texts of damage numbers and of the kill records: plain grouped digits below
// 10000, else the number in thousands steps with a magnitude suffix (12345 -> "12.3K").
// The floating damage-number object of the HUD shows its numbers through this formatter, and the
// map records and end screens reuse it, so it sits in the base layer.
#include <array>
#include <string>
#include <string_view>

class DamageNumberFormat {
 public:
  // Index i is the suffix of 1000^i: "", "K", "M", ... "Ud" (index 12, the last).
  static const std::array<std::string_view, 13> suffixes;

  // Below 10000: the number rounded to a whole number with group separators ("9,999"). From 10000
  // on: divided by 1000 until below 1000 (or at the last suffix), then written without decimals
  // when within 0.001 of a whole number, else with `decimalFormat` (a .NET custom format such as
  // "0.0"), followed by the suffix.
  static std::string FormatDamageNumber(float number, std::string_view decimalFormat = "0.0");
};
