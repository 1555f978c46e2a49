// Straight shots on the combat stage: bounce and pierce books, hits at spawn, wall reflections,
// pauses and timeouts.
#include "combat/projectile_base.h"

#include <gtest/gtest.h>

#include <memory>

#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "support/combat_stage.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "support/engine_fixture.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

class ProjectileTest : public ::testing::Test {
 protected:
  // A weapon whose every hit kills nothing (damage 1 against 100 hp) unless told otherwise.
  std::unique_ptr<WeaponBase> Weapon(int bounces, EAmplificationMode mode, bool canBounce, float damage = 1) {
    auto data = stage->MakeWeaponData();
    data->projectileBounces = bounces;
    data->amplificationMode = mode;
    data->canBounce = canBounce;
    data->damage = damage;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  // Fires one burst of `weapon` and flies it for `steps` steps.
  // The attack object starts on the step after the use, and fires its first shot then.
  void Fire(WeaponBase& weapon, int steps = 60) {
    stage->weapons = {&weapon};
    stage->Steps(2);
    stage->weapons.clear();
    stage->Steps(steps);
  }
  // The first spawned shot of the stage that is still flying.
  ProjectileBase* Live() {
    for (const auto& h : spawned)
      if (ProjectileBase* p = h.get(); p && p->gameObject().activeSelf()) return p;
    return nullptr;
  }
  void NewStage() {
    stage.reset();
    stage = std::make_unique<CombatStage>();
    spawned.clear();
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([this](ProjectileBase* p) { spawned.emplace_back(p); });
  }
  void SetUp() override { NewStage(); }

  std::unique_ptr<CombatStage> stage;
  std::vector<engine::Handle<ProjectileBase>> spawned;
};

TEST_F(ProjectileTest, TheBounceBudgetCountsEnemyHits) {
  struct Case {
    int bounces;
    int damaged;
  };
  for (Case c : {Case{0, 1}, Case{2, 3}}) {
    NewStage();
    Enemy* a = stage->AddDummy({0, 1, 4});
    Enemy* b = stage->AddDummy({4, 1, 6});
    Enemy* d = stage->AddDummy({-4, 1, 8});
    // Each hit kills, so the next target is always one not hit yet.
    auto weapon = Weapon(c.bounces, EAmplificationMode::Bounce, true, 1000);
    size_t linesBefore = combattest::HitLines().size();
    Fire(*weapon);
    int damaged = a->IsDead() + b->IsDead() + d->IsDead();
    EXPECT_EQ(damaged, c.damaged) << "bounces " << c.bounces;
    EXPECT_EQ(Live(), nullptr) << "the flight ended on its last hit";
    EXPECT_EQ(combattest::HitLines().size() - linesBefore, static_cast<size_t>(c.damaged));
  }
}

TEST_F(ProjectileTest, PierceNeverHitsOneEnemyTwiceWhileBounceOnlyBlocksBackToBackHits) {
  Enemy* big = stage->AddDummy({0, 1, 3});
  big->collider->SetRadius(1.5f);
  engine::Physics::SyncTransforms();
  auto pierce = Weapon(5, EAmplificationMode::Pierce, false);
  Fire(*pierce, 10);
  EXPECT_FLOAT_EQ(big->hp, 99) << "one hit although the shot overlapped it for several steps";

  auto bounce = Weapon(5, EAmplificationMode::ShieldStack, false);
  Fire(*bounce, 10);
  EXPECT_FLOAT_EQ(big->hp, 98) << "the last hit enemy is not hit again while it stays the last";
}

TEST_F(ProjectileTest, AnEnemyOverlappingTheSpawnPointIsHitBeforeTheFirstMove) {
  Enemy* close = stage->AddDummy({0, 0.5f, 0.3f});
  auto weapon = Weapon(0, EAmplificationMode::Bounce, false);
  stage->weapons = {weapon.get()};
  stage->Steps(1);
  stage->weapons.clear();
  auto* attackSpawned = &spawned;
  stage->Steps(1);
  ASSERT_EQ(attackSpawned->size(), 1u);
  EXPECT_FLOAT_EQ(close->hp, 99) << "hit in the spawn step";
  EXPECT_EQ(Live(), nullptr);
}

TEST_F(ProjectileTest, AWallHitWithoutANormalAsksTheLongRayOrFliesOnUnchanged) {
  auto weapon = Weapon(3, EAmplificationMode::Bounce, true);
  stage->AddDummy({0, 1, 20});
  Fire(*weapon, 0);
  ProjectileBase* shot = Live();
  ASSERT_NE(shot, nullptr);
  engine::GameObject* wall = stage->AddWall({0, 1, 10}, {10, 10, 1});
  Vector3 before = shot->transform().position();
  shot->HitOther(*wall->GetComponent<engine::Collider>(), Vector3::zero);
  EXPECT_EQ(shot->bounces, 1);
  EXPECT_NEAR(shot->GetMovementDirection().z, -1, 1e-2f) << "mirrored on the wall the 999-unit ray found";

  engine::GameObject* far = stage->AddWall({0, 1, -50}, {1, 1, 1}, combattest::kObject);
  engine::Destroy(wall);
  stage->Frames(1);
  engine::Physics::SyncTransforms();
  shot->direction = Vector3(1, 0, 0);
  before = shot->transform().position();
  shot->HitOther(*far->GetComponent<engine::Collider>(), Vector3::zero);
  EXPECT_EQ(shot->bounces, 2) << "the bounce is used up";
  EXPECT_NEAR(Vector3::Distance(shot->transform().position(), before), 0, 1e-5f) << "left where it was";
  EXPECT_NEAR(shot->GetMovementDirection().x, 1, 1e-5f) << "and flying on unchanged";
}

TEST_F(ProjectileTest, WithoutBouncePermissionAWallEndsTheFlight) {
  stage->AddDummy({0, 1, 12});
  stage->AddWall({0, 1, 6}, {10, 10, 1});
  auto weapon = Weapon(5, EAmplificationMode::Bounce, false);
  size_t linesBefore = combattest::HitLines().size();
  Fire(*weapon, 12);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(Live(), nullptr);
  EXPECT_EQ(combattest::HitLines().size(), linesBefore) << "the enemy behind the wall was never reached";
}

TEST_F(ProjectileTest, APausedGameFreezesFlightsAndTheLifetimeResumes) {
  stage->AddDummy({0, 1, 25});
  auto weapon = Weapon(0, EAmplificationMode::Bounce, false);
  Fire(*weapon, 0);
  ProjectileBase* shot = Live();
  ASSERT_NE(shot, nullptr);
  shot->direction = Vector3(0, 0, -1);  // away from the target, so only the timeout ends it
  stage->Steps(5);
  Vector3 at = shot->transform().position();
  float expires = shot->expirationTime;
  MyTime::Pause();
  stage->Steps(300);
  EXPECT_NEAR(Vector3::Distance(shot->transform().position(), at), 0, 1e-5f);
  EXPECT_TRUE(shot->gameObject().activeSelf()) << "no timeout during the pause";
  MyTime::Unpause();
  stage->Steps(1);
  EXPECT_NEAR(Vector3::Distance(shot->transform().position(), at), 1, 1e-4f) << "speed 1 per step";
  EXPECT_FLOAT_EQ(shot->expirationTime, expires);
  stage->Steps(200);
  EXPECT_FALSE(shot->gameObject().activeSelf()) << "timed out after 3 s of game time";
  EXPECT_TRUE(shot->timedOut);
}

}  // namespace
