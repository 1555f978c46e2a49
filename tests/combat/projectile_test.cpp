// Straight shots on the combat stage: bounce and pierce books, hits at spawn, wall reflections,
// pauses and timeouts.
#include "combat/projectile_base.h"
#include "combat/projectile_dexecutioner.h"

#include <gtest/gtest.h>

#include <memory>

#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "support/combat_stage.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy_manager.h"
#include "support/engine_fixture.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Runs weapons against dummies on a simulated stage and checks where the shots went and what they
// damaged. Fire puts a weapon on the stage for two steps, one to use it and one to spawn its first
// shot, then takes it off and lets time run. The spawn event fills the list of handles that Live
// searches for a shot still in flight. Stage, subscription and list belong together, so NewStage
// renews them together, and SetUp calls it before the test body. A step lasts 0.02 s and a plain
// shot moves 1 unit in it, which the step counts below rely on.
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
    // Taking the weapon off the stage keeps it from starting a second burst during the flight, and
    // leaves no pointer to it behind when the test's weapon goes out of scope.
    stage->weapons.clear();
    stage->Steps(steps);
  }
  // The first spawned shot of the stage that is still flying.
  ProjectileBase* Live() {
    // A handle can be empty once its projectile is gone, and a finished shot is merely inactive,
    // so both are passed over. Null therefore means that nothing is flying.
    for (const auto& h : spawned)
      if (ProjectileBase* p = h.get(); p && p->gameObject().activeSelf()) return p;
    return nullptr;
  }
  void NewStage() {
    // The old stage has to be gone before the next one is built. Assigning the new one directly
    // would construct it while the old one still existed.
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
  // The first hit is free and each bounce buys one more: 0 bounces kill 1 enemy, 2 bounces kill 3,
  // which is everyone on the stage.
  for (Case c : {Case{0, 1}, Case{2, 3}}) {
    NewStage();
    Enemy* a = stage->AddDummy({0, 1, 4});
    Enemy* b = stage->AddDummy({4, 1, 6});
    Enemy* d = stage->AddDummy({-4, 1, 8});
    // Each hit kills, so the next target is always one not hit yet.
    auto weapon = Weapon(c.bounces, EAmplificationMode::Bounce, true, 1000);
    // The log is not a member of the stage and may already hold lines from the round before, so
    // the growth is compared and not the size.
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
  // At 1 unit per step a shot needs about three steps to cross this 3-unit sphere, so a missing
  // guard against repeated hits would cost more than 1 hp.
  big->collider->SetRadius(1.5f);
  engine::Physics::SyncTransforms();
  auto pierce = Weapon(5, EAmplificationMode::Pierce, false);
  Fire(*pierce, 10);
  EXPECT_FLOAT_EQ(big->hp, 99) << "one hit although the shot overlapped it for several steps";

  // A second weapon has no cooldown running from the first. The hp carries over, so 98 is 100 less
  // one hit from each of the two shots.
  auto bounce = Weapon(5, EAmplificationMode::ShieldStack, false);
  Fire(*bounce, 10);
  EXPECT_FLOAT_EQ(big->hp, 98) << "the last hit enemy is not hit again while it stays the last";
}

TEST_F(ProjectileTest, AnEnemyOverlappingTheSpawnPointIsHitBeforeTheFirstMove) {
  Enemy* close = stage->AddDummy({0, 0.5f, 0.3f});
  auto weapon = Weapon(0, EAmplificationMode::Bounce, false);
  stage->weapons = {weapon.get()};
  stage->Steps(1);
  // Emptied between the two steps, so the second one runs just the attack that has already started
  // and spawns its single shot.
  stage->weapons.clear();
  auto* attackSpawned = &spawned;
  stage->Steps(1);
  ASSERT_EQ(attackSpawned->size(), 1u);
  EXPECT_FLOAT_EQ(close->hp, 99) << "hit in the spawn step";
  // With no bounces in the budget, the hit at the spawn point is also the last one and ends the
  // flight at once.
  EXPECT_EQ(Live(), nullptr);
}

TEST_F(ProjectileTest, AWallHitWithoutANormalAsksTheLongRayOrFliesOnUnchanged) {
  auto weapon = Weapon(3, EAmplificationMode::Bounce, true);
  // Gives the weapon something in range to fire at, straight along +z, so that the wall added
  // later stands across the path.
  stage->AddDummy({0, 1, 20});
  Fire(*weapon, 0);
  ProjectileBase* shot = Live();
  ASSERT_NE(shot, nullptr);
  engine::GameObject* wall = stage->AddWall({0, 1, 10}, {10, 10, 1});
  Vector3 before = shot->transform().position();
  // A zero normal stands for a contact that gave no surface direction. The shot then has to find
  // the wall with its own ray, here from near the origin to the wall at z 10, and turns from +z to
  // -z.
  shot->HitOther(*wall->GetComponent<engine::Collider>(), Vector3::zero);
  EXPECT_EQ(shot->bounces, 1);
  EXPECT_NEAR(shot->GetMovementDirection().z, -1, 1e-2f) << "mirrored on the wall the 999-unit ray found";

  // The collider handed over next lies behind at z -50 while the shot will face +x, so the ray has
  // nothing to find.
  engine::GameObject* far = stage->AddWall({0, 1, -50}, {1, 1, 1}, combattest::kObject);
  engine::Destroy(wall);
  // Destroying takes effect with the frame, and the sync brings physics up to date. Otherwise the
  // ray could still meet the old wall.
  stage->Frames(1);
  engine::Physics::SyncTransforms();
  shot->direction = Vector3(1, 0, 0);
  // Taken again after the frame, so that the distance below measures what HitOther does and
  // nothing else.
  before = shot->transform().position();
  shot->HitOther(*far->GetComponent<engine::Collider>(), Vector3::zero);
  EXPECT_EQ(shot->bounces, 2) << "the bounce is used up";
  EXPECT_NEAR(Vector3::Distance(shot->transform().position(), before), 0, 1e-5f) << "left where it was";
  EXPECT_NEAR(shot->GetMovementDirection().x, 1, 1e-5f) << "and flying on unchanged";
}

TEST_F(ProjectileTest, WithoutBouncePermissionAWallEndsTheFlight) {
  stage->AddDummy({0, 1, 12});
  stage->AddWall({0, 1, 6}, {10, 10, 1});
  // Five bounces are in the budget, but canBounce is false, and that alone decides at a wall.
  auto weapon = Weapon(5, EAmplificationMode::Bounce, false);
  size_t linesBefore = combattest::HitLines().size();
  // Twelve steps would carry an unhindered shot to the enemy at z 12. The wall in between starts
  // at z 5.5.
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
  // 300 steps are 6 s, twice the shot's 3 s of life, so a lifetime that ran on real steps would
  // end here.
  stage->Steps(300);
  EXPECT_NEAR(Vector3::Distance(shot->transform().position(), at), 0, 1e-5f);
  EXPECT_TRUE(shot->gameObject().activeSelf()) << "no timeout during the pause";
  MyTime::Unpause();
  stage->Steps(1);
  EXPECT_NEAR(Vector3::Distance(shot->transform().position(), at), 1, 1e-4f) << "speed 1 per step";
  // The expiry is a point in game time. That clock stands still during a pause, so the stored
  // value needs no shifting afterwards.
  EXPECT_FLOAT_EQ(shot->expirationTime, expires);
  // Another 4 s, more than whatever is left of the 3 s lifetime.
  stage->Steps(200);
  EXPECT_FALSE(shot->gameObject().activeSelf()) << "timed out after 3 s of game time";
  EXPECT_TRUE(shot->timedOut);
}

TEST_F(ProjectileTest, TheAttackSitsAtItsOffsetAndShotsStartAtItsHeightWithTheCameraRotation) {
  stage->player->transform().SetPosition({2, 0, 0});
  stage->playerForward = Vector3(1, 0, 0);
  stage->AddDummy({2, 3, 10});
  auto data = stage->MakeWeaponData();
  // Different x and y values tell the two uses apart. The shot takes just the height, (2,0,0) to
  // (2,3,0), while the attack takes the whole offset, (3,3,0). The offset is added along the world
  // axes and does not turn with the player's forward.
  data->spawnOffset = Vector3(1, 3, 0);
  WeaponBase weapon(data);
  std::vector<Vector3> spawnedAt;
  // The position is noted inside the event, before later steps can move the shot.
  WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda(
      [&](ProjectileBase* p) { spawnedAt.push_back(p->transform().position()); });
  Fire(weapon, 0);
  ASSERT_EQ(spawnedAt.size(), 1u);
  EXPECT_NEAR(Vector3::Distance(spawnedAt[0], Vector3(2, 3, 0)), 0, 1e-4f) << "player + up x spawnOffset.y";
  ASSERT_EQ(spawned.size(), 1u);
  WeaponAttack* attack = spawned[0]->weaponAttack.get();
  ASSERT_NE(attack, nullptr);
  EXPECT_NEAR(Vector3::Distance(attack->transform().position(), Vector3(3, 3, 0)), 0, 1e-4f) << "player + offset";
  EXPECT_FLOAT_EQ(WeaponUtility::GetWeaponRange(weapon), 30);
  // This flag is global and would reach into other tests, so it is put back right after the check.
  // EXPECT, unlike ASSERT, goes on after a failure, so the reset still runs.
  FinalFightController::isFightingFinalBoss = true;
  EXPECT_FLOAT_EQ(WeaponUtility::GetWeaponRange(weapon), 30 * 1.33f);
  FinalFightController::isFightingFinalBoss = false;
  stage->Steps(200);
  EXPECT_FALSE(attack->gameObject().activeSelf()) << "back in its pool duration + 0.5 s after the burst";
}

TEST_F(ProjectileTest, TheCloseEnemyGateSkipsSpawnsThatStillCount) {
  auto data = stage->MakeWeaponData();
  data->onlySpawnWhenCloseEnemies = true;
  data->projectiles = 5;
  // With no time between shots the five spawns fall together, which lets one step show the whole
  // burst.
  data->burstTime = 0;
  (void)data->Init();
  WeaponBase weapon(data);
  stage->AddDummy({0, 1, 50});  // out of range
  // The counter is static and keeps running across tests, so it is compared with its value before
  // the shot.
  int64_t queries = EnemyTargeting::queriesRun;
  Fire(weapon, 1);
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(EnemyTargeting::queriesRun, queries + 1) << "one check answers the whole burst";
  EXPECT_GE(weapon.usedWeaponAtTime, 10) << "the cooldown ran";

  stage->AddDummy({0, 1, 5});
  // Moves game time past the cooldown, since the skipped burst has used the weapon just as a fired
  // one would.
  MyTime::time += 5;
  Fire(weapon, 1);
  EXPECT_EQ(spawned.size(), 5u) << "an enemy in range: every spawn goes ahead";
}

TEST_F(ProjectileTest, TheExecutionersZoneStrikesOnceAtSpawnAndExecutesByChance) {
  auto data = stage->MakeWeaponData(EWeapon::Dexecutioner);
  data->attack = "attacks/Dexecutioner";
  data->spawnOffset = Vector3(0, 0, 1.5f);
  data->attackDuration = 0.6f;
  (void)data->Init();
  WeaponBase weapon(data);
  Enemy* ordinary = stage->AddDummy({0, 1, 3}, 100);
  Enemy* boss = stage->AddDummy({0.5f, 1, 4.5f}, 1000, EEnemyFlag::Boss);
  Enemy* far = stage->AddDummy({0, 1, 12}, 100);
  MyRandom::random = std::make_unique<engine::SystemRandom>(1);
  // Every roll gives 0.05, which makes the execution certain and the test independent of a seed.
  struct Scripted : engine::SystemRandom {
    Scripted() : engine::SystemRandom(0) {}
    double Sample() override { return 0.05; }  // below the one-in-ten chance: execute
  };
  MyRandom::random = std::make_unique<Scripted>();
  Fire(weapon, 1);
  // Done ahead of the first ASSERT, which would leave the function on failure and let the scripted
  // generator leak into other tests.
  MyRandom::random.reset();
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_TRUE(ordinary->IsDead()) << "executed";
  EXPECT_FLOAT_EQ(boss->hp, 1000 - 20) << "a boss takes 2 % of its maximum";
  EXPECT_FLOAT_EQ(far->hp, 100) << "beyond the zone";
  ProjectileBase* zone = spawned[0].get();
  ASSERT_NE(zone, nullptr);
  stage->player->transform().SetPosition({5, 0, 0});
  // The zone follows the player in the frame update. Its x becomes 5 plus 1.5 times the strike
  // direction, 1.5 being the forward part of the spawn offset.
  stage->Frames(1);
  auto* strike = dynamic_cast<ProjectileDexecutioner*>(zone);
  ASSERT_NE(strike, nullptr);
  EXPECT_NEAR(zone->transform().position().x, 5 + strike->attackDir.x * 1.5f, 1e-3f) << "glued to the player";
  EXPECT_FLOAT_EQ(boss->hp, 980) << "the strike happens once";
  // 40 steps are 0.8 s, past the attack duration of 0.6 s.
  stage->Steps(40);
  EXPECT_FALSE(zone->gameObject().activeSelf()) << "times out after the weapon's duration";
}

}  // namespace
