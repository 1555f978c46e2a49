// The two growing weapons: Blood Magic's health stacks from its own kills and the dice's weapon crit
// chance from sixes.
#include "combat/weapon_passive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/projectile_dice.h"
#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "support/stat_run.h"

namespace {

// Random source that returns the given draws in order and then repeats the last one, so a single
// value can serve a whole test. The list must not be empty: size() - 1 would wrap around and the
// read would be out of range.
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::vector<double> v) : engine::SystemRandom(0), values(std::move(v)) {}
  double Sample() override { return values[std::min(next++, values.size() - 1)]; }
  std::vector<double> values;
  size_t next = 0;
};

std::shared_ptr<WeaponData> Weapon(EWeapon id) {
  auto w = std::make_shared<WeaponData>();
  w->eWeapon = id;
  w->damage = 10;
  w->projectiles = 1;
  w->endCooldown = 1;
  w->critChance = 0.1f;
  (void)w->Init();
  return w;
}

// The Blood Magic passive reaches the player's stats and the lifetime counters through static
// hooks. The fixture points them at its own inventory and counter, so a test can read what the
// passive wrote without a player.
class WeaponPassiveTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetStatStatics();
    MyTime::time = 10;
    WeaponPassiveBloodMagic::playerStatInventory = [this] { return &stats; };
    WeaponPassiveBloodMagic::addLifetimeStat = [this](const std::string& name, float v) {
      if (name == "bloodMagicProcs") procs += v;
    };
  }
  void TearDown() override {
    // The hooks capture this fixture, so they are emptied before it is destroyed.
    WeaponPassiveBloodMagic::playerStatInventory = nullptr;
    WeaponPassiveBloodMagic::addLifetimeStat = nullptr;
    MyRandom::random.reset();
    MyTime::time = 0;
    testsupport::ResetStatStatics();
  }
  void Draws(std::vector<double> v) { MyRandom::random = std::make_unique<ScriptedRandom>(std::move(v)); }
  // Raises the death event directly with no enemy, so the damage source is what tells one kill
  // from another.
  void Kill(const std::string& source) {
    DamageContainer dc(1, source);
    Enemy::A_EnemyDied.Raise(nullptr, dc);
  }
  // Collects the inventory's modifiers in a fresh accumulator and returns just the flat part,
  // which is where the health stacks land.
  float MaxHealthFlat() const {
    StatAccumulator acc;
    stats.ApplyModifiers(EStat::MaxHealth, acc);
    return acc.flat;
  }

  StatInventory stats;
  float procs = 0;
};

TEST_F(WeaponPassiveTest, OnlyBloodMagicAndDiceCarryAPassive) {
  // The temporary weapon lives until the end of the full expression, so its passive can still be
  // inspected here.
  EXPECT_NE(dynamic_cast<WeaponPassiveBloodMagic*>(WeaponBase(Weapon(EWeapon::BloodMagic)).passive.get()),
            nullptr);
  EXPECT_NE(dynamic_cast<WeaponPassiveDice*>(WeaponBase(Weapon(EWeapon::Dice)).passive.get()), nullptr);
  for (EWeapon other : {EWeapon::FireStaff, EWeapon::Revolver, EWeapon::Dexecutioner})
    EXPECT_EQ(WeaponBase(Weapon(other)).passive, nullptr);
}

// A kill stacks when its source is this weapon, the cooldown is over and the draw is strictly
// below 0.05: a draw of 0.05 misses and 0.049 hits.
TEST_F(WeaponPassiveTest, BloodMagicStacksFromItsOwnLuckyKillsOnceEveryCooldown) {
  WeaponBase weapon(Weapon(EWeapon::BloodMagic));
  auto& passive = dynamic_cast<WeaponPassiveBloodMagic&>(*weapon.passive);
  EXPECT_NEAR(passive.rollCooldown, 1.6667f, 1e-3f);

  Draws({0.01});
  Kill("FireStaff");  // another source never stacks, even on a lucky draw
  EXPECT_EQ(passive.stacks, 0);
  Draws({0.05});
  Kill("BloodMagic");  // the draw must be below the chance
  EXPECT_EQ(passive.stacks, 0);

  // The clock has not moved since the missed draw, so this stack also shows that a miss starts no
  // cooldown.
  Draws({0.049});
  Kill("BloodMagic");
  EXPECT_EQ(passive.stacks, 1);
  MyTime::time += 1.0f;  // past 0.6 s, within 1.667 s
  Kill("BloodMagic");
  EXPECT_EQ(passive.stacks, 1);
  // 1.7 s after the first stack. The kill refused at 1.0 s did not restart the cooldown, or this
  // one would be refused too.
  MyTime::time += 0.7f;
  Kill("BloodMagic");
  MyTime::time += 1.7f;
  Kill("BloodMagic");
  EXPECT_EQ(passive.stacks, 3);

  // One named modifier of +3, not 1 + 2 + 3.
  ASSERT_EQ(stats.movingStats.count("BloodMagic"), 1u);
  EXPECT_FLOAT_EQ(MaxHealthFlat(), 3);
  EXPECT_FLOAT_EQ(procs, 3);

  // Cleanup frees the passive, so what it leaves behind is read from the stat inventory and the
  // proc count: a kill after it must change neither.
  weapon.Cleanup();
  EXPECT_EQ(weapon.passive, nullptr);
  MyTime::time += 5;
  // A draw of 0 after a long wait would stack if the passive were still listening.
  Draws({0.0});
  Kill("BloodMagic");
  EXPECT_FLOAT_EQ(MaxHealthFlat(), 3) << "no kills counted after cleanup";
  EXPECT_FLOAT_EQ(procs, 3);
}

// The hook returns a null inventory and the lifetime hook is empty, so the passive has to check
// both before use and still raise its own count.
TEST_F(WeaponPassiveTest, BloodMagicWithoutAPlayerStillCountsItsStacks) {
  WeaponPassiveBloodMagic::playerStatInventory = [] { return static_cast<StatInventory*>(nullptr); };
  WeaponPassiveBloodMagic::addLifetimeStat = nullptr;
  WeaponBase weapon(Weapon(EWeapon::BloodMagic));
  Draws({0.0});
  Kill("BloodMagic");
  EXPECT_EQ(dynamic_cast<WeaponPassiveBloodMagic&>(*weapon.passive).stacks, 1);
}

TEST_F(WeaponPassiveTest, DiceSixesRaiseOnlyTheDiceWeaponsCritChance) {
  WeaponBase dice(Weapon(EWeapon::Dice));
  WeaponBase other(Weapon(EWeapon::FireStaff));
  const float base = dice.GetValue(EStat::CritChance);

  ProjectileDice::A_RollSix.Raise();
  MyTime::time += 1.0f;
  ProjectileDice::A_RollSix.Raise();  // within the cooldown: counts once
  EXPECT_EQ(dynamic_cast<WeaponPassiveDice&>(*dice.passive).stacks, 1);

  // One stack exists already, so 19 more sixes, each 1.7 s apart and past the cooldown, make 20.
  for (int i = 1; i < 20; ++i) {
    MyTime::time += 1.7f;
    ProjectileDice::A_RollSix.Raise();
  }
  EXPECT_EQ(dynamic_cast<WeaponPassiveDice&>(*dice.passive).stacks, 20);
  // Twenty stacks add 0.1 in all, which is 0.005 a stack.
  EXPECT_NEAR(dice.GetValue(EStat::CritChance), base + 0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(other.GetValue(EStat::CritChance), base);
  StatAccumulator acc;
  stats.ApplyModifiers(EStat::CritChance, acc);
  EXPECT_FLOAT_EQ(acc.flat, 0) << "the player's crit chance is untouched";
}

}  // namespace
