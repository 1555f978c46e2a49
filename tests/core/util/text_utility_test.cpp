/*
 * Pins the text and enum helpers: floats cut to at most two decimals, capitalised names split into
 * words, stat names looked up through a replaceable localization hook, and flag comparisons.
 */
#include "core/util/text_utility.h"

#include "core/data/data_services.h"

#include <gtest/gtest.h>

namespace {

TEST(ShowOnlyDecimals, Table) {
  struct Row {
    float number;
    const char* text;
  };
  // Trailing zeros are dropped after rounding, so 1.5 stays 1.5 and 2.999 becomes 3.
  const Row rows[] = {
      {2.999f, "3"},   {3.0f, "3"},     {0.125f, "0.12"},  // 12.5 rounds to even
      {0.135f, "0.14"}, {1.5f, "1.5"},   {-0.5f, "-0.5"},
      {1.25f, "1.25"}, {-1.25f, "-1.25"}, {0.05f, "0.05"},
      {-0.05f, "-0.05"}, {10.1f, "10.1"}, {0.0f, "0"},
      {100.004f, "100"}, {7.06f, "7.06"}, {-3.0f, "-3"},
  };
  for (const auto& r : rows) EXPECT_EQ(MyStringUtil::ShowOnlyDecimals(r.number), r.text) << r.number;
}

TEST(EnumToReadable, Table) {
  struct Row {
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {"MaxHealth", "Max Health"},
      {"Xp", "Xp"},
      {"HPRegen", "HP Regen"},  // a capital run splits only before the word's capital
      {"XPBoost", "XP Boost"},
      {"ProjectileSpeedMultiplier", "Projectile Speed Multiplier"},
      {"Cl4nk", "Cl4nk"},
      {"GoldenSkeleton", "Golden Skeleton"},
      {"ABC", "ABC"},
      {"aB", "a B"},
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(EnumUtility::EnumToReadable(r.name), r.text) << r.name;
}

TEST(EnumToReadable, StatNamesComeFromLocalization) {
  DataServices::Reset();
  EXPECT_EQ(EnumUtility::EnumToReadable(EStat::PickupRange), "Pickup Range");
  DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
    return std::string(table) + "/" + std::string(key);
  };
  EXPECT_EQ(EnumUtility::EnumToReadable(EStat::PickupRange), "Stats/PickupRange_NAME");
  DataServices::Reset();
}

TEST(EnumFlags, AnyAndAll) {
  // An empty mask is the edge case: no required flag is missing, so All holds, yet no flag is
  // shared, so Any fails.
  EXPECT_TRUE(EnumUtility::HasFlagsAll(EEnemyFlag::Elite, EEnemyFlag::None));
  EXPECT_FALSE(EnumUtility::HasFlagsAny(EEnemyFlag::Elite, EEnemyFlag::None));
  EXPECT_TRUE(EnumUtility::HasFlagsAny(EEnemyFlag::StageBoss, EEnemyFlag::AnyBoss));
  // AnyBoss covers more bits than StageBoss alone, so one match satisfies Any but not All.
  EXPECT_FALSE(EnumUtility::HasFlagsAll(EEnemyFlag::StageBoss, EEnemyFlag::AnyBoss));
  EXPECT_FALSE(EnumUtility::HasFlagsAny(EEnemyFlag::Elite | EEnemyFlag::Challenge, EEnemyFlag::AnyBoss));
  EXPECT_TRUE(EnumUtility::HasFlagsAll(EEnemyFlag::Elite | EEnemyFlag::Challenge, EEnemyFlag::Challenge));
}

}  // namespace
