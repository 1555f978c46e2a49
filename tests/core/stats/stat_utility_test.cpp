/*
 * Checks how stat changes become the texts shown to the player, and the small calculations around
 * them: rarity values, categories, scaling curves and combined components. Offer lines take the
 * value before the change from a held weapon, found through the findHeldWeapon hook, or from a
 * tome held by the stage player, then format the old and the new value into one rich-text line.
 * The tests compare whole strings, markup included. The hook, the localization tables and the
 * installed data services are global, so the fixture puts them back around the tests.
 */
#include "support/localization_tables.h"
#include "core/stats/stat_utility.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_components.h"
#include "core/stats/stat_modifier_helpers.h"
#include "core/stats/stat_modifiers_container.h"
#include "core/stats/stat_scaling.h"
#include "engine/text/rich_text.h"
#include "engine/ui/ui.h"
#include "support/stat_run.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"

namespace {

using testsupport::StatRun;

// Starts with no localization entries and no held-weapon lookup, so a test that needs either sets
// it up itself. TearDown also uninstalls the data services, because one test installs them and
// they would otherwise stay for the tests that follow.
class StatUtilityTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetStatStatics();
    testsupport::ClearLocalization();
    StatUtility::findHeldWeapon = nullptr;
  }
  void TearDown() override {
    testsupport::ResetStatStatics();
    testsupport::ClearLocalization();
    StatUtility::findHeldWeapon = nullptr;
    StatUtility::UninstallDataServices();
  }

  static std::string Name(EStat stat) { return Tooltip::GetTooltipString(stat, "#ffe88a"); }
  // Builds the expected offer line: the stat's tooltip name, the old value, the arrow sprite and
  // the new value in green. Both values are already formatted text, so a test spells out their
  // units and signs itself.
  static std::string Line(EStat stat, const std::string& before, const std::string& after) {
    return Name(stat) + ": " + before + " <sprite name=arrow> <color=green>" + after + "</color>";
  }
};

// One call of GetModificationString and its text. addOne turns a bonus into a factor for display
// (0.5 becomes 1.5x), and usePrefix asks for a plus sign, which shows on flat values of stats that
// are not percentages.
struct TextCase {
  EStatModifyType type;
  EStat stat;
  float value;
  bool addOne;
  bool usePrefix;
  const char* expected;
};

TEST_F(StatUtilityTest, ModificationTexts) {
  // The type and the stat choose the format together. Additions, and flat values of percent stats
  // such as Luck or Armor, are multiplied by 100 and take no plus sign: 0.015 gives 1.5%. Other
  // flat values get the sign, grouped thousands and at most two decimals without trailing zeros.
  // Multiplications end in x and get one added just when addOne is set.
  const std::vector<TextCase> cases = {
      {EStatModifyType::Flat, EStat::Luck, 0.1f, false, true, "10%"},  // a percent stat, no sign
      {EStatModifyType::Flat, EStat::MaxHealth, 25, false, true, "+25"},
      {EStatModifyType::Flat, EStat::MaxHealth, 25, false, false, "25"},
      {EStatModifyType::Flat, EStat::MaxHealth, -3, false, true, "-3"},
      {EStatModifyType::Flat, EStat::MaxHealth, 0, false, true, "+0"},
      {EStatModifyType::Flat, EStat::MaxHealth, 0.999f, false, true, "+1"},  // 1.00 after two decimals
      {EStatModifyType::Flat, EStat::HealthRegen, 1234.5f, false, true, "+1,234.5"},
      {EStatModifyType::Flat, EStat::Armor, 0.015f, false, true, "1.5%"},
      {EStatModifyType::Flat, EStat::CritDamage, -0.2f, false, true, "-20%"},
      {EStatModifyType::Addition, EStat::DamageMultiplier, 0.125f, false, true, "12.5%"},
      {EStatModifyType::Addition, EStat::DamageMultiplier, 0.1f, false, true, "10%"},
      {EStatModifyType::Addition, EStat::DamageMultiplier, 0.005f, false, true, "0.5%"},
      {EStatModifyType::Multiplication, EStat::AttackSpeed, 0.5f, true, true, "1.5x"},
      {EStatModifyType::Multiplication, EStat::AttackSpeed, 0.5f, false, true, "0.5x"},
      {EStatModifyType::Multiplication, EStat::AttackSpeed, 1.08f, false, false, "1.08x"},
      {EStatModifyType::Multiplication, EStat::AttackSpeed, 2, false, true, "2x"},
      {static_cast<EStatModifyType>(9), EStat::MaxHealth, 3, false, true,
       "3"},  // unknown type: the bare number
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(StatUtility::GetModificationString(c.type, c.stat, c.value, c.addOne, c.usePrefix), c.expected);
  }
  // The overload that takes a whole modifier gives the same signed text as the separate arguments
  // do.
  EXPECT_EQ(
      StatUtility::GetModificationString(StatModifier{EStat::MaxHealth, EStatModifyType::Flat, 25}, false),
      "+25");
}

TEST_F(StatUtilityTest, NumberTextsIgnoreTheProcessLocale) {
  // A comma-decimal locale must not reach the texts. scripts/deps generates de_DE.UTF-8, so the
  // locale is there wherever the suite runs, and the test proves it took effect before it counts.
  const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
  const char* took = nullptr;
  // Systems spell the same locale differently. setlocale returns null for a name it cannot set and
  // leaves the locale as it was, so the loop stops at the first one that works.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if ((took = std::setlocale(LC_ALL, name))) break;
  ASSERT_NE(took, nullptr) << "no comma-decimal locale: run scripts/deps (it generates de_DE.UTF-8)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale " << took << " did not take effect";
  // localeconv reports the separator, but this shows that formatted printing follows it too. If it
  // did not, the checks below could pass without testing anything.
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  ASSERT_STREQ(printed, "1,5") << "the C library does not print with the comma";
  // The three texts are made while the comma locale is active and compared after it has been put
  // back. They cover a percentage, a grouped number and a weapon value, so both formatting
  // functions are included.
  const std::string percent = StatUtility::GetModificationString(
      EStatModifyType::Addition, EStat::DamageMultiplier, 0.125f, false, true);
  const std::string grouped =
      StatUtility::GetModificationString(EStatModifyType::Flat, EStat::HealthRegen, 1234.5f, false, true);
  const std::string speed = StatUtility::GetWeaponModificationString(
      EStatModifyType::Flat, EStat::ProjectileSpeedMultiplier, 1.5f, false);
  // The old name was copied into a string because later setlocale calls may overwrite the storage
  // that the first one returned.
  std::setlocale(LC_ALL, oldLocale.c_str());
  EXPECT_EQ(percent, "12.5%");
  EXPECT_EQ(grouped, "+1,234.5");
  EXPECT_EQ(speed, "1.5");
}

// A base value, the rarity that scales it, the number of decimals kept and the rounded result.
struct RarityCase {
  float value;
  ERarity rarity;
  int decimals;
  float expected;
};

TEST_F(StatUtilityTest, RarityValues) {
  // The scaled rows fit factors of 2 for Legendary, 1.2 for Uncommon, 1.4 for Rare and 1.6 for
  // Epic: 0.015 x 1.4 = 0.021. Common and New leave the value unscaled, so they show the rounding
  // alone. 0.125 and 0.375 are exact in binary and therefore true ties, which go to 0.12 and 0.38.
  // A rarity outside the enum also leaves the value as it is.
  const std::vector<RarityCase> cases = {
      {0.1f, ERarity::Legendary, 2, 0.2f}, {0.15f, ERarity::Uncommon, 2, 0.18f},
      {0.015f, ERarity::Rare, 3, 0.021f},  {0.1f, ERarity::Epic, 2, 0.16f},
      {0.125f, ERarity::Common, 2, 0.12f},  // a tie goes to the even digit
      {0.375f, ERarity::New, 2, 0.38f},    {0.5f, static_cast<ERarity>(42), 1, 0.5f},
  };
  for (const RarityCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_FLOAT_EQ(StatUtility::GetRarityValue(c.value, c.rarity, c.decimals), c.expected);
  }
}

TEST_F(StatUtilityTest, WeaponValueTexts) {
  // Durations are shown in seconds, and a multiplication gets no one added here: 1.5 stays 1.5s.
  // 2.004 rounds to two decimals and loses its zeros, giving 2s.
  EXPECT_EQ(StatUtility::GetWeaponModificationString(EStatModifyType::Multiplication,
                                                     EStat::DurationMultiplier, 1.5f, false),
            "1.5s");
  EXPECT_EQ(StatUtility::GetWeaponModificationString(EStatModifyType::Multiplication,
                                                     EStat::DurationMultiplier, 2.004f, false),
            "2s");
  // Knockback keeps one decimal even for a whole number, unlike the other texts, which drop
  // trailing zeros.
  EXPECT_EQ(StatUtility::GetWeaponModificationString(EStatModifyType::Addition, EStat::KnockbackMultiplier, 2,
                                                     false),
            "2.0");
  // Other stats: multiplications shown plus one whatever the flag, never a sign.
  EXPECT_EQ(StatUtility::GetWeaponModificationString(EStatModifyType::Multiplication, EStat::AttackSpeed,
                                                     0.5f, false),
            "1.5x");
  // A flat value prints as the bare number, even for a stat whose additions are shown as
  // percentages elsewhere.
  EXPECT_EQ(
      StatUtility::GetWeaponModificationString(EStatModifyType::Flat, EStat::DamageMultiplier, 12, false),
      "12");
}

// Stands in for the player's weapon: every stat reads 0.2, and a previewed change is simply added
// to it. Both sides of an offer line can thus be worked out by hand.
class HeldWeapon : public IWeaponStatPreview {
 public:
  float GetValue(EStat) const override { return 0.2f; }
  float GetTestUpdateStat(EStat, const StatModifier& m) const override { return 0.2f + m.modification; }
};

TEST_F(StatUtilityTest, WeaponOfferLinesNeedTheHeldWeapon) {
  WeaponData bow;
  bow.eWeapon = EWeapon::Bow;
  const StatModifierList offer = {MakeStatModifier(EStat::AttackSpeed, EStatModifyType::Multiplication, 0.1f),
                                  MakeStatModifier(EStat::KnockbackMultiplier, EStatModifyType::Flat, 1)};
  // With no lookup installed there is no value to start from, so the call throws instead of
  // showing a made-up one.
  EXPECT_THROW(StatUtility::GetUpgradeDescriptionWeapon(offer, bow), std::logic_error);

  HeldWeapon held;
  // The hook hands out a plain pointer to the local weapon, which keeps its ownership here.
  // TearDown clears the hook afterwards.
  StatUtility::findHeldWeapon = [&](EWeapon w) -> const IWeaponStatPreview* {
    return w == EWeapon::Bow ? &held : nullptr;
  };
  // Attack speed goes from 0.2 to 0.2 + 0.1 and is shown plus one, as 1.2x and 1.3x. Knockback
  // goes from 0.2 to 0.2 + 1 and is shown as it is. A newline separates the lines, with none after
  // the last.
  EXPECT_EQ(StatUtility::GetUpgradeDescriptionWeapon(offer, bow),
            Line(EStat::AttackSpeed, "1.2x", "1.3x") + "\n" + Line(EStat::KnockbackMultiplier, "0.2", "1.2"));

  // The data assets' offer texts go through here once installed.
  StatUtility::InstallDataServices();
  ASSERT_TRUE(DataServices::describeWeaponUpgrade);
  EXPECT_EQ(DataServices::describeWeaponUpgrade(offer, bow),
            StatUtility::GetUpgradeDescriptionWeapon(offer, bow));
}

TEST_F(StatUtilityTest, TomeOfferLinesStartFromTheHeldTome) {
  TomeData agility;
  agility.eTome = ETome::Agility;
  // The same offer is used for all the Agility cases below, so the lines differ only by what the
  // player already holds.
  const StatModifier offer{EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 0.1f};

  // Not held (and outside a stage): from nothing, multipliers shown plus one.
  EXPECT_EQ(StatUtility::GetUpgradeDescriptionTomeModifier(offer, &agility, "#ffffff"),
            Line(EStat::MoveSpeedMultiplier, "1x", "1.1x"));
  EXPECT_EQ(StatUtility::GetUpgradeDescriptionTomeModifier(offer, nullptr, "#ffffff"),
            Line(EStat::MoveSpeedMultiplier, "1x", "1.1x"));

  StatRun run;
  // The text functions take no run as an argument, so this one is made the stage player for them
  // to find its tomes.
  run.BecomeStagePlayer();
  run.tomes.Hold(ETome::Agility, {EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 1.08f});
  // A held multiplier is already a full factor, so nothing is added for display: 1.08 becomes 1.08
  // + 0.1 = 1.18. Adding one here as in the case above would show 2.08x.
  EXPECT_EQ(StatUtility::GetUpgradeDescriptionTomeModifier(offer, &agility, "#ffffff"),
            Line(EStat::MoveSpeedMultiplier, "1.08x", "1.18x"));
  // Another tome is still not held.
  TomeData damage;
  damage.eTome = ETome::Damage;
  // Agility is held, but the lookup goes by the offered tome, so both lines start from nothing.
  // Additions and percent stats show that as 0%, not as the 1x of a multiplier.
  EXPECT_EQ(StatUtility::GetUpgradeDescriptionTome(
                {MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f),
                 MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 0.05f)},
                damage),
            Line(EStat::DamageMultiplier, "0%", "10%") + "\n" + Line(EStat::Luck, "0%", "5%"));
}

// An offer line's arrow between the old and the new value is a sprite of the shipped sheet, so
// the label draws it instead of leaving a gap.
TEST_F(StatUtilityTest, TheOfferLinesSpritesAreInTheShippedSheet) {
  // The path starts at the source directory, so the test reads the real asset whatever the working
  // directory is.
  auto sheet = engine::SpriteAsset::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content/ui/sprites.json");
  ASSERT_TRUE(sheet) << sheet.message();
  TomeData agility;
  agility.eTome = ETome::Agility;
  const std::string line = StatUtility::GetUpgradeDescriptionTomeModifier(
      {EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 0.1f}, &agility, "#ffffff");
  int sprites = 0;
  // Parses the finished line into spans and looks up each sprite span by name. A name missing from
  // the sheet gives a null result and fails with that name.
  for (const engine::RichTextSpan& span : engine::ParseRichText(line).spans) {
    if (span.kind != engine::RichTextSpan::Kind::Sprite) continue;
    ++sprites;
    EXPECT_NE((*sheet)->Find(span.text), nullptr) << span.text;
  }
  // Without this count, a line that had lost its arrow would pass, because the loop would have
  // nothing to check.
  EXPECT_EQ(sprites, 1) << line;
}

TEST_F(StatUtilityTest, ShrineOfferLineFillsTheLocalizedText) {
  // The fixture cleared the tables, so the test supplies its own sentence. The {upgrade}
  // placeholder is replaced by the number, bold and in the colour passed in, followed by the
  // stat's tooltip name.
  testsupport::SetLocalizationEntry("Game_Ui", "SHRINE_CHARGE_UPGRADE", "Gain {upgrade}!");
  const StatModifier change{EStat::MaxHealth, EStatModifyType::Flat, 25};
  EXPECT_EQ(StatUtility::GetUpgradeDescriptionStat(change, "#00ff00"),
            "Gain <b><color=#00ff00>+25</color></b> " + Name(EStat::MaxHealth) + "!");
  EXPECT_EQ(StatUtility::EncapsulateNumber(0.5f, "#fff"), "<b><color=#fff>0.5</color></b>");
  // For this weapon the name comes back unchanged.
  EXPECT_EQ(StatUtility::ModifyStatName("Damage", EWeapon::Axe), "Damage");
}

TEST_F(StatUtilityTest, StatCategories) {
  // Samples stats from across the enum, including several that belong to no category. The last two
  // values are cast from plain integers and must give Null instead of failing.
  const std::vector<std::pair<EStat, EStatCategory>> rows = {
      {EStat::MaxHealth, EStatCategory::Defensive},
      {EStat::DamageCooldownMultiplier, EStatCategory::Defensive},
      {EStat::SizeMultiplier, EStatCategory::Offensive},
      {EStat::Unused0, EStatCategory::Null},
      {EStat::EffectDurationMultiplier, EStatCategory::Null},
      {EStat::KnockbackMultiplier, EStatCategory::Offensive},
      {EStat::MoveSpeedMultiplier, EStatCategory::Movement},
      {EStat::Slam, EStatCategory::Movement},
      {EStat::PickupRange, EStatCategory::Utility},
      {EStat::PowerupChance, EStatCategory::Utility},
      {EStat::BurnChance, EStatCategory::Offensive},
      {EStat::WeaponBurstCooldown, EStatCategory::Null},
      {EStat::ProjectileBounces, EStatCategory::Offensive},
      {EStat::ExtraJumps, EStatCategory::Movement},
      {EStat::Overheal, EStatCategory::Null},
      {EStat::PoisonDamageMultiplier, EStatCategory::Null},
      {static_cast<EStat>(57), EStatCategory::Null},
      {static_cast<EStat>(-1), EStatCategory::Null},
  };
  for (const auto& [stat, category] : rows)
    EXPECT_EQ(StatUtility::GetStatCategory(stat), category) << engine::EnumName(stat);

  // Counts every stat of the enum by category, using the category's number as the index, so the
  // array must have a slot for each one. The totals catch a stat that was added or moved without a
  // row above. Null is counted but not compared.
  int counts[7] = {};
  for (const auto& e : engine::EnumEntries<EStat>())
    ++counts[static_cast<int>(StatUtility::GetStatCategory(e.value))];
  EXPECT_EQ(counts[static_cast<int>(EStatCategory::Defensive)], 9);
  EXPECT_EQ(counts[static_cast<int>(EStatCategory::Offensive)], 17);
  EXPECT_EQ(counts[static_cast<int>(EStatCategory::Movement)], 5);
  EXPECT_EQ(counts[static_cast<int>(EStatCategory::Utility)], 13);
  // No stat maps to these two categories.
  EXPECT_EQ(counts[static_cast<int>(EStatCategory::Difficulty)], 0);
  EXPECT_EQ(counts[static_cast<int>(EStatCategory::Coolness)], 0);
}

TEST_F(StatUtilityTest, ModifierAmountsAndText) {
  const StatModifier m{EStat::MaxHealth, EStatModifyType::Flat, 25};
  // The amount does not change what a single modifier gives: at 7 it is still 25. The total
  // multiplies instead, 25 x 3 = 75, and an amount of zero or below gives 0.
  EXPECT_EQ(GetModificationAtAmount(m, 7), 25);
  EXPECT_EQ(GetModificationTotal(m, 3), 75);
  EXPECT_EQ(GetModificationTotal(m, 0), 0);
  EXPECT_EQ(GetModificationTotal(m, -2), 0);
  EXPECT_EQ(ToString(m), "MaxHealth: 25 (Flat)\n");
  EXPECT_EQ(ToString(StatModifier{EStat::Luck, EStatModifyType::Addition, 0.1f}), "Luck: 0.1 (Addition)\n");
  // A default modifier changes nothing, because its type is Addition and its amount 0, although it
  // does name a real stat.
  const StatModifier zero;
  EXPECT_EQ(zero.stat, EStat::MaxHealth);
  EXPECT_EQ(zero.modifyType, EStatModifyType::Addition);
  EXPECT_EQ(zero.modification, 0);
}

TEST_F(StatUtilityTest, ScalingCurves) {
  // The results fit maximum x input / (input + constant): 0.5 x 10 / (10 + 10) = 0.25. The curve
  // approaches 0.5 without reaching it, and at a million it is about 0.000005 short, hence the
  // tolerance.
  EXPECT_FLOAT_EQ(StatScaling::HyperbolicScaling(10, 0.5f, 10), 0.25f);
  EXPECT_FLOAT_EQ(StatScaling::HyperbolicScaling(0, 0.5f, 10), 0);
  EXPECT_NEAR(StatScaling::HyperbolicScaling(1e6f, 0.5f, 10), 0.5f, 1e-5f);

  EXPECT_FLOAT_EQ(StatScaling::PowerScaling(0, 100, 0.8f, 2), 0);
  // The input is half the maximum, so 1 - 0.5^2 = 0.75 of the limit 0.8 is reached, which is 0.6.
  // Inputs above the maximum or below zero are held to the ends of the curve.
  EXPECT_FLOAT_EQ(StatScaling::PowerScaling(50, 100, 0.8f, 2), 0.6f);  // 1 - 0.5^2
  EXPECT_FLOAT_EQ(StatScaling::PowerScaling(100, 100, 0.8f, 2), 0.8f);
  EXPECT_FLOAT_EQ(StatScaling::PowerScaling(250, 100, 0.8f, 2), 0.8f);  // limited to the maximum input
  EXPECT_FLOAT_EQ(StatScaling::PowerScaling(-5, 100, 0.8f, 2), 0);
}

TEST_F(StatUtilityTest, ComponentsCombineAPerHitSetWithAStatsParts) {
  StatComponents hit;
  // Recycle returns the set to neutral: the multiplier becomes 1, not 0, since a zero would wipe
  // out whatever it is combined with.
  hit.Recycle();
  EXPECT_FALSE(hit.hasModifications);
  EXPECT_EQ(hit.multiplicativeValue, 1);
  hit.AddFlat(2);
  hit.AddAdditive(0.5f);
  // Multipliers combine as a product, 2 x 1.5 = 3, while flat and additive amounts are summed.
  hit.AddMultiplier(2);
  hit.AddMultiplier(1.5f);
  EXPECT_TRUE(hit.hasModifications);

  StatComponents player;
  // SetValues writes the three parts without marking the set as modified, whereas the Add calls
  // above did mark theirs.
  player.SetValues(10, 1.25f, 2);
  EXPECT_FALSE(player.hasModifications);
  // (10 + 2) x (1.25 + 0.5) x 2 x 3
  EXPECT_FLOAT_EQ(hit.GetFinalValue(player), 126);
  // After recycling, the per-hit set adds nothing, so the player's own parts come through alone:
  // 10 x 1.25 x 2 = 25.
  hit.Recycle();
  EXPECT_FLOAT_EQ(hit.GetFinalValue(player), 10 * 1.25f * 2);
}

TEST_F(StatUtilityTest, ContainerKeepsOneModifierPerTypeInFirstStoredOrder) {
  StatModifiersContainer c;
  c.SetModifier({EStat::Luck, EStatModifyType::Multiplication, 2});
  c.SetModifier({EStat::Luck, EStatModifyType::Flat, 1});
  // A type that is already stored is overwritten where it stands: 3 replaces 2 at the front, ahead
  // of the Flat entry stored after it.
  c.SetModifier({EStat::Luck, EStatModifyType::Multiplication, 3});
  ASSERT_EQ(c.GetModifiers().size(), 2u);
  EXPECT_EQ(c.GetModifiers()[0].modifyType, EStatModifyType::Multiplication);
  EXPECT_EQ(c.GetModifiers()[0].modification, 3);
  EXPECT_EQ(c.GetModifiers()[1].modifyType, EStatModifyType::Flat);
}

}  // namespace
