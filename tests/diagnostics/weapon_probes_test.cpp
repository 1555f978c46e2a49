// The weapon probes on a booted stage: the lightning staff's bounce entry put back as found, the
// tracked fire staff attack returning (and timing out when it never ends), the kinds' projectile
// classes and the reduced-hit rule.
#include "diagnostics/probes/weapon_probes.h"

#include <gtest/gtest.h>

#include <string>

#include "combat/projectile_melee.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "core/data/weapon_data.h"
#include "core/stats/player_stats_new.h"
#include "core/time/my_time.h"
#include "diagnostics/booted_stage.h"
#include "engine/routines/routines.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "world/map_generation_controller.h"

namespace {

TEST(WeaponProbeRulesTest, ProjectileClassesMatchTheirKindAndDerivedClassesAndAurasHaveNone) {
  // A plain TEST has no fixture to clear the engine, so the scene is reset here before objects are
  // created and again once the two projectiles are no longer needed.
  engine::Engine::Reset();
  auto* cringe = engine::GameObject::Create("cringe")->AddComponent<ProjectileCringeSword>();
  auto* axe = engine::GameObject::Create("axe")->AddComponent<ProjectileAxe>();
  using weaponprobes::IsKindsProjectile;
  // The same object matches two kinds, so the class check has to accept derived classes; comparing
  // exact types would break the hero sword's line.
  EXPECT_TRUE(IsKindsProjectile(EWeapon::CorruptSword, cringe));
  EXPECT_TRUE(IsKindsProjectile(EWeapon::HeroSword, cringe));  // derived from the hero sword's
  EXPECT_FALSE(IsKindsProjectile(EWeapon::HeroSword, axe));
  EXPECT_TRUE(IsKindsProjectile(EWeapon::Axe, axe));
  for (EWeapon aura : {EWeapon::Aura, EWeapon::Frostwalker, EWeapon::DragonsBreath}) {
    EXPECT_FALSE(IsKindsProjectile(aura, axe));
    EXPECT_FALSE(IsKindsProjectile(aura, cringe));
  }
  EXPECT_FALSE(IsKindsProjectile(EWeapon::Axe, nullptr));
  engine::Engine::Reset();

  // With a base damage of 8 the limit is 8 x 0.75 = 6, and the comparison is strict: 6 counts as a
  // full hit, 5.99 as a reduced one.
  WeaponData data;
  data.damage = 8;
  EXPECT_FALSE(weaponprobes::IsReducedHit(6.0f, data));  // exactly 0.75 x
  EXPECT_TRUE(weaponprobes::IsReducedHit(5.99f, data));
  EXPECT_FALSE(weaponprobes::IsReducedHit(8.0f, data));

  EXPECT_FLOAT_EQ(weaponprobes::SpotsFor(EWeapon::Flamewalker).target, -2);
  EXPECT_FLOAT_EQ(weaponprobes::SpotsFor(EWeapon::Mine).target, 1.5f);
  EXPECT_FLOAT_EQ(weaponprobes::SpotsFor(EWeapon::BluetoothDagger).second, 4);
  EXPECT_TRUE(weaponprobes::SpotsFor(EWeapon::LightningStaff).oneBounce);
  EXPECT_FLOAT_EQ(weaponprobes::SpotsFor(EWeapon::Bow).target, 3);
  EXPECT_FLOAT_EQ(weaponprobes::SpotsFor(EWeapon::Bow).second, 0);
}

using WeaponProbes = harnesstest::BootedStageTest;

// The probes are routines and need a live object to run on; the controller serves as that host, so
// a stage must be booted before this is called.
MapGenerationController* Controller() {
  return engine::FindObjectOfType<MapGenerationController>();
}

TEST_F(WeaponProbes, TheLightningStaffProbeBouncesOnceAndPutsTheEntryBackAsFound) {
  Boot();
  RunSeconds(3);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->playerStats);
  PlayerStatsNew& stats = *player->inventory->playerStats;
  // The value differs from the 1 that the probe sets, so both the change and the restoring can be
  // seen.
  stats.stats[EStat::ProjectileBounces] = 2.5f;
  Controller()->StartRoutine(weaponprobes::ProbeWeapon(*player, EWeapon::LightningStaff));
  // One second in, the probe must still be running and holding the entry at 1; the check after the
  // next six seconds sees it finished.
  RunSeconds(1);
  EXPECT_FLOAT_EQ(stats.stats[EStat::ProjectileBounces], 1);
  RunSeconds(6);
  const auto result = With("LightningStaff probe:");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_NE(result[0].text.find("target=True, secondTarget=True"), std::string::npos) << result[0].text;
  EXPECT_FLOAT_EQ(stats.stats[EStat::ProjectileBounces], 2.5f);
}

TEST_F(WeaponProbes, TheTrackedAttackReturnsWithinItsTimeoutAndAnEndlessOneIsReportedAtTwelveSeconds) {
  Boot();
  RunSeconds(3);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_NE(player, nullptr);
  Controller()->StartRoutine(weaponprobes::ProbeAttackTimeout(*player));
  // The extra second leaves room for the report even if the attack uses up its whole timeout.
  RunSeconds(weaponprobes::kAttackTimeout + 1);
  auto lines = With("Tracked attack timeout probe:");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("returned=True"), std::string::npos) << lines[0].text;

  // With the game paused the attack never ends: the line comes at the timeout.
  MyTime::Pause();
  const float started = Now();
  Controller()->StartRoutine(weaponprobes::ProbeAttackTimeout(*player));
  // Frames go on while the game is paused, and the probe's wait has to keep counting through them,
  // or no report would come.
  RunSeconds(weaponprobes::kAttackTimeout + 1);
  // Unpausing comes before the assertions, because a failed ASSERT leaves the test at once and
  // would skip it.
  MyTime::Unpause();
  lines = With("Tracked attack timeout probe:");
  // The first run's line is still in the log, so two are expected and the paused run's is the
  // second.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].text.find("returned=False, elapsed=12"), std::string::npos) << lines[1].text;
  // The line's own time is compared, not only the elapsed value in its text: for a 12 second
  // timeout it must come between 11.8 and 12.2 seconds after the start.
  EXPECT_NEAR(lines[1].time - started, weaponprobes::kAttackTimeout, 0.2f);
}

}  // namespace
