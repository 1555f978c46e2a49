/*
 * Turns game enums, tiers, ranks and hex texts into the colours declared in the header. Most
 * lookups are switches whose default branch gives a fallback colour, so an unlisted value still
 * draws; damage effects and stat categories throw instead. Backgrounds and pickups are computed
 * from the base colours, so editing a base colour moves them too. The only state built at run time
 * is the stat category map, made once and then only read.
 */
#include "core/util/my_color_utility.h"

#include <cmath>
#include <stdexcept>

using engine::Color;

const std::map<EStatCategory, Color>& MyColorUtility::statCategoryColors() {
  // Built at the first call and shared by later ones, so the returned reference stays valid and no
  // other static initialiser can see the map half made.
  static const std::map<EStatCategory, Color> colors = {
      {EStatCategory::Offensive, color_detail::Hex("#FF4500")},
      {EStatCategory::Defensive, color_detail::Hex("#00CED1")},
      {EStatCategory::Movement, color_detail::Hex("#32CD32")},
      {EStatCategory::Utility, color_detail::Hex("#FFD700")},
      {EStatCategory::Coolness, color_detail::Hex("#E50069")},
      {EStatCategory::Difficulty, color_detail::Hex("#4008FF")},
  };
  return colors;
}

Color MyColorUtility::RarityToColor(ERarity rarity) {
  switch (rarity) {
    case ERarity::New: return newColor;
    case ERarity::Uncommon: return uncommonColor;
    case ERarity::Rare: return rareColor;
    case ERarity::Epic: return epicColor;
    case ERarity::Legendary: return legendaryColor;
    default: return commonColor;
  }
}

Color MyColorUtility::GetItemRarityColor(EItemRarity rarity) {
  switch (rarity) {
    case EItemRarity::Common: return commonColor;
    case EItemRarity::Rare: return uncommonColor;
    case EItemRarity::Epic: return rareColor;
    case EItemRarity::Legendary: return legendaryColor;
    case EItemRarity::Corrupted: return Color(1, 0, 0, 1);
    case EItemRarity::Quest: return Color(1, 1, 1, 1);
    default: return Color(0.5f, 0.5f, 0.5f, 1);
  }
}

namespace {

// 80 % of the way to opaque black.
Color Darkened(Color c) { return Color(c.r * 0.2f, c.g * 0.2f, c.b * 0.2f, c.a + (1 - c.a) * 0.8f); }

}  // namespace

// legendaryColor, about (1, 0.89, 0), becomes about (0.2, 0.18, 0). An opaque colour stays opaque,
// as 1 + (1 - 1) * 0.8 is 1.
Color MyColorUtility::GetRarityColorBackground(ERarity rarity) { return Darkened(RarityToColor(rarity)); }

Color MyColorUtility::GetRarityColorBackground(EItemRarity rarity) { return Darkened(GetItemRarityColor(rarity)); }

Color MyColorUtility::PickupToColor(EPickup pickup) {
  Color c;
  switch (pickup) {
    case EPickup::Health: c = healthColor; break;
    // Black leaves the lightening below as (0.2, 0.2, 0.2, 1), while the white default is
    // unchanged by it.
    case EPickup::Nuke: c = Color(0, 0, 0, 1); break;
    case EPickup::Time: c = timeFreezeColor; break;
    case EPickup::Shield: c = shieldColor; break;
    case EPickup::Rage: c = rageColor; break;
    case EPickup::Haste: c = hasteColor; break;
    case EPickup::Stonks: c = stonksColor; break;
    case EPickup::Magnet: c = magnetColor; break;
    default: c = Color(1, 1, 1, 1); break;
  }
  // Lightened so even the black nuke reads against a dark sky.
  return Color(c.r + (1 - c.r) * 0.2f, c.g + (1 - c.g) * 0.2f, c.b + (1 - c.b) * 0.2f, c.a + (1 - c.a) * 0.2f);
}

Color MyColorUtility::GetDamageEffectColor(EDamageEffect effect) {
  switch (effect) {
    case EDamageEffect::Zorv: return zorvColor;
    case EDamageEffect::Megacrit: return critMegaColor;
    case EDamageEffect::Poison: return poisonColor;
    case EDamageEffect::Fire: return fireColor;
    case EDamageEffect::Execute: return executeColor;
    case EDamageEffect::Cursed: return Color(0.5f, 0.5f, 0.5f, 1);
    case EDamageEffect::Echo: return echoColor;
    case EDamageEffect::Bloodmark: return bloodmarkColor;
    // There is no fallback colour here: a new effect needs its own case before it can be shown.
    default: throw std::out_of_range("Unknown damage effect");
  }
}

// The same two texts as positiveColorString and negativeColorString, written out again; change
// them together.
std::string MyColorUtility::GetStatTextColor(bool isPositive) { return isPositive ? "#24ff36" : "#ff3224"; }

// The hue runs over the first third of the colour circle: t = 0 is red, 0.5 gives hue 1/6 (yellow)
// and 1 gives hue 1/3 (green).
Color MyColorUtility::GetRedToGreenGradient(float t) {
  const float clamped = t < 0 ? 0 : (t > 1 ? 1 : t);
  // NaN fails both comparisons above; treat it as the red end.
  return engine::HSVToRGB(std::isnan(clamped) ? 0.0f : clamped / 3.0f, 1, 1, false);
}

Color MyColorUtility::GetHealthBarColor(EHpBarColor color) {
  switch (color) {
    case EHpBarColor::White: return Color(1, 1, 1, 1);
    case EHpBarColor::Yellow: return Color(1, 0.92156863f, 0.015686275f, 1);
    case EHpBarColor::Blue: return Color(0, 0, 1, 1);
    case EHpBarColor::Magenta: return Color(1, 0, 1, 1);
    default: return Color(1, 0, 0, 1);
  }
}

Color MyColorUtility::GetWarningColor(EHpBarColor color) {
  switch (color) {
    case EHpBarColor::White: return warningWhite;
    case EHpBarColor::Yellow: return warningYellow;
    case EHpBarColor::Blue: return warningBlue;
    case EHpBarColor::Magenta: return warningMagenta;
    default: return warningRed;
  }
}

// The tier counts from zero while the colour names count from one, so tier 1 gives tier2Color.
// Zero, negative tiers and tiers above 2 give tier1Color.
Color MyColorUtility::GetTierColor(int tier) {
  if (tier == 1) return tier2Color;
  if (tier == 2) return tier3Color;
  return tier1Color;
}

Color MyColorUtility::GetRankColor(int rank) {
  int q = rank / 40;  // truncates toward zero, so every negative rank lands in the first band
  // Ranks from 200 up share the last band: 240 / 40 is 6 and is cut to 5. Rank 85 gives 2, hence
  // rankTier3Color.
  if (q > 5) q = 5;
  switch (q) {
    case 1: return rankTier2Color;
    case 2: return rankTier3Color;
    case 3: return rankTier4Color;
    case 4: return rankTier5Color;
    case 5: return rankTier6Color;
    default: return rankTier1Color;
  }
}

Color MyColorUtility::DifficultyToColor(EAchievementDifficulty difficulty) {
  switch (difficulty) {
    case EAchievementDifficulty::Easy: return easyColor;
    case EAchievementDifficulty::Medium: return mediumColor;
    case EAchievementDifficulty::Hard: return hardColor;
    case EAchievementDifficulty::Cooked: return cookedColor;
    default: return commonColor;
  }
}

Color MyColorUtility::GetStatCategoryColor(EStatCategory category) {
  const auto& colors = statCategoryColors();
  const auto it = colors.find(category);
  if (it == colors.end()) throw std::out_of_range("Stat category has no colour");
  return it->second;
}

Color MyColorUtility::GetHexToColor(std::string_view hex) {
  // Malformed text and a valid "#00000000" give the same result, so a caller cannot tell them
  // apart from the colour alone.
  return color_detail::ParseHex(hex).value_or(Color(0, 0, 0, 0));
}

// The result has no '#', so it must be put in front before GetHexToColor can read the text back.
std::string MyColorUtility::ColorToHex(Color color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 4; ++i) {
    float c = color[i];
    c = c < 0 ? 0 : (c > 1 ? 1 : c);
    // NaN passes the clamp because both comparisons are false, and converting it to int would be
    // undefined.
    if (std::isnan(c)) c = 0;
    // 0.5 * 255 is 127.5, which rounds to the even 128 in the default rounding mode and is written
    // as "80".
    const int byte = static_cast<int>(std::nearbyint(c * 255.0f));  // in [0, 255] after the clamp
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}
