#include "core/util/damage_number_format.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DamageNumberFormat, SuffixesStepByThousands) {
  struct Row {
    float number;
    const char* text;
  };
  const Row rows[] = {
      {0.0f, "0"},
      {7.6f, "8"},
      {9999.4f, "9,999"},  // below 10000: grouped digits, no suffix
      {1234.0f, "1,234"},
      {10000.0f, "10K"},
      {12345.0f, "12.3K"},
      {1500000.0f, "1.5M"},
      {999999.0f, "1000K"},  // 999.999 is within 0.001 of 1000
      {2.5e9f, "2.5B"},
      {1e36f, "1Ud"},
      {4.2e37f, "42Ud"},  // past the last suffix the number just grows
  };
  for (const Row& r : rows) EXPECT_EQ(DamageNumberFormat::FormatDamageNumber(r.number, "0.0"), r.text) << r.number;
}

TEST(DamageNumberFormat, DecimalFormatOnlyChangesSuffixedNumbers) {
  EXPECT_EQ(DamageNumberFormat::FormatDamageNumber(9876.4f, "0.00"), "9,876");
  EXPECT_EQ(DamageNumberFormat::FormatDamageNumber(12345.0f, "0.00"), "12.35K");
  EXPECT_EQ(DamageNumberFormat::FormatDamageNumber(12000.0f, "0.00"), "12K");  // whole: no decimals
  EXPECT_EQ(DamageNumberFormat::FormatDamageNumber(12345.0f), "12.3K");       // damage default "0.0"
}
