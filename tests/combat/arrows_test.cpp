// Arrows and hopping daggers: the bow's fan, its aim within the stopping distance and its slowing,
// the dagger's hops between enemies and its repeated strikes when it cannot bounce.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/projectile_arrows.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Each test builds a weapon with Weapon(), fires it once with Use() and then reads what the static
// events recorded here: projectiles in spawned, struck enemies in hits and the steps of those hits
// in hitSteps.
class ArrowsTest : public ::testing::Test {
 protected:
  void SetUp() override { Listen(); }
  // A fresh stage: the old one goes first (its teardown resets the engine), then the listeners
  // are added again (a stage starts from cleared static events).
  void FreshStage() {
    stage.reset();
    stage = std::make_unique<CombatStage>();
    // The recorded handles and enemy pointers belong to the stage just destroyed, so they are
    // dropped before anything new is recorded.
    spawned.clear();
    hits.clear();
    hitSteps.clear();
    Listen();
  }
  // baseDir is static and keeps the direction of the last burst, so it is zeroed to stop an
  // earlier test or row from leaking into the next one.
  void Listen() {
    ProjectileArrow::baseDir = Vector3::zero;
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda(
        [this](ProjectileBase* p) { spawned.emplace_back(p); });
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer&) { hits.push_back(e); });
    // This listens to the same event as the line above, so both vectors grow together and
    // hitSteps[i] is the step on which hits[i] was struck.
    Enemy::A_Damage.AddLambda([this](Enemy*, DamageContainer&) { hitSteps.push_back(MyTime::tick); });
  }
  // The damage listeners capture this fixture, so they must be gone before it is destroyed, or the
  // next damage raised would call into a dead object.
  void TearDown() override { Enemy::A_Damage.Clear(); }
  // Arrows of 1.25 units per step (speed 1 + size 1 x 0.25) living 2 s.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, float projectiles, float bouncesOrZero = 0) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = kind == EWeapon::Bow ? "attacks/Bow" : "attacks/BluetoothDagger";
    data->projectiles = projectiles;
    data->projectileSpeed = 1;
    data->attackDuration = 2;
    data->projectileBounces = bouncesOrZero;
    data->spawnOffset = {0, 0, 0};
    data->spawnProjectileRange = 40;
    data->useVision = false;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  // Fires one attack. The weapon is in the stage's list for a single step and is taken out again,
  // so the steps a test runs later cannot start a second attack and blur the counts.
  void Use(WeaponBase& weapon) {
    stage->weapons = {&weapon};
    stage->Steps(1);
    stage->weapons.clear();
    stage->Steps(1);  // the attack's first step spawns the burst
  }
  template <class T>
  std::vector<T*> Spawned() {
    // Picks the recorded projectiles of type T in spawn order. Projectiles already switched off
    // are still returned, which lets tests check that a finished dagger is inactive.
    std::vector<T*> out;
    for (auto& h : spawned)
      if (T* p = dynamic_cast<T*>(h.get())) out.push_back(p);
    return out;
  }

  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  std::vector<engine::Handle<ProjectileBase>> spawned;
  std::vector<Enemy*> hits;
  std::vector<int> hitSteps;
};

TEST(ProjectileArrowAngles, AFanSpreadsEvenlyUpToItsCap) {
  struct Row {
    int index, count;
    float angle;
  };
  // The expected angles fit a half-width of 2.5 degrees per arrow: 5 arrows reach 12.5, 142 reach
  // 355 and 143 reach 357.5, where the cap holds, so 200 arrows start at the same angle. A lone
  // arrow flies straight at 0.
  const Row rows[] = {{0, 1, 0},         {0, 5, -12.5f},     {2, 5, 0},         {4, 5, 12.5f},
                      {0, 143, -357.5f}, {142, 143, 357.5f}, {0, 200, -357.5f}, {0, 142, -355}};
  for (const Row& r : rows)
    EXPECT_NEAR(ProjectileArrow::GetAngle(r.index, r.count), r.angle, 1e-3f) << r.index << "/" << r.count;
}

TEST_F(ArrowsTest, TheReductionStopsTheArrowWithItsDurationAndBoundsTheAim) {
  // The reduction brings 1.25 units per step down to zero over the 2 s life, which is 100 steps:
  // 1.25 / 100 = 0.0125. The mean speed is half the start speed, so an arrow covers 0.625 x 100 =
  // 62.5 units, the limit used by the rows below.
  auto bow = Weapon(EWeapon::Bow, 1);
  EXPECT_FLOAT_EQ(ProjectileUtility::GetArrowSpeed(*bow), 1.25f);
  EXPECT_FLOAT_EQ(ProjectileUtility::GetArrowSpeedReduction(*bow), 0.0125f);
  struct Row {
    const char* what;
    float z;
    bool wall;
    int shot;
  };
  const Row rows[] = {
      {"in sight at 60", 60, false, 1},
      {"at 65, beyond the stopping distance of 62.5", 65, false, 0},
      {"at 60 behind a wall", 60, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FreshStage();
    auto weapon = Weapon(EWeapon::Bow, 3);
    stage->AddDummy({0, 1, r.z}, 1000);
    if (r.wall) stage->AddWall({0, 1, 30}, {20, 6, 1});
    Use(*weapon);
    EXPECT_EQ(static_cast<int>(Spawned<ProjectileArrow>().size()), r.shot * 3)
        << "the whole burst or nothing";
  }
}

TEST_F(ArrowsTest, OneArrowFliesAtTheFeetAndAFanOfFiveSpreadsAboutTheGroundNormal) {
  Enemy* target = stage->AddDummy({6, 1, 8}, 1000);
  auto bow = Weapon(EWeapon::Bow, 1);
  Use(*bow);
  ASSERT_EQ(Spawned<ProjectileArrow>().size(), 1u);
  // The target stands off both axes and the aim goes to its feet, not its centre, so an arrow
  // fired straight ahead or at the body would miss this direction.
  const Vector3 toFeet = (target->GetFeetPosition() - stage->player->transform().position()).normalized();
  EXPECT_NEAR(Vector3::Distance(Spawned<ProjectileArrow>()[0]->transform().forward(), toFeet), 0, 1e-3f);

  spawned.clear();
  MyTime::time += 10;
  auto five = Weapon(EWeapon::Bow, 5);
  Use(*five);
  auto arrows = Spawned<ProjectileArrow>();
  ASSERT_EQ(arrows.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // baseDir is read after the burst, when it holds the direction the five arrows share. The loop
    // expects -12.5, -6.25, 0, 6.25 and 12.5 degrees, so the middle arrow flies exactly along it.
    const Vector3 want =
        engine::Quaternion::AngleAxis(-12.5f + 6.25f * i, Vector3::up) * ProjectileArrow::baseDir;
    EXPECT_NEAR(Vector3::Distance(arrows[static_cast<size_t>(i)]->transform().forward(), want), 0, 1e-3f)
        << i;
  }
}

TEST_F(ArrowsTest, AnArrowsSpeedStaysWithinZeroAndNinetyNine) {
  stage->AddDummy({0, 1, 10}, 1000);
  auto bow = Weapon(EWeapon::Bow, 1);
  Use(*bow);
  ProjectileArrow* a = Spawned<ProjectileArrow>()[0];
  // 500 less one reduction is still above 99, and exactly 99 is expected, so the limit applies
  // after the reduction. Likewise 0.005 is less than the 0.0125 taken off, so the result would be
  // negative without the lower bound.
  a->projectileSpeed = 500;
  a->MyFixedUpdate();
  EXPECT_FLOAT_EQ(a->projectileSpeed, 99);
  a->projectileSpeed = 0.005f;
  a->MyFixedUpdate();
  EXPECT_FLOAT_EQ(a->projectileSpeed, 0);
  a->MyFixedUpdate();
  EXPECT_FLOAT_EQ(a->projectileSpeed, 0);
}

TEST_F(ArrowsTest, ABouncingDaggerAlternatesBetweenTwoEnemiesAndEndsAfterOneHitWithOne) {
  Enemy* a = stage->AddDummy({-1, 1, 4}, 100000);
  Enemy* b = stage->AddDummy({1, 1, 4}, 100000);
  auto dagger = Weapon(EWeapon::BluetoothDagger, 1, 3);
  dagger->weaponData->amplificationMode = EAmplificationMode::Bounce;
  dagger->weaponData->canBounce = true;
  Use(*dagger);
  ASSERT_EQ(Spawned<ProjectileBluetooth>().size(), 1u);
  ProjectileBluetooth* d = Spawned<ProjectileBluetooth>()[0];
  // Sixty steps are 1.2 s, less than the 2 s life, so a dagger that is inactive afterwards ended
  // by using up its hits and not by running out of time.
  stage->Steps(60);
  ASSERT_EQ(hits.size(), 4u) << "1 hit and 3 bounces";
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_NE(hits[i], hits[i - 1]) << "alternates";
  // Both enemies are equally far from the player, so either may be struck first; only the
  // alternation is fixed.
  EXPECT_TRUE(hits[0] == a || hits[0] == b);
  EXPECT_FALSE(d->gameObject().activeSelf());

  // With one enemy there is nothing to hop to.
  FreshStage();
  stage->AddDummy({0, 1, 4}, 100000);
  auto lone = Weapon(EWeapon::BluetoothDagger, 1, 3);
  lone->weaponData->amplificationMode = EAmplificationMode::Bounce;
  lone->weaponData->canBounce = true;
  Use(*lone);
  stage->Steps(60);
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_FALSE(Spawned<ProjectileBluetooth>()[0]->gameObject().activeSelf());
}

TEST_F(ArrowsTest, ADaggerThatCannotBounceStrikesItsOneTargetThreeTimesOnConsecutiveSteps) {
  Enemy* only = stage->AddDummy({0, 1, 4}, 100000);
  stage->AddDummy({2, 1, 4}, 100000);  // there, but never chosen
  // Two bounces that cannot be used as hops become two further strikes, giving 1 + 2 = 3 hits. The
  // chosen enemy is the nearer one, 4 units ahead against about 4.5.
  auto dagger = Weapon(EWeapon::BluetoothDagger, 1, 2);
  dagger->weaponData->canBounce = false;
  Use(*dagger);
  stage->Steps(60);
  ASSERT_EQ(hits.size(), 3u);
  for (Enemy* e : hits) EXPECT_EQ(e, only);
  EXPECT_EQ(hitSteps[1], hitSteps[0] + 1);
  EXPECT_EQ(hitSteps[2], hitSteps[1] + 1);
  EXPECT_FALSE(Spawned<ProjectileBluetooth>()[0]->gameObject().activeSelf());
}

}  // namespace
