/*
 * Checks the numbers a weapon works with and the moments at which it fires. Weapon data is filled
 * in and initialised, a WeaponBase is built on it, and upgrades or a stage player's stats then
 * change what the weapon and WeaponUtility report. Firing is tested by moving the game clock
 * around Use, and bursts by stepping an attack that records its spawns. The stat update event and
 * the stat statics are shared by the tests, so the fixture resets them before and after each one.
 */
#include "combat/weapon_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <cmath>
#include <limits>

#include "combat/weapon_attack.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "support/stat_run.h"

namespace {

// The expected numbers rest on these base values: 10 damage, one projectile and a 1 s end
// cooldown. Init comes after the fields, and tests that change the projectile count run it again.
std::shared_ptr<WeaponData> Weapon(EWeapon id = EWeapon::FireStaff) {
  auto w = std::make_shared<WeaponData>();
  w->eWeapon = id;
  w->damage = 10;
  w->projectiles = 1;
  w->endCooldown = 1;
  (void)w->Init();
  return w;
}

StatModifierPtr M(EStat stat, EStatModifyType type, float value) { return MakeStatModifier(stat, type, value); }

class WeaponBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    WeaponBase::A_WeaponStatUpdate.Clear();
    testsupport::ResetStatStatics();
  }
  void TearDown() override {
    WeaponBase::A_WeaponStatUpdate.Clear();
    testsupport::ResetStatStatics();
    // The burst test sets this static step to 0.02, which must not leak into later tests.
    MyTime::fixedDeltaTime = 0;
  }
};

// Flat values join the base first, additions then form one factor, and multiplications come last:
// (10 + 5) * (1 + 0.5) * 2 = 45, whichever offer brought them. A weapon starts at level 1 and
// gains one level per offer.
TEST_F(WeaponBaseTest, OffersFoldIntoTheWeaponsOwnStats) {
  struct Case {
    const char* name;
    std::vector<StatModifierList> offers;
    float damage;
  };
  const auto A = EStatModifyType::Addition, F = EStatModifyType::Flat, X = EStatModifyType::Multiplication;
  const Case cases[] = {
      {"none", {}, 10},
      {"addition", {{M(EStat::DamageMultiplier, A, 0.5f)}}, 15},
      {"flat", {{M(EStat::DamageMultiplier, F, 5)}}, 15},
      {"multiplication", {{M(EStat::DamageMultiplier, X, 2)}}, 20},
      {"all three over two offers",
       {{M(EStat::DamageMultiplier, A, 0.5f), M(EStat::DamageMultiplier, F, 5)}, {M(EStat::DamageMultiplier, X, 2)}},
       45},
  };
  for (const Case& c : cases) {
    WeaponBase weapon(Weapon());
    for (const auto& offer : c.offers) weapon.Upgrade(&offer);
    EXPECT_FLOAT_EQ(weapon.GetValue(EStat::DamageMultiplier), c.damage) << c.name;
    EXPECT_EQ(weapon.level, 1 + static_cast<int>(c.offers.size())) << c.name;
  }
}

// The update event fires once per modifier, not once per distinct stat, so a stat named twice is
// reported twice.
TEST_F(WeaponBaseTest, UpgradesRecomputeTheirStatsInOrderAndAMissingOfferOnlyLevels) {
  WeaponBase weapon(Weapon());
  std::vector<EStat> updated;
  WeaponBase::A_WeaponStatUpdate.AddLambda([&](EStat s, EWeapon) { updated.push_back(s); });
  StatModifierList offer{M(EStat::SizeMultiplier, EStatModifyType::Addition, 0.1f),
                         M(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f),
                         M(EStat::SizeMultiplier, EStatModifyType::Addition, 0.1f)};
  weapon.Upgrade(&offer);
  EXPECT_EQ(updated, (std::vector<EStat>{EStat::SizeMultiplier, EStat::DamageMultiplier, EStat::SizeMultiplier}));
  // A null and an empty offer still raise the level, from 2 to 4, but add nothing to the upgrades.
  weapon.Upgrade(nullptr);
  StatModifierList empty;
  weapon.Upgrade(&empty);
  EXPECT_EQ(weapon.level, 4);
  EXPECT_EQ(weapon.upgrades.size(), 1u);
  // Evaluates the stat with one extra flat modifier on top of the upgrades: (1 + 1) * (1 + 0.1 +
  // 0.1) = 2.4.
  EXPECT_FLOAT_EQ(weapon.GetTestUpdateStat(EStat::SizeMultiplier, *M(EStat::SizeMultiplier, EStatModifyType::Flat, 1)),
                  2 * 1.2f);
}

// Multiplying by 0 would make the speed 0, and the cooldown divides by it. The floor of 0.01 keeps
// the result finite.
TEST_F(WeaponBaseTest, AttackSpeedNeverReadsBelowAHundredth) {
  WeaponBase weapon(Weapon());
  StatModifierList offer{M(EStat::AttackSpeed, EStatModifyType::Multiplication, 0)};
  weapon.Upgrade(&offer);
  EXPECT_FLOAT_EQ(weapon.GetValue(EStat::AttackSpeed), 0.01f);
  EXPECT_FLOAT_EQ(weapon.GetCooldown(), 100) << "end cooldown 1 / 0.01";
}

TEST_F(WeaponBaseTest, QuantityTruncatesAndTheShotgunAlwaysFiresTwo) {
  WeaponBase staff(Weapon());
  StatModifierList half{M(EStat::Projectiles, EStatModifyType::Flat, 0.5f)};
  staff.Upgrade(&half);
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(staff), 1) << "1.5 projectiles fire 1";
  StatModifierList more{M(EStat::Projectiles, EStatModifyType::Flat, 0.6f)};
  // The stat keeps its fractions and is cut to a whole number only when read: 1 + 0.5 + 0.6 = 2.1
  // fires 2. Cutting after each upgrade would stay at 1.
  staff.Upgrade(&more);
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(staff), 2);

  WeaponBase shotgun(Weapon(EWeapon::Shotgun));
  shotgun.Upgrade(&more);
  shotgun.Upgrade(&more);
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(shotgun), 2);
}

TEST_F(WeaponBaseTest, TheCooldownIsNeverShorterThanAStep) {
  auto data = Weapon();
  // 1 ms is shorter than a physics step, so the step length becomes the cooldown.
  data->endCooldown = 0.001f;
  WeaponBase weapon(data);
  EXPECT_FLOAT_EQ(weapon.GetCooldown(), engine::Time::fixedDeltaTime());
}

// A player whose stat sits at `value` (a flat modifier over the stat's base).
std::unique_ptr<testsupport::StatRun> PlayerWith(EStat stat, float value) {
  float base = PlayerStatsNew::GetBaseValue(stat);
  // The modifier carries only the difference from the base, so base plus flat comes to the wanted
  // value. Tests keep the returned run alive while they read the player's stats.
  auto run = std::make_unique<testsupport::StatRun>(StatModifierList{M(stat, EStatModifyType::Flat, value - base)});
  run->BecomeStagePlayer();
  run->PhysicsStepAt(0);
  return run;
}

TEST_F(WeaponBaseTest, APlayersProjectilesCountWholeAndAnInfiniteOneFiresOne) {
  WeaponBase staff(Weapon());
  {
    auto player = PlayerWith(EStat::Projectiles, 1.9f);
    ASSERT_FLOAT_EQ(PlayerStats::GetStatRaw(EStat::Projectiles), 1.9f);
    EXPECT_EQ(WeaponUtility::GetAttackQuantity(staff), 2) << "1 of the weapon + 1 of the player's 1.9";
  }
  // Infinity minus a finite base is still infinity, so the player's stat is infinite too.
  auto endless = PlayerWith(EStat::Projectiles, std::numeric_limits<float>::infinity());
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(staff), 1) << "+inf converts to the lowest integer, and at least 1 fires";
}

// Each share of 2,000,000,000 fits in 32 bits but the sum exceeds 2,147,483,647. A float holds
// 2.0e9 exactly, so the total can be compared without tolerance.
TEST_F(WeaponBaseTest, BouncesAddInSixtyFourBits) {
  WeaponBase staff(Weapon());
  StatModifierList huge{M(EStat::ProjectileBounces, EStatModifyType::Flat, 2.0e9f)};
  staff.Upgrade(&huge);
  auto player = PlayerWith(EStat::ProjectileBounces, 2.0e9f);
  EXPECT_EQ(WeaponUtility::GetProjectileBounces(staff), int64_t{4000000000}) << "no 32-bit wrap to a negative budget";
}

TEST_F(WeaponBaseTest, APlayerAttackSpeedOfZeroOrLessReadsAsAHundredth) {
  auto data = Weapon();
  data->burstTime = 0.5f;
  // With no minimum, the interval checked below comes from the burst time and attack speed alone.
  data->minBurstInterval = 0;
  WeaponBase weapon(data);
  for (float attackSpeed : {0.0f, -2.0f}) {
    auto player = PlayerWith(EStat::AttackSpeed, attackSpeed);
    float cooldown = weapon.GetCooldown();
    EXPECT_TRUE(std::isfinite(cooldown)) << attackSpeed;
    EXPECT_FLOAT_EQ(WeaponUtility::GetBurstInterval(weapon), 0.5f / 1 / 0.01f) << attackSpeed;
    EXPECT_FLOAT_EQ(cooldown, 50 + 1 / 0.01f) << attackSpeed << ": burst 50 s + end cooldown 100 s";
  }
}

// The clock starts at 5 while the last use stands at 0, so an enabled weapon with a 1 s cooldown
// is ready. An attempt while disabled must leave that stamp alone, or enabling it would start with
// a wait.
TEST_F(WeaponBaseTest, ADisabledWeaponNeitherFiresNorRestartsItsCooldown) {
  WeaponBase weapon(Weapon());
  MyTime::time = 5;
  weapon.Disable();
  weapon.Use();
  EXPECT_FLOAT_EQ(weapon.usedWeaponAtTime, 0);
  weapon.Enable();
  weapon.Use();
  EXPECT_FLOAT_EQ(weapon.usedWeaponAtTime, 5) << "fires at once: its last cooldown is long past";
  MyTime::time = 5.5f;
  weapon.Use();
  EXPECT_FLOAT_EQ(weapon.usedWeaponAtTime, 5) << "cooling down";
  // 1.01 s after the last use, just past the 1 s cooldown.
  MyTime::time = 6.01f;
  weapon.Use();
  EXPECT_FLOAT_EQ(weapon.usedWeaponAtTime, 6.01f) << "stamped also with no pools to fire from";
}

// Records the step of every spawn instead of firing.
class CountingAttack : public WeaponAttack {
 public:
  std::vector<int> spawnSteps;
  int step = 0;
  void SpawnProjectile(int index) override {
    // Indexes must run 0, 1, 2 and so on, without a gap or a repeat.
    EXPECT_EQ(index, static_cast<int>(spawnSteps.size()));
    spawnSteps.push_back(step);
  }
};

// The interval is the burst time divided by the projectile count and is rounded up to whole steps:
// 0.09 / 3 = 0.03 s takes two steps of 0.02 s, while 0.06 / 3 = 0.02 s takes one.
TEST_F(WeaponBaseTest, BurstIntervalsLastWholeStepsAndAnIntervalOfZeroFiresEightyAtOnce) {
  struct Case {
    const char* name;
    float burstTime, minInterval;
    int projectiles;
    std::vector<int> steps;  // the step of each spawn
  };
  const Case cases[] = {
      {"0.03 s at 0.02 s steps: every second step", 0.09f, 0.03f, 3, {0, 2, 4}},
      {"one step apart", 0.06f, 0.02f, 3, {0, 1, 2}},
  };
  MyTime::fixedDeltaTime = 0.02f;
  for (const Case& c : cases) {
    auto data = Weapon();
    data->burstTime = c.burstTime;
    data->minBurstInterval = c.minInterval;
    data->projectiles = c.projectiles;
    (void)data->Init();
    WeaponBase weapon(data);
    auto* attack = engine::GameObject::Create("Attack")->AddComponent<CountingAttack>();
    attack->SetAttack(&weapon, nullptr, 1);
    // Stepped by hand, well beyond the last expected spawn, so an extra spawn would show up and
    // the attack has time to finish.
    for (attack->step = 0; attack->step < 10; ++attack->step) attack->FixedUpdateAttack();
    EXPECT_EQ(attack->spawnSteps, c.steps) << c.name;
    EXPECT_TRUE(attack->attackDone) << c.name;
  }

  auto data = Weapon();
  data->projectiles = 120;
  (void)data->Init();
  WeaponBase weapon(data);
  auto* attack = engine::GameObject::Create("Attack")->AddComponent<CountingAttack>();
  MyTime::time = 2;
  attack->SetAttack(&weapon, nullptr, 1);
  attack->FixedUpdateAttack();
  // Of 120 projectiles one step spawns 80, and the burst then counts as done, so the other 40 are
  // dropped rather than left for the next step.
  EXPECT_EQ(attack->spawnSteps.size(), 80u);
  EXPECT_FALSE(attack->isAttacking);
  EXPECT_TRUE(attack->attackDone);
  EXPECT_FLOAT_EQ(attack->expirationTime, 2 + 1 + 0.5f) << "duration 1 + 0.5 s";
  attack->FixedUpdateAttack();
  EXPECT_EQ(attack->spawnSteps.size(), 80u) << "the burst ended";
}

}  // namespace
