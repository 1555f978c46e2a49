/*
 * Parses hex colour texts and holds the named constants that the lookups hand out. One parser,
 * color_detail::ParseHex, serves two paths. Hex runs it during compilation for the palette
 * literals and stops the build on a bad one, while GetHexToColor runs it on texts at run time and
 * answers bad ones with transparent black. The class has only static members, so callers need no
 * instance and no set-up call before reading a colour.
 */
#pragma once
// The game's one palette: rarities, items, pickups, damage effects, stat texts, health bars,
// warnings, tiers, ranks and achievement difficulties, so a thing has the same colour in every
// window.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/enums/damage.h"
#include "core/enums/display.h"
#include "core/enums/item.h"
#include "core/enums/pickup.h"
#include "core/enums/rarity.h"
#include "core/enums/stat.h"
#include "engine/math/math.h"

namespace color_detail {

// Gives 0 to 15, or -1 for a character that is no hex digit. Plain comparisons keep it usable at
// compile time and independent of the locale.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
constexpr std::optional<engine::Color> ParseHex(std::string_view text) {
  // The empty test must come first, since text[0] may not be read on an empty view. Lengths 7 and
  // 9 are '#' plus three or four digit pairs.
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  // Alpha starts at 1, so the six-digit form, which never writes channels[3], comes out opaque.
  float channels[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
    // Channel i has its digits at 1 + 2i and 2 + 2i, behind the '#': green (i = 1) is read from
    // positions 3 and 4.
    const int hi = HexDigit(text[1 + 2 * i]);
    const int lo = HexDigit(text[2 + 2 * i]);
    // One bad digit rejects the whole text, so a half-filled colour is never returned.
    if (hi < 0 || lo < 0) return std::nullopt;
    // The "81" in "#FF8100" is 8 * 16 + 1 = 129, and 129 / 255 is about 0.506.
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return engine::Color(channels[0], channels[1], channels[2], channels[3]);
}

// Palette literals are checked at compile time, so a typo cannot turn a colour transparent.
consteval engine::Color Hex(std::string_view text) {
  const auto c = ParseHex(text);
  // A throw cannot be part of a constant expression, so reaching it fails the build; nothing is
  // thrown at run time. The eight-digit form with alpha passes as well.
  if (!c) throw "palette colour is not #RRGGBB";
  return *c;
}

}  // namespace color_detail

// Holds the palette and its lookups without per-object state. Some entries are colours and others
// are "#RRGGBB" texts for callers that need a string; the text entries are not checked by Hex.
class MyColorUtility {
 public:
  static constexpr std::string_view white = "#ffffff";
  // GetStatTextColor repeats this text and the next one as literals, so an edit here has to be
  // made there too.
  static inline const std::string positiveColorString = "#24ff36";
  static inline const std::string negativeColorString = "#ff3224";
  static inline const engine::Color aegisColor = color_detail::Hex("#ffcd29");
  static inline const engine::Color weakAegisColor = color_detail::Hex("#ffe694");
  static inline const engine::Color bleedColor = color_detail::Hex("#a6001e");
  // Also the fallback of GetTierColor for tiers outside its range.
  static inline const engine::Color tier1Color = color_detail::Hex("#3EBE71");
  static inline const engine::Color tier2Color = color_detail::Hex("#177FFF");
  static inline const engine::Color tier3Color = color_detail::Hex("#FF8100");
  // From here to stonksColor are the pickups' base colours. PickupToColor lightens them by a
  // fifth, so a pickup's colour differs from its constant: the red of hasteColor goes from 0 to
  // 0.2.
  static inline const engine::Color hasteColor = color_detail::Hex("#00B4FF");
  static inline const engine::Color magnetColor = color_detail::Hex("#FF7F19");
  static inline const engine::Color shieldColor = color_detail::Hex("#00FF41");
  static inline const engine::Color timeFreezeColor = color_detail::Hex("#00FF97");
  static inline const engine::Color healthColor = color_detail::Hex("#FF1800");
  static inline const engine::Color rageColor = color_detail::Hex("#FF42F0");
  static inline const engine::Color stonksColor = color_detail::Hex("#FFF814");
  static inline const engine::Color newColor = color_detail::Hex("#FFFFFF");
  // Also the fallback of RarityToColor and DifficultyToColor, so a change here reaches unlisted
  // rarities and difficulties.
  static inline const engine::Color commonColor = color_detail::Hex("#4dff97");
  static inline const engine::Color uncommonColor = color_detail::Hex("#0ca7fa");
  static inline const engine::Color rareColor = color_detail::Hex("#FF00F4");
  static inline const engine::Color epicColor = color_detail::Hex("#ff2929");
  // Shared by the legendary value of both rarity enums.
  static inline const engine::Color legendaryColor = color_detail::Hex("#FFE300");
  static inline const engine::Color interactOutlineColor = color_detail::Hex("#ffd745");
  static inline const engine::Color interactDisabledOutlineColor = color_detail::Hex("#bd2222");
  static inline const std::string requirementCompletedColor = "#0ceb2d";
  static inline const std::string requirementMissingColor = "#ff6a38";
  static inline const engine::Color evadeColor = engine::Color(0, 1, 1, 1);
  static inline const engine::Color evadePhantomColor = color_detail::Hex("#f06bff");
  static inline const engine::Color critMegaColor = color_detail::Hex("#ff6d12");
  static inline const engine::Color zorvColor = color_detail::Hex("#ff0055");
  static inline const engine::Color poisonColor = color_detail::Hex("#d063ff");
  static inline const engine::Color fireColor = color_detail::Hex("#fc9d3d");
  static inline const engine::Color executeColor = color_detail::Hex("#b50000");
  static inline const engine::Color echoColor = color_detail::Hex("#42ff91");
  static inline const engine::Color bloodmarkColor = color_detail::Hex("#ff0000");
  // Also what GetWarningColor gives for a bar colour that is not white, yellow, blue or magenta.
  static inline const engine::Color warningRed = color_detail::Hex("#FF0C00");
  static inline const engine::Color warningBlue = color_detail::Hex("#4275f5");
  static inline const engine::Color warningMagenta = color_detail::Hex("#d91cff");
  static inline const engine::Color warningWhite = color_detail::Hex("#ffffff");
  static inline const engine::Color warningYellow = color_detail::Hex("#fff82b");
  static inline const engine::Color easyColor = color_detail::Hex("#CCFFD0");
  static inline const engine::Color mediumColor = color_detail::Hex("#009DFF");
  static inline const engine::Color hardColor = color_detail::Hex("#FF1027");
  static inline const engine::Color cookedColor = color_detail::Hex("#FFE000");
  // Each rank colour covers 40 ranks: this one those below 40, the next 40 to 79, and
  // rankTier6Color those from 200 up.
  static inline const engine::Color rankTier1Color = color_detail::Hex("#E7E7E7");
  static inline const engine::Color rankTier2Color = color_detail::Hex("#31FF6C");
  static inline const engine::Color rankTier3Color = color_detail::Hex("#2AC8FF");
  static inline const engine::Color rankTier4Color = color_detail::Hex("#FF25B5");
  static inline const engine::Color rankTier5Color = color_detail::Hex("#FF3928");
  static inline const engine::Color rankTier6Color = color_detail::Hex("#FFED28");
  // No entry for Null.
  static const std::map<EStatCategory, engine::Color>& statCategoryColors();

  static void Init() {}

  static engine::Color RarityToColor(ERarity rarity);
  // Item rarities use the offer colours one step up (blue, magenta, yellow) and never epicColor.
  static engine::Color GetItemRarityColor(EItemRarity rarity);
  // The enum type picks the overload. Both darken what the matching rarity lookup gives, so
  // background and foreground stay related.
  static engine::Color GetRarityColorBackground(ERarity rarity);
  static engine::Color GetRarityColorBackground(EItemRarity rarity);
  static engine::Color PickupToColor(EPickup pickup);
  // Throws std::out_of_range("Unknown damage effect") for None, Lightning and undeclared values.
  static engine::Color GetDamageEffectColor(EDamageEffect effect);
  static std::string GetStatTextColor(bool isPositive);
  // t is clamped to [0, 1], so a ratio slightly out of range is fine.
  static engine::Color GetRedToGreenGradient(float t);
  static engine::Color GetHealthBarColor(EHpBarColor color);
  static engine::Color GetWarningColor(EHpBarColor color);
  // Takes a zero-based tier: 0, 1 and 2 give tier1Color, tier2Color and tier3Color.
  static engine::Color GetTierColor(int tier);
  static engine::Color GetRankColor(int rank);
  static engine::Color DifficultyToColor(EAchievementDifficulty difficulty);
  // Throws std::out_of_range for Null, which has no colour.
  static engine::Color GetStatCategoryColor(EStatCategory category);

  // "#RRGGBB" or "#RRGGBBAA" in any case; anything else gives (0, 0, 0, 0).
  static engine::Color GetHexToColor(std::string_view hex);
  // This and RankColor parse exactly as GetHexToColor does, so a bad text gives transparent black
  // and no exception.
  static engine::Color StringToColor(std::string_view s) { return GetHexToColor(s); }
  static engine::Color RankColor(std::string_view hex) { return GetHexToColor(hex); }
  // "RRGGBBAA", upper case, no '#'; channels are clamped and rounded to the nearest of 256 steps.
  static std::string ColorToHex(engine::Color color);
};
