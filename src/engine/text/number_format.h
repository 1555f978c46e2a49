#pragma once
// Private to text/: the digit buffer and the number formatter behind Format and AppendNumber.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::text_detail {

// A number as decimal digits: value = 0.d1d2d3... x 10^scale. No leading zeros; trailing zeros
// are dropped by rounding. Zero has no digits.
struct Digits {
  static constexpr int kMax = 800;  // more than the 767 significant digits a double can have
  char dig[kMax + 2];
  int count = 0;
  int scale = 0;
  bool negative = false;
};

enum class Source : uint8_t { Integer, Float, Double };

void FormatInteger(std::string& out, int64_t value, bool isSigned, int byteSize, std::string_view format);
void FormatFloating(std::string& out, double value, bool isFloat, std::string_view format);

}  // namespace engine::text_detail
