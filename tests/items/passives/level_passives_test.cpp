/*
 * Builds passives through PassiveAbilityFactory and checks how their stat bonuses follow the
 * player's level. The fixture puts its own event into ItemPlayer::levelUpEvent before a passive is
 * made; Init subscribes to it, a raise carries the new level, and the passive answers by rewriting
 * its modifiers or, for Gamba, by adding permanent changes to a StatInventory. Cleanup ends the
 * subscription. The hooks used here are static, so SetUp and TearDown reset them around the tests.
 */
#include "items/passives/level_passives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/data/character_data.h"
#include "core/data/external_data.h"
#include "core/offers/encounter_utility.h"
#include "core/stats/stat_inventory.h"
#include "core/stats/stat_utility.h"
#include "core/util/my_random.h"
#include "engine/loop/loop.h"
#include "items/credit_cards.h"
#include "items/item_player.h"
#include "mods/vantrelo_level_passive.h"
#include "support/game_statics.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

class LevelPassivesTest : public testing::Test {
 protected:
  // The resets run before the hooks are set, so that they cannot wipe what the test needs.
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    ItemPlayer::levelUpEvent = &levelUp;
    PassiveAbilityFactory::createContentPackagePassive = [](const VantreloLevelPassiveData& data) {
      return std::unique_ptr<PassiveAbility>(std::make_unique<VantreloLevelPassive>(data));
    };
  }
  // The static hooks would otherwise outlive what they point to: levelUp dies with the fixture,
  // and the statInventory lambda refers to a local of the Gamba test.
  void TearDown() override {
    ItemPlayer::levelUpEvent = nullptr;
    PassiveAbilityFactory::createContentPackagePassive = nullptr;
    CreditCardPlayer::statInventory = nullptr;
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
  std::unique_ptr<PassiveAbility> Make(EPassive kind) {
    PassiveData data;
    data.ePassive = kind;
    return PassiveAbilityFactory::CreatePassiveAbility(&data);
  }
  engine::Event<int> levelUp;
};

// A missing passive is a real object, so callers can run Init, Tick and Cleanup on it without a
// null check. It reports None even when the requested kind was 57.
TEST_F(LevelPassivesTest, MissingDataNoneAndUnknownKindsGiveAPassiveThatDoesNothing) {
  std::vector<std::unique_ptr<PassiveAbility>> passives;
  passives.push_back(PassiveAbilityFactory::CreatePassiveAbility(nullptr));
  passives.push_back(Make(EPassive::None));
  passives.push_back(Make(static_cast<EPassive>(57)));
  for (auto& p : passives) {
    ASSERT_NE(p, nullptr);
    EXPECT_NE(dynamic_cast<PassiveAbilityMissing*>(p.get()), nullptr);
    EXPECT_EQ(p->GetPassiveType(), EPassive::None);
    p->Init();
    levelUp.Raise(20);
    p->Tick();
    EXPECT_TRUE(p->statModifiers.empty());
    p->Cleanup();
  }
  // A content package's passive without the mod system installed is missing too.
  PassiveAbilityFactory::createContentPackagePassive = nullptr;
  VantreloLevelPassiveData content;
  content.ePassive = static_cast<EPassive>(5000);
  EXPECT_EQ(PassiveAbilityFactory::CreatePassiveAbility(&content)->GetPassiveType(), EPassive::None);
}

// The event carries the new level, and the bonus is recomputed from it, not added up: Luck at
// 0.015 gives 0.15 at level 10 and 0.165 at level 11.
TEST_F(LevelPassivesTest, EachSingleStatPassiveHoldsItsPerLevelAmountTimesTheNewLevel) {
  struct Case {
    EPassive kind;
    EStat stat;
    float perLevel;
  };
  const Case table[] = {
      {EPassive::RngBlessing, EStat::Luck, 0.015f},
      {EPassive::Reinforced, EStat::Armor, 0.01f},
      {EPassive::Flowstate, EStat::AttackSpeed, 0.01f},
      {EPassive::CritHappens, EStat::CritChance, 0.01f},
      {EPassive::Warrior, EStat::DamageMultiplier, 0.015f},
      {EPassive::WallClimb, EStat::MaxHealth, 2},
      {EPassive::Quantum, EStat::XpIncreaseMultiplier, 0.01f},
      {EPassive::Vampire, EStat::Lifesteal, 0.01f},
      {EPassive::Curse, EStat::Difficulty, 0.01f},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(engine::EnumName(c.kind)));
    auto p = Make(c.kind);
    EXPECT_EQ(p->GetPassiveType(), c.kind);
    int announced = 0;
    // Counts announcements of the case's stat. The event is static and the lambda refers to the
    // local counter, hence the Clear at the end of the pass.
    PassiveAbility::A_StatModified.AddLambda([&](EStat s) { announced += s == c.stat; });
    p->Init();
    // Level 1 is the starting level: no level-up, no bonus.
    EXPECT_TRUE(p->statModifiers.empty());
    levelUp.Raise(10);
    EXPECT_FLOAT_EQ(p->GetStat(c.stat, EStatModifyType::Flat), c.perLevel * 10);
    levelUp.Raise(11);
    EXPECT_FLOAT_EQ(p->GetStat(c.stat, EStatModifyType::Flat), c.perLevel * 11);
    EXPECT_EQ(p->statModifiers.at(c.stat).GetModifiers().size(), 1u);  // replaced, not added
    EXPECT_EQ(announced, 2);
    // After Cleanup (a new run) nothing reaches the old passive.
    p->Cleanup();
    levelUp.Raise(30);
    // Cleanup stops further updates but leaves the modifiers, so the value is still the one of
    // level 11.
    EXPECT_FLOAT_EQ(p->GetStat(c.stat, EStatModifyType::Flat), c.perLevel * 11);
    PassiveAbility::A_StatModified.Clear();
  }
}

TEST_F(LevelPassivesTest, WarriorDescriptionNamesItsStatAndPerLevelPercent) {
  auto p = Make(EPassive::Warrior);
  const std::string text = p->GetDescription("{value1} {stat1} per level");
  EXPECT_EQ(text.rfind("1.5% ", 0), 0u) << text;
  EXPECT_EQ(text.find('{'), std::string::npos) << text;
  EXPECT_EQ(Make(EPassive::WallClimb)->GetDescription("{value1}"), "+2");
}

TEST_F(LevelPassivesTest, ContentPassiveScalesEachListedStatWithTheLevelAndNeverBelowZero) {
  VantreloLevelPassiveData data;
  data.ePassive = static_cast<EPassive>(4242);
  // stats and perLevel pair up by index: Armor with 0.02, Luck with 0.5. At level 5 that gives 0.1
  // and 2.5.
  data.stats = {EStat::Armor, EStat::Luck};
  data.perLevel = {0.02f, 0.5f};
  auto p = PassiveAbilityFactory::CreatePassiveAbility(&data);
  ASSERT_NE(dynamic_cast<VantreloLevelPassive*>(p.get()), nullptr);
  EXPECT_EQ(p->GetPassiveType(), static_cast<EPassive>(4242));
  p->Init();
  EXPECT_TRUE(p->statModifiers.empty());
  levelUp.Raise(5);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::Armor, EStatModifyType::Flat), 0.1f);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::Luck, EStatModifyType::Flat), 2.5f);
  levelUp.Raise(6);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::Armor, EStatModifyType::Flat), 0.12f);
  // A level of -4 would give Armor -0.08; the result is held at 0.
  levelUp.Raise(-4);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::Armor, EStatModifyType::Flat), 0);
  p->Cleanup();
  levelUp.Raise(9);
  // Without Cleanup, level 9 would give 4.5.
  EXPECT_FLOAT_EQ(p->GetStat(EStat::Luck, EStatModifyType::Flat), 0);
}

TEST_F(LevelPassivesTest, GambaMultiplierShrinksWithTheLevel) {
  PassiveAbilityGamba gamba;
  const std::pair<int, float> table[] = {{0, 0.75f}, {50, 0.375f}, {100, 0.1959f}, {300, 0.06f}};
  for (auto [level, k] : table) EXPECT_NEAR(gamba.Multiplier(level), k, 1e-4f) << level;
}

TEST_F(LevelPassivesTest, GambaGrantsOnePermanentBonusPerLevelGainedAndStopsPopupsAtTen) {
  // A fixed seed makes the offers drawn below the same on every run.
  MyRandom::random = std::make_unique<engine::SystemRandom>(7);
  StatInventory stats;
  CreditCardPlayer::statInventory = [&stats] { return &stats; };
  auto hud = engine::GameObject::Create("Hud");
  UiManager::Instance = hud->AddComponent<UiManager>();
  UiManager::Instance->scoreUi = hud->AddComponent<ScoreUi>();
  auto count = [&stats] {
    size_t n = 0;
    for (auto& [stat, list] : stats.permanentChanges) n += list.size();
    return n;
  };
  auto p = Make(EPassive::Gamba);
  auto* gamba = dynamic_cast<PassiveAbilityGamba*>(p.get());
  ASSERT_NE(gamba, nullptr);
  p->Init();
  levelUp.Raise(2);  // levels 0 and 1
  EXPECT_EQ(count(), 2u);
  EXPECT_EQ(UiManager::Instance->scoreUi->scoreQueue.size(), 2u);
  levelUp.Raise(3);
  EXPECT_EQ(count(), 3u);
  // Each bonus is k (of the level it rewards) x its offer's value, at most 3 decimals.
  std::vector<StatModifierPtr> before;
  // Remembers the bonuses by pointer, so the check below can pass over those from levels 0 to 2.
  for (auto& [stat, list] : stats.permanentChanges) before.insert(before.end(), list.begin(), list.end());
  // Gamba pays for the levels from currentLevel up to, but not including, the new one: going from
  // 3 to 6 pays for 3, 4 and 5.
  levelUp.Raise(6);  // 3, 4 and 5
  EXPECT_EQ(count(), 6u);
  EXPECT_EQ(gamba->currentLevel, 6);
  for (auto& [stat, list] : stats.permanentChanges)
    for (const StatModifierPtr& m : list) {
      if (std::find(before.begin(), before.end(), m) != before.end()) continue;
      EStatModifyType type;
      // GetRandomStatValue also fills in type, so it has to run before type is compared. The check
      // relies on it giving the same base for a stat as during the grant.
      const float base = EncounterUtility::GetRandomStatValue(m->stat, type);
      EXPECT_EQ(m->modifyType, type);
      bool matches = false;
      // The level and rarity behind a modifier are not known here, so the 3 x 5 = 15 possible
      // pairs are tried and one match is enough.
      for (int level : {3, 4, 5})
        for (ERarity r :
             {ERarity::Common, ERarity::Uncommon, ERarity::Rare, ERarity::Epic, ERarity::Legendary})
          matches |= std::fabs(m->modification -
                               gamba->Multiplier(level) * StatUtility::GetRarityValue(base, r, 3)) < 1e-5f;
      EXPECT_TRUE(matches) << engine::EnumName(m->stat) << " " << m->modification;
    }
  // Ten popups already queued: the stat still comes, the popup does not.
  UiManager::Instance->scoreUi->scoreQueue.clear();
  for (int i = 0; i < 10; ++i) UiManager::Instance->scoreUi->scoreQueue.emplace_back("", "", true, false, 1);
  levelUp.Raise(7);
  EXPECT_EQ(count(), 7u);
  EXPECT_EQ(UiManager::Instance->scoreUi->scoreQueue.size(), 10u);
  p->Cleanup();
}

}  // namespace
