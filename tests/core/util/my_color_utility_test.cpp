/*
 * Pins the colour lookups and conversions of MyColorUtility: hex text to colour and back, enum
 * values to palette entries, rank and tier numbers to bands, and a red to green gradient. Expected
 * values are mostly written in terms of the utility's own palette, so a palette change passes
 * unless it touches one of the literal values. Input outside the known values matters as much as
 * the normal cases, since some lookups fall back to a default colour and others throw.
 */
#include "core/util/my_color_utility.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using engine::Color;

// Compares channel by channel with a small tolerance, as the expected values come from float
// arithmetic. In loops, what names the input that failed.
void ExpectColor(Color actual, Color expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-6f) << what;
}

TEST(MyColorUtility, HexParsing) {
  ExpectColor(MyColorUtility::GetHexToColor("#FF8000"), Color(1, 128 / 255.0f, 0, 1));
  // The last two digits are alpha, 0x40 = 64 of 255; with six digits, as above, alpha is 1.
  ExpectColor(MyColorUtility::GetHexToColor("#ff800040"), Color(1, 128 / 255.0f, 0, 64 / 255.0f));
  ExpectColor(MyColorUtility::StringToColor("#0ca7fa"), MyColorUtility::uncommonColor);
  // Malformed text gives transparent black and no exception: a missing hash, 5, 7 or 10 digits,
  // non-hex digits, or a colour name.
  for (const char* bad : {"", "#", "FF8000", "#FF800", "#FF80000", "#GG8000", "#FF8000FF00", "red"})
    ExpectColor(MyColorUtility::GetHexToColor(bad), Color(0, 0, 0, 0), bad);
}

TEST(MyColorUtility, ColorToHexIsUpperCaseRgbaWithoutHash) {
  EXPECT_EQ(MyColorUtility::ColorToHex(MyColorUtility::commonColor), "4DFF97FF");
  EXPECT_EQ(MyColorUtility::ColorToHex(Color(0, 0, 0, 0)), "00000000");
  // Channels are clamped before scaling, so 2 becomes FF and -1 becomes 00; 0.5 * 255 = 127.5
  // rounds up to 128, which is 80.
  EXPECT_EQ(MyColorUtility::ColorToHex(Color(2, -1, 0.5f, 1)), "FF0080FF");
  // Round trip through the parser.
  EXPECT_EQ(MyColorUtility::ColorToHex(MyColorUtility::GetHexToColor("#12abEF7f")), "12ABEF7F");
}

TEST(MyColorUtility, ItemRaritiesAreOfferColoursOneStepUp) {
  ExpectColor(MyColorUtility::GetItemRarityColor(EItemRarity::Common), MyColorUtility::RarityToColor(ERarity::Common));
  // The two enums do not match by name here: item Rare takes the offer colour Uncommon and item
  // Epic takes Rare, while Common and Legendary keep their own names.
  ExpectColor(MyColorUtility::GetItemRarityColor(EItemRarity::Rare), MyColorUtility::RarityToColor(ERarity::Uncommon));
  ExpectColor(MyColorUtility::GetItemRarityColor(EItemRarity::Epic), MyColorUtility::RarityToColor(ERarity::Rare));
  ExpectColor(MyColorUtility::GetItemRarityColor(EItemRarity::Legendary),
              MyColorUtility::RarityToColor(ERarity::Legendary));
  ExpectColor(MyColorUtility::GetItemRarityColor(EItemRarity::Corrupted), Color(1, 0, 0, 1));
  ExpectColor(MyColorUtility::GetItemRarityColor(EItemRarity::Quest), Color(1, 1, 1, 1));
  // An unknown item rarity turns grey, whereas an unknown offer rarity on the next line gets the
  // common colour.
  ExpectColor(MyColorUtility::GetItemRarityColor(static_cast<EItemRarity>(99)), Color(0.5f, 0.5f, 0.5f, 1));
  ExpectColor(MyColorUtility::RarityToColor(static_cast<ERarity>(-3)), MyColorUtility::commonColor);
  ExpectColor(MyColorUtility::RarityToColor(ERarity::New), MyColorUtility::newColor);
}

TEST(MyColorUtility, BackgroundsAndPickups) {
  const Color legendary = MyColorUtility::legendaryColor;
  // A background is the rarity colour at a fifth of its brightness with alpha left at 1. The item
  // overload below goes through the item mapping first, so Rare darkens uncommonColor.
  ExpectColor(MyColorUtility::GetRarityColorBackground(ERarity::Legendary),
              Color(legendary.r * 0.2f, legendary.g * 0.2f, legendary.b * 0.2f, 1));
  ExpectColor(MyColorUtility::GetRarityColorBackground(EItemRarity::Rare),
              Color(MyColorUtility::uncommonColor.r * 0.2f, MyColorUtility::uncommonColor.g * 0.2f,
                    MyColorUtility::uncommonColor.b * 0.2f, 1));
  ExpectColor(MyColorUtility::PickupToColor(EPickup::Xp), Color(1, 1, 1, 1));
  ExpectColor(MyColorUtility::PickupToColor(EPickup::Nuke), Color(0.2f, 0.2f, 0.2f, 1));
  const Color haste = MyColorUtility::hasteColor;
  // Haste is moved a fifth of the way to white: a channel at 0.5 would become 0.5 + 0.5 * 0.2 =
  // 0.6.
  ExpectColor(MyColorUtility::PickupToColor(EPickup::Haste),
              Color(haste.r + (1 - haste.r) * 0.2f, haste.g + (1 - haste.g) * 0.2f, haste.b + (1 - haste.b) * 0.2f, 1));
}

TEST(MyColorUtility, DamageEffects) {
  ExpectColor(MyColorUtility::GetDamageEffectColor(EDamageEffect::Megacrit), MyColorUtility::critMegaColor);
  ExpectColor(MyColorUtility::GetDamageEffectColor(EDamageEffect::Cursed), Color(0.5f, 0.5f, 0.5f, 1));
  for (EDamageEffect bad : {EDamageEffect::None, EDamageEffect::Lightning, static_cast<EDamageEffect>(42)}) {
    try {
      MyColorUtility::GetDamageEffectColor(bad);
      // Reached only if the call above did not throw; without it a missing exception would pass
      // unnoticed. The catch also pins the message, which EXPECT_THROW cannot.
      ADD_FAILURE() << "no error for " << static_cast<int>(bad);
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Unknown damage effect");
    }
  }
}

TEST(MyColorUtility, TiersRanksAndBands) {
  struct RankRow {
    int rank;
    Color expected;
  };
  // Rows sit on both sides of band edges that are multiples of 40: 39 is still the first band, 40
  // the second, 120 / 40 = 3 the fourth. From 200 up the last band holds, and negative ranks fall
  // in the first.
  const RankRow ranks[] = {
      {39, MyColorUtility::rankTier1Color},   {-100, MyColorUtility::rankTier1Color},
      {40, MyColorUtility::rankTier2Color},   {120, MyColorUtility::rankTier4Color},
      {199, MyColorUtility::rankTier5Color},  {200, MyColorUtility::rankTier6Color},
      {1000, MyColorUtility::rankTier6Color},
  };
  for (const auto& r : ranks) ExpectColor(MyColorUtility::GetRankColor(r.rank), r.expected, std::to_string(r.rank));
  ExpectColor(MyColorUtility::GetTierColor(0), MyColorUtility::tier1Color);
  ExpectColor(MyColorUtility::GetTierColor(1), MyColorUtility::tier2Color);
  ExpectColor(MyColorUtility::GetTierColor(2), MyColorUtility::tier3Color);
  // Index 3 comes round to the first colour again instead of staying at the third.
  ExpectColor(MyColorUtility::GetTierColor(3), MyColorUtility::tier1Color);
  ExpectColor(MyColorUtility::GetHealthBarColor(static_cast<EHpBarColor>(9)), Color(1, 0, 0, 1));
  ExpectColor(MyColorUtility::GetWarningColor(EHpBarColor::Blue), MyColorUtility::warningBlue);
  ExpectColor(MyColorUtility::DifficultyToColor(static_cast<EAchievementDifficulty>(7)), MyColorUtility::commonColor);
  EXPECT_EQ(MyColorUtility::GetStatTextColor(true), "#24ff36");
  EXPECT_EQ(MyColorUtility::GetStatTextColor(false), "#ff3224");
  ExpectColor(MyColorUtility::GetStatCategoryColor(EStatCategory::Movement), MyColorUtility::GetHexToColor("#32CD32"));
  // Null throws, unlike the unknown health bar and difficulty values above, which get a default
  // colour.
  EXPECT_THROW(MyColorUtility::GetStatCategoryColor(EStatCategory::Null), std::out_of_range);
}

TEST(MyColorUtility, RedToGreenGradient) {
  ExpectColor(MyColorUtility::GetRedToGreenGradient(0), Color(1, 0, 0, 1));
  // Both channels are full at the middle; a straight blend of the two ends would give 0.5 for
  // each. Inputs beyond 0 and 1 are clamped to the ends.
  ExpectColor(MyColorUtility::GetRedToGreenGradient(0.5f), Color(1, 1, 0, 1));
  ExpectColor(MyColorUtility::GetRedToGreenGradient(1), Color(0, 1, 0, 1));
  ExpectColor(MyColorUtility::GetRedToGreenGradient(5), Color(0, 1, 0, 1));
  ExpectColor(MyColorUtility::GetRedToGreenGradient(-5), Color(1, 0, 0, 1));
}

}  // namespace
