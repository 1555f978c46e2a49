#include "player/player_health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "support/stat_run.h"

namespace {

class PlayerHealthTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetStatStatics();
    PlayerHealth::A_Died.Clear();
    PlayerHealth::A_TakeDamage.Clear();
    PlayerHealth::A_Died.AddLambda([this] { events.push_back("died"); });
    PlayerHealth::A_TakeDamage.AddLambda([this](PlayerHealth*, const DamageContainer&, bool shieldDamage) {
      events.push_back(shieldDamage ? "shield hit" : "hit");
    });
  }
  void TearDown() override {
    PlayerHealth::A_Died.Clear();
    PlayerHealth::A_TakeDamage.Clear();
    MyTime::fixedDeltaTime = 0;
  }

  static void Hit(PlayerHealth& health, float damage, const char* source = "Trap") {
    DamageContainer dc;
    dc.damage = damage;
    dc.damageSource = source;
    health.Damage(dc, false);
  }

  testsupport::StatRun run;
  std::vector<std::string> events;
};

struct HitCase {
  const char* name;
  float shield, overheal, maxOverheal;
  int hp;
  float damage;
  float shieldAfter, overhealAfter;
  int hpAfter;
  const char* event;
};

TEST_F(PlayerHealthTest, AHitSpendsShieldThenOverhealThenWholeHitPoints) {
  const HitCase cases[] = {
      {"the shield takes all", 5, 0, 0, 100, 500, 0, 0, 100, "shield hit"},
      {"overheal first", 0, 20, 50, 50, 30, 0, 0, 40, "hit"},
      {"fractions cost a whole point", 0, 0, 0, 10, 2.5f, 0, 0, 7, "hit"},
  };
  for (const HitCase& c : cases) {
    events.clear();
    PlayerHealth health(*run.stats);
    health.shield = c.shield;
    health.overheal = c.overheal;
    health.maxOverheal = c.maxOverheal;
    health.hp = c.hp;
    Hit(health, c.damage);
    EXPECT_EQ(health.shield, c.shieldAfter) << c.name;
    EXPECT_EQ(health.overheal, c.overhealAfter) << c.name;
    EXPECT_EQ(health.hp, c.hpAfter) << c.name;
    EXPECT_EQ(events, (std::vector<std::string>{c.event})) << c.name;
  }
}

TEST_F(PlayerHealthTest, AKillingHitAnnouncesTheDeathBeforeTheHit) {
  PlayerHealth health(*run.stats);
  Hit(health, 150);
  EXPECT_TRUE(health.IsDead());
  EXPECT_EQ(events, (std::vector<std::string>{"died", "hit"}));
  health.KillPlayer();
  EXPECT_EQ(events.size(), 2u) << "the dead do not die again";
}

TEST_F(PlayerHealthTest, ABodyHitStartsACooldownThatBlocksWhileAboveATenth) {
  PlayerHealth health(*run.stats);
  Hit(health, 10, PlayerHealth::externalDamageSource);
  Hit(health, 10, PlayerHealth::externalDamageSource);
  EXPECT_EQ(health.hp, 90);
  MyTime::fixedDeltaTime = 0.06f;
  health.Tick();
  Hit(health, 10, PlayerHealth::externalDamageSource);
  EXPECT_EQ(health.hp, 80);
  Hit(health, 10, "Trap");
  EXPECT_EQ(health.hp, 80) << "the cooldown from the last body hit still runs";
}

TEST_F(PlayerHealthTest, HealingFillsOverhealAtFullHealthAndCarriesFractions) {
  PlayerHealth health(*run.stats);
  health.overheal = 7;
  health.maxOverheal = 10;
  EXPECT_EQ(health.Heal(5, true), 3);
  EXPECT_EQ(health.overheal, 10);

  health.hp = 50;
  EXPECT_EQ(health.Heal(0.4f, false), 0);
  EXPECT_EQ(health.Heal(0.4f, false), 0);
  EXPECT_EQ(health.Heal(0.4f, false), 1);
  EXPECT_EQ(health.hp, 51);
}

TEST_F(PlayerHealthTest, RegenerationIsPointsPerMinuteAndNeverTakesTheLastPoint) {
  PlayerHealth health(*run.stats);
  health.UpdateRegenValues(10);
  EXPECT_FLOAT_EQ(health.healInterval, 6);
  EXPECT_FLOAT_EQ(health.healPerInterval, 1);

  health.UpdateRegenValues(-10);
  health.hp = 1;
  health.healingValue = -2;
  health.Tick();
  EXPECT_EQ(health.hp, 1);
}

}  // namespace
