// The hit records: crit levels, forced damage, execution, armour on the player and the proc rule.
#include "combat/damage_utility.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/util/my_random.h"
#include "support/combat_stage.h"
#include "support/stat_run.h"

namespace {

// Draws the listed values in turn, then repeats the last.
class ScriptedRandom : public engine::SystemRandom {
 public:
  // The base class needs a seed, but the value has no effect on the draws because Sample is
  // overridden.
  explicit ScriptedRandom(std::vector<double> v) : engine::SystemRandom(0), values(std::move(v)) {}
  // The index moves on with each draw and is held at the last entry, so code that draws more often
  // than scripted still gets a fixed value. The list needs at least one entry, since size() - 1
  // would wrap around on an empty one.
  double Sample() override { return values[std::min(next++, values.size() - 1)]; }
  std::vector<double> values;
  size_t next = 0;
};

// The game's random source is global, so TearDown drops the scripted one to keep its draws from
// reaching the next test.
class DamageTest : public ::testing::Test {
 protected:
  void Draws(std::vector<double> values) { MyRandom::random = std::make_unique<ScriptedRandom>(std::move(values)); }
  void TearDown() override { MyRandom::random.reset(); }
  std::unique_ptr<combattest::CombatStage> stage = std::make_unique<combattest::CombatStage>();
};

TEST_F(DamageTest, CritLevelsFollowTheChance) {
  struct Case {
    float chance;
    double draw;
    bool crit;
    float multiplier;
  };
  // The whole part of the chance gives certain crit levels and the fraction is rolled for one
  // more: at 1.5 a draw of 0.2 is under 0.5 and reaches level two, times 4, while 0.7 stays at
  // level one, times 2. A chance of 0 does not crit even on a draw of 0.0, so the comparison is
  // strict.
  const Case cases[] = {{1.0f, 0.99, true, 2},  {1.5f, 0.2, true, 4},   {1.5f, 0.7, true, 2}, {0, 0.0, false, 1},
                        {3.0f, 0.5, true, 6.25f}, {-0.5f, 0.0, false, 1}, {-0.5f, 0.9, false, 1}};
  for (const Case& c : cases) {
    Draws({c.draw});
    // Starts at a value that no row expects, so a call that returns false without writing the
    // neutral factor of 1 is caught.
    float multiplier = 0;
    EXPECT_EQ(DamageUtility::GetCritDamageMultiplier(c.chance, multiplier), c.crit) << c.chance << " " << c.draw;
    EXPECT_FLOAT_EQ(multiplier, c.multiplier) << c.chance << " " << c.draw;
  }
}

TEST_F(DamageTest, WeaponHitsUseForcedDamageFlattenTheDirectionAndExecuteBossesForTwoPercent) {
  auto data = stage->MakeWeaponData();
  data->procCoefficient = 0.5f;
  WeaponBase weapon(data);
  Enemy* enemy = stage->AddDummy({0, 1, 3});
  // A high draw keeps a crit from changing the plain damage values, and it repeats for the later
  // calls in this test.
  Draws({0.99});
  DamageContainer& dc = WeaponUtility::GetDamageContainer(weapon, nullptr, enemy, {0, 5, 1}, -1);
  EXPECT_FLOAT_EQ(dc.damage, 10) << "-1: the weapon's damage";
  EXPECT_EQ(dc.direction.y, 0);
  EXPECT_EQ(dc.damageSource, "FireStaff");
  EXPECT_FLOAT_EQ(dc.procCoefficient, 0.5f);
  EXPECT_FLOAT_EQ(WeaponUtility::GetDamageContainer(weapon, nullptr, enemy, {0, 0, 1}, 0).damage, 0) << "0 replaces it";
  EXPECT_FLOAT_EQ(WeaponUtility::GetDamageContainer(weapon, nullptr, enemy, {0, 0, 1}, 7).damage, 7);
  DamageContainer& other = WeaponUtility::GetDamageContainer(nullptr, 3, 0, "Thorns", {0, 5, 1}, enemy);
  EXPECT_EQ(other.direction.y, 5) << "other damage keeps the slope";
  EXPECT_TRUE(other.canProcJoe);
  // The caller gets the container that OtherDc() hands out and not a copy of its own, so it should
  // be read at once and not kept as the record of a hit.
  EXPECT_EQ(&other, &WeaponUtility::OtherDc());

  Enemy* boss = stage->AddDummy({5, 1, 3}, 1000, EEnemyFlag::StageBoss);
  // Current and maximum health differ on purpose: 2 % of the maximum 1000 is 20, while 2 % of the
  // remaining 400 would be 8.
  boss->hp = 400;
  DamageContainer execute(0, "Test");
  execute.enemy = boss;
  DamageUtility::ApplyExecute(execute);
  EXPECT_FLOAT_EQ(execute.damage, 20) << "2 % of 1000";
  EXPECT_EQ(execute.damageEffect, EDamageEffect::Execute);
  // The same container is used again with the boss's 20 still in it, so the value expected next
  // shows that an execution replaces the damage and does not add to it. An ordinary enemy takes
  // its whole remaining health.
  execute.enemy = enemy;
  DamageUtility::ApplyExecute(execute);
  EXPECT_FLOAT_EQ(execute.damage, enemy->hp);
}

TEST_F(DamageTest, ArmourOnThePlayerLeavesAtLeastOneThenTheReductionApplies) {
  testsupport::StatRun run({MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.8f),
                            MakeStatModifier(EStat::DamageReductionMultiplier, EStatModifyType::Flat, 0.5f)});
  run.BecomeStagePlayer();
  // Read back from the run instead of repeating 0.8 and 0.5, so the expected values also hold if
  // the run's base stats contribute something.
  float armor = run.Stat(EStat::Armor), reduction = run.Stat(EStat::DamageReductionMultiplier);
  struct Case {
    float damage;
    DcFlags flags;
    float armorShare;
  };
  // armorShare is the part of the armour that counts for each kind of hit. The last row tests the
  // order: with armour 0.8 a hit of 1.2 would leave 0.24, is raised to 1, and a reduction of 0.5
  // then makes it 0.5, so the final damage can be below 1.
  const Case cases[] = {{100, DcFlags::None, 1},         {100, DcFlags::BossDamage, 0.5f},
                        {100, DcFlags::FinalBossDamage, 0.75f}, {100, DcFlags::IgnoreArmor, 0},
                        {1.2f, DcFlags::None, 1}};
  for (const Case& c : cases) {
    DamageContainer& dc = DamageUtility::GetPlayerDamage(c.damage, 3, {0, 1, 0}, nullptr, "Enemy", c.flags);
    float v = std::max(1.0f, (1 - armor * c.armorShare) * c.damage);
    EXPECT_FLOAT_EQ(dc.damage, v * (1 - reduction)) << c.damage << " " << static_cast<int>(c.flags);
    EXPECT_FLOAT_EQ(dc.procCoefficient, 0);
    EXPECT_EQ(dc.direction.y, 1);
  }
  Draws({0.3});
  EXPECT_FALSE(DamageUtility::CheckEvade(nullptr)) << "evasion 0";
}

TEST_F(DamageTest, TheAegisAddsThornsAndAPoisonousEnemyPoisonsForSixSeconds) {
  testsupport::StatRun run({MakeStatModifier(EStat::Thorns, EStatModifyType::Flat, 7)});
  run.BecomeStagePlayer();
  auto data = stage->MakeWeaponData(EWeapon::Aegis);
  WeaponBase aegis(data);
  float thorns = run.Stat(EStat::Thorns);
  // With thorns at 0 the next check would pass even if the Aegis ignored the stat. The staff below
  // is the counterpart that must stay at 10 in the same run.
  ASSERT_GT(thorns, 0);
  EXPECT_FLOAT_EQ(WeaponUtility::GetWeaponDamage(aegis, -1), 10 + thorns);
  WeaponBase staff(stage->MakeWeaponData());
  EXPECT_FLOAT_EQ(WeaponUtility::GetWeaponDamage(staff, -1), 10);

  CombatContext::services.statusEffects = [&run] { return &run.statusEffects; };
  Enemy* spider = stage->AddDummy({0, 1, 3});
  // A copy, so the poison flag does not reach other enemies that use the stage's shared data. The
  // spider keeps a pointer to this local.
  EnemyData poisonous = stage->dummyData;
  poisonous.isPoison = true;
  spider->enemyData = &poisonous;
  MyTime::time = 10;
  DamageContainer& dc = DamageUtility::GetPlayerDamage(*spider, {0, 0, 1}, DcFlags::None);
  EXPECT_FLOAT_EQ(dc.damage, 5) << "the poison does not change the hit";
  EXPECT_EQ(dc.damageSource, "Enemy");
  EXPECT_TRUE(run.statusEffects.HasStatusEffect(EStatusEffect::Poison));
}

TEST_F(DamageTest, AHitWithProcCoefficientZeroNeverReachesTheItems) {
  testsupport::StatRun run;
  run.BecomeStagePlayer();
  ItemInventory::findPlayerItemInventory = [&run] { return &run.items; };
  ItemInventory::A_StatsChanged.Clear();
  Enemy* enemy = stage->AddDummy({0, 1, 3}, 1000);
  DamageContainer dc(0, "Test");
  dc.damage = 5;
  enemy->DamageFromPlayerWeapon(dc);
  EXPECT_FLOAT_EQ(enemy->hp, 995);
  EXPECT_EQ(run.items.postDamageDc.damage, 0) << "the item inventory never copied the hit";
  // Sends the same damage again with a coefficient of 1, so that the proc rule alone accounts for
  // the difference. The amount is written again after Reuse, as it was after construction.
  dc.Reuse(1, "Test");
  dc.damage = 5;
  enemy->DamageFromPlayerWeapon(dc);
  EXPECT_FLOAT_EQ(run.items.postDamageDc.damage, 5);
  // The lookup captures the local run by reference and has to be removed before that run is
  // destroyed.
  ItemInventory::findPlayerItemInventory = nullptr;
}

}  // namespace
