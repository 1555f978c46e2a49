// Instant hits: the shotgun's falloff and pellets, the sniper's line, ground stop, bullet and aim
// mode, and the scythe's big sweep.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/projectile_instant.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Fires weapons on a bare combat stage and checks what each shot hits. A test builds a weapon from
// an attack template and lends it to the stage for a few steps. Two listeners added in SetUp
// meanwhile record the spawned projectiles and the damage dealt, in order, and the test reads
// those lists. The scythe's big-sweep flag and its ready time are static, so they are reset on
// both sides of a test; the damage listener captures the fixture and is cleared before the fixture
// goes.
class InstantHitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjectileScythe::nextHitIsBig = false;
    ProjectileScythe::nextBigHitReadyTime = 0;
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda(
        [this](ProjectileBase* p) { spawned.emplace_back(p); });
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc.damage}); });
  }
  void TearDown() override {
    Enemy::A_Damage.Clear();
    CombatContext::services.aimRay = nullptr;
    ProjectileScythe::nextHitIsBig = false;
    ProjectileScythe::nextBigHitReadyTime = 0;
  }
  // The zero spawn offset keeps the distances in the tests measured from the player. The fields
  // must be set before Init and before the weapon is built from the data.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, const char* attack, float projectiles = 1) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = attack;
    data->projectiles = projectiles;
    data->spawnOffset = {0, 0, 0};
    data->spawnProjectileRange = 60;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  // The stage uses the weapon only while it is listed, so clearing the list lets later Steps pass
  // time without another shot.
  void Use(WeaponBase& weapon, int steps = 2) {
    stage->weapons = {&weapon};
    stage->Steps(steps);
    stage->weapons.clear();
  }
  // Gives null both when nothing has spawned and when the newest projectile is of another type.
  template <class T>
  T* Last() {
    return spawned.empty() ? nullptr : dynamic_cast<T*>(spawned.back().get());
  }

  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  std::vector<engine::Handle<ProjectileBase>> spawned;
  struct Hit {
    Enemy* enemy;
    float damage;
  };
  std::vector<Hit> hits;
};

// The falloff values fit (radius - distance) / (0.8 x radius), held at 1: at 6 of 10 that is 4 / 8
// = 0.5, and from 2 inwards it is full. A zero radius gives 0 instead of dividing. The pellet
// count is kept between 1 and 20, and NaN also ends at 1.
TEST_F(InstantHitTest, ShotgunFalloffAndPellets) {
  EXPECT_FLOAT_EQ(ProjectileShotgun::Falloff(10, 10), 0);
  EXPECT_FLOAT_EQ(ProjectileShotgun::Falloff(6, 10), 0.5f);
  EXPECT_FLOAT_EQ(ProjectileShotgun::Falloff(2, 10), 1);
  EXPECT_FLOAT_EQ(ProjectileShotgun::Falloff(0.5f, 10), 1);
  EXPECT_FLOAT_EQ(ProjectileShotgun::Falloff(3, 0), 0);
  EXPECT_EQ(ProjectileShotgun::PelletCount(0), 2);
  EXPECT_EQ(ProjectileShotgun::PelletCount(30), 20);
  EXPECT_EQ(ProjectileShotgun::PelletCount(-5), 1);
  EXPECT_EQ(ProjectileShotgun::PelletCount(NAN), 1);
}

TEST_F(InstantHitTest, ShotgunFiresTwoBlastsWhoseDamageGrowsWithProjectiles) {
  // Centre 1.5 from the player: the capsule's near side is 1.0 away, within a fifth of the radius.
  Enemy* close = stage->AddDummy({0, 0, 1.5f}, 10000);
  auto one = Weapon(EWeapon::Shotgun, "attacks/Shotgun", 1);
  EXPECT_EQ(WeaponUtility::GetAttackQuantity(*one), 2);
  // One step more than the default, so that both blasts of the use have spawned before they are
  // counted.
  Use(*one, 3);
  ASSERT_EQ(spawned.size(), 2u);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].enemy, close);
  EXPECT_FLOAT_EQ(hits[0].damage, 10) << "factor 1 for 0 + 1 projectiles";
  EXPECT_EQ(Last<ProjectileShotgun>()->GetRawQuantity(), 0);

  hits.clear();
  stage->Steps(120);
  auto three = Weapon(EWeapon::Shotgun, "attacks/Shotgun", 3);
  Use(*three);
  ASSERT_FALSE(hits.empty());
  EXPECT_FLOAT_EQ(hits[0].damage, 15) << "factor 1.5 for a raw quantity of 2";
}

TEST_F(InstantHitTest, SniperHitsEveryEnemyOnItsLineOnceUpToTheGround) {
  Enemy* a = stage->AddDummy({0, 0, 5});
  Enemy* b = stage->AddDummy({0, 0, 10});
  Enemy* c = stage->AddDummy({0, 0, 30});
  auto sniper = Weapon(EWeapon::Sniper, "attacks/Sniper");
  Use(*sniper);
  auto* shot = Last<ProjectileSniper>();
  ASSERT_NE(shot, nullptr);
  std::vector<Enemy*> hitOrder;
  for (const Hit& h : hits) hitOrder.push_back(h.enemy);
  // The order matters as well as the set: hits are recorded as they are dealt, so the line must
  // work from the nearest enemy outwards.
  EXPECT_EQ(hitOrder, (std::vector<Enemy*>{a, b, c}));
  EXPECT_FLOAT_EQ(shot->maxDistance, 999) << "no ground under the line";
  EXPECT_FALSE(shot->hasHitRaycast);

  // A wall at 20 stops the line: the enemy beyond it is safe; the bullet flies 800 units/s.
  hits.clear();
  stage->AddWall({0, 0, 20}, {10, 10, 1});
  stage->Steps(120);
  Use(*sniper);
  shot = Last<ProjectileSniper>();
  ASSERT_TRUE(shot->hasHitRaycast);
  // The wall is 1 thick and centred at 20, so its near face is at 19.5.
  EXPECT_NEAR(shot->maxDistance, 19.5f, 0.6f);
  hitOrder.clear();
  for (const Hit& h : hits) hitOrder.push_back(h.enemy);
  EXPECT_EQ(hitOrder, (std::vector<Enemy*>{a, b}));
  EXPECT_GT(shot->distTravelled, 0);
  // Two steps of 0.02 s at 800 units/s make 32 units; the bound of 40 leaves room for a little
  // more.
  EXPECT_LE(shot->distTravelled, 800 * 0.05f);
}

TEST_F(InstantHitTest, InAimModeWithNothingUnderTheCrosshairTheSniperShootsAlongTheCameraRay) {
  const Vector3 rayDir = Vector3(1, 0, 1).normalized();
  CombatContext::services.aimRay = [&](engine::Ray& ray, bool& hasCamera) {
    ray = engine::Ray({0, 1, -5}, rayDir);
    hasCamera = true;
    return true;
  };
  // If the camera ray were ignored, this enemy would draw the shot to (0, 0, 1) instead of the
  // ray's (0.71, 0, 0.71).
  stage->AddDummy({0, 0, 5});  // ahead of the player, not under the crosshair
  auto sniper = Weapon(EWeapon::Sniper, "attacks/Sniper");
  Use(*sniper);
  auto* shot = Last<ProjectileSniper>();
  ASSERT_NE(shot, nullptr);
  EXPECT_NEAR(shot->attackDir.x, rayDir.x, 1e-4f);
  EXPECT_NEAR(shot->attackDir.z, rayDir.z, 1e-4f);
}

TEST_F(InstantHitTest, OnlyAnEliteKillArmsTheBigSweepOnceEveryTwoSeconds) {
  auto scythe = Weapon(EWeapon::Scythe, "attacks/Scythe");
  stage->AddDummy({0, 0, 1.5f}, 1);  // not elite
  Use(*scythe);
  EXPECT_FALSE(ProjectileScythe::nextHitIsBig);

  stage->AddDummy({0, 0, 1.5f}, 1, EEnemyFlag::Elite);
  stage->Steps(120);
  Use(*scythe);
  EXPECT_TRUE(ProjectileScythe::nextHitIsBig);
  const float armedUntil = ProjectileScythe::nextBigHitReadyTime;

  // The big sweep: 1.5x wide, 2x damage; it spends the flag, and an elite killed within 2 s of the
  // arming does not re-arm it.
  hits.clear();
  Enemy* tough = stage->AddDummy({0.2f, 0, 1.5f}, 1000);
  stage->AddDummy({-0.2f, 0, 1.5f}, 1, EEnemyFlag::Elite);
  // The next sweep has to fall inside the two seconds; otherwise the second elite kill could
  // rightly arm the flag again and the check below would prove nothing.
  ASSERT_LT(MyTime::time + scythe->GetCooldown(), armedUntil);
  // Moving the clock by hand gets past the cooldown without running steps.
  MyTime::time += scythe->GetCooldown() + 0.05f;
  Use(*scythe);
  auto* big = Last<ProjectileScythe>();
  ASSERT_TRUE(big->isThisHitBig);
  const float bigRadius = big->GetRadius();
  EXPECT_FALSE(ProjectileScythe::nextHitIsBig);
  // Starts at 0 so that a sweep that misses the tough enemy fails the check for 20, which is the
  // base 10 doubled.
  float toughDamage = 0;
  for (const Hit& h : hits)
    if (h.enemy == tough) toughDamage = h.damage;
  EXPECT_FLOAT_EQ(toughDamage, 20);

  hits.clear();
  // 150 steps are 3 s, enough for the cooldown, and the flag is already spent, so this sweep gives
  // the normal radius to compare with.
  stage->Steps(150);
  Use(*scythe);
  auto* normal = Last<ProjectileScythe>();
  EXPECT_FALSE(normal->isThisHitBig);
  EXPECT_FLOAT_EQ(bigRadius, normal->GetRadius() * 1.5f);
  for (const Hit& h : hits)
    if (h.enemy == tough) EXPECT_FLOAT_EQ(h.damage, 10);
}

}  // namespace
