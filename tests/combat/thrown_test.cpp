// Thrown area weapons: the axe's fan, throw and tally payout, the banana's catch, homing, contact
// and tallied hits, and the black hole's pull, wall stop, size limit and fade.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Fixture that fires weapons on a combat stage and watches the results through events: a
// projectile is listed when its spawn event fires, a hit is recorded when Enemy::A_Damage fires,
// and effects are counted through the service hook. A test builds a weapon, fires it with Use,
// then steps the stage or calls the projectile's own methods and reads those records.
class ThrownTest : public ::testing::Test {
 protected:
  // The axe and banana tallies are static, so they are cleared before a test as well as after it;
  // counts left over would otherwise be paid out in the next test.
  void SetUp() override {
    ProjectileAxe::ResetTally();
    ProjectileBanana::ResetTally();
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda(
        [this](ProjectileBase* p) { spawned.emplace_back(p); });
    // The container arrives by reference, so damage and knockback are copied out during the event.
    // One record stands for one event, however many counted hits it pays for.
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) {
      hits.push_back({e, dc.damage, dc.knockback});
    });
    CombatContext::services.enemyHitEffect = [this](Vector3, Vector3, bool, EWeapon, engine::GameObject*,
                                                    bool sfx) {
      ++effects;
      if (sfx) ++sounds;
    };
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to be gone before the fixture is destroyed.
    Enemy::A_Damage.Clear();
    ProjectileAxe::ResetTally();
    ProjectileBanana::ResetTally();
  }
  // Init runs after the fields are filled in. The zero spawn offset lets tests measure a throw
  // from the player's own position.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, float projectiles = 1, float duration = 3) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = std::string("attacks/") + std::string(engine::EnumToString(kind));
    data->projectiles = projectiles;
    data->attackDuration = duration;
    data->spawnOffset = {0, 0, 0};
    data->spawnProjectileRange = 40;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  // One use; the attack's first step spawns the burst.
  void Use(WeaponBase& weapon) {
    stage->weapons = {&weapon};
    stage->Steps(1);
    // Taken off the stage before the second step, so that step advances the attack already started
    // without the weapon being used again.
    stage->weapons.clear();
    stage->Steps(1);
  }
  // Picks the spawned projectiles of one type in spawn order. The list grows over the whole test,
  // so after a second Use the new projectile is the last entry; a handle that yields null fails
  // the cast and is skipped.
  template <class T>
  std::vector<T*> Spawned() {
    std::vector<T*> out;
    for (auto& h : spawned)
      if (T* p = dynamic_cast<T*>(h.get())) out.push_back(p);
    return out;
  }
  float DamageTo(const Enemy* e) const {
    float sum = 0;
    for (const Hit& h : hits)
      if (h.enemy == e) sum += h.damage;
    return sum;
  }
  // Counts records, not tallied hits: a payout worth three hits adds one.
  int HitsOn(const Enemy* e) const {
    int n = 0;
    for (const Hit& h : hits) n += h.enemy == e;
    return n;
  }

  // Declared ahead of the handles and records, so the stage is built before them and destroyed
  // after them.
  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  std::vector<engine::Handle<ProjectileBase>> spawned;
  struct Hit {
    Enemy* enemy;
    float damage;
    float knockback;
  };
  std::vector<Hit> hits;
  int effects = 0, sounds = 0;
};

// The rows fit a half-span of 12 degrees per axe, capped at 348, with equal gaps between axes. Ten
// axes span -120 to 120 in nine gaps of 240 / 9, so index 1 sits near -93.3. A count of 0 or 1
// gives 0.
TEST(ProjectileAxeAngles, AFanSpreadsEvenlyUpToItsCap) {
  struct Row {
    int index, count;
    float angle;
  };
  const Row rows[] = {
      {0, 1, 0},    {0, 2, -24},   {1, 2, 24},    {0, 10, -120}, {1, 10, -120 + 240.0f / 9},
      {9, 10, 120}, {0, 29, -348}, {28, 29, 348}, {0, 30, -348}, {29, 30, 348},
      {0, 0, 0},    {5, 2, 24},  // an index past the end stays at the edge
  };
  for (const Row& r : rows)
    EXPECT_NEAR(ProjectileAxe::GetAngle(r.index, r.count), r.angle, 1e-3f) << r.index << "/" << r.count;
  // By the same rule 28 axes reach 12 * 28 = 336, still under the cap.
  EXPECT_LT(std::abs(ProjectileAxe::GetAngle(0, 28)), 348) << "the cap is reached at 29 axes";
}

// A single axe has a fan angle of 0, so its target lies on the z axis. The flight is then stepped
// by hand through MyUpdate, which makes the landing time exact.
TEST_F(ThrownTest, AnAxeFliesRadiusTimesOnePointOnePlusThreePointFourInAThirdOfASecondOrStopsShortOfAWall) {
  auto axe = Weapon(EWeapon::Axe);
  Use(*axe);
  auto axes = Spawned<ProjectileAxe>();
  ASSERT_EQ(axes.size(), 1u);
  ProjectileAxe* a = axes[0];
  const float distance = a->projectileRadius * 1.1f + 3.4f;
  EXPECT_FLOAT_EQ(a->forwardOffset, distance);
  EXPECT_NEAR(Vector3::Distance(a->desiredPosition, Vector3(0, 0, distance)), 0, 1e-4f) << "straight ahead";
  MyTime::deltaTime = 0.1f;
  a->MyUpdate();
  a->MyUpdate();
  EXPECT_GT(Vector3::Distance(a->transform().position(), a->desiredPosition), 0.01f)
      << "still flying at 0.2 s";
  MyTime::deltaTime = 0.1001f;  // 0.3 s, past the float rounding of three tenths
  a->MyUpdate();
  EXPECT_NEAR(Vector3::Distance(a->transform().position(), a->desiredPosition), 0, 1e-4f)
      << "landed at 0.3 s";
  a->MyUpdate();
  EXPECT_NEAR(Vector3::Distance(a->transform().position(), a->desiredPosition), 0, 1e-4f) << "and stays";

  // A wall nearer than the throw: the axe lands one radius short of it.
  stage->AddWall({0, 0, 2.5f}, {10, 4, 1});
  // Moves the clock past the weapon's cooldown, so the second use fires.
  MyTime::time += 10;
  Use(*axe);
  axes = Spawned<ProjectileAxe>();
  ASSERT_EQ(axes.size(), 2u);
  // The wall is centred at z 2.5 and is 1 deep, so its near face is at 2.0.
  EXPECT_NEAR(axes[1]->desiredPosition.z, 2.0f - axes[1]->projectileRadius, 1e-3f);
}

// Eight enemies stand 0.2 apart, more than the five effects allowed, and have enough health to
// survive. The payout must merge the counts of three axes into one record per enemy while limiting
// effects and sound over the whole crowd.
TEST_F(ThrownTest, ThreeAxesOnOneEnemyPayOneRecordOfThreeTimesWithOneSoundAndAtMostFiveEffects) {
  std::vector<Enemy*> crowd;
  for (int i = 0; i < 8; ++i) crowd.push_back(stage->AddDummy({-0.7f + 0.2f * i, 1, 1}, 100000));
  auto axe = Weapon(EWeapon::Axe, 3);
  Use(*axe);
  ASSERT_EQ(Spawned<ProjectileAxe>().size(), 3u);
  // Every axe is still near the player: all three count every enemy in the first step after.
  for (ProjectileAxe* a : Spawned<ProjectileAxe>()) a->projectileRadius = 5;
  // Drops whatever the firing steps recorded, so only the next step's payout is measured.
  hits.clear();
  effects = sounds = 0;
  stage->Steps(1);
  ASSERT_EQ(HitsOn(crowd[0]), 1) << "one record per enemy";
  // A single hit computed for comparison. It comes back by reference, so its damage is copied at
  // once.
  DamageContainer& single = WeaponUtility::GetDamageContainer(*axe, nullptr, crowd[0], {0, 0, 1}, -1);
  const float one = single.damage;
  // The 1% tolerance is widened by three hits' worth when the comparison hit is a crit, since its
  // damage is then no plain unit to multiply.
  EXPECT_NEAR(hits[0].damage, 3 * one, one * 0.01f + (single.crit ? one * 3 : 0));
  EXPECT_EQ(hits.size(), crowd.size());
  EXPECT_EQ(effects, 5);
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(ProjectileAxe::lastPayoutEffects, 5);
}

// The tally is keyed by collider, so the payout has to find a living enemy behind each key. It is
// filled by hand here with one valid key and two that must pay nothing, and the missing effect hub
// must not stop the damage.
TEST_F(ThrownTest, AxeAndBananaPayoutsSkipDeadOrUnknownCollidersAndTheBananaPaysWithoutTheHub) {
  Enemy* alive = stage->AddDummy({0, 1, 3}, 100000);
  Enemy* dead = stage->AddDummy({1, 1, 3}, 1);
  auto banana = Weapon(EWeapon::Bananarang);
  Use(*banana);
  auto bananas = Spawned<ProjectileBanana>();
  ASSERT_EQ(bananas.size(), 1u);
  hits.clear();
  // A collider of no enemy and a dead enemy's collider are in the tally too.
  engine::GameObject* stranger = stage->AddWall({20, 0, 0}, {1, 1, 1});
  dead->hp = 0;
  CombatContext::services.enemyHitEffect = nullptr;  // no effect hub
  ProjectileBanana::numTimesEnemiesHitThisTick().Add(alive->collider.get(), 2);
  ProjectileBanana::numTimesEnemiesHitThisTick().Add(dead->collider.get(), 1);
  ProjectileBanana::numTimesEnemiesHitThisTick().Add(stranger->GetComponent<engine::BoxCollider>(), 1);
  // Raised by hand because the tally was filled directly rather than by a damage check.
  ProjectileBanana::hasDamage = true;
  bananas[0]->TryPopDamage();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].enemy, alive);
  EXPECT_EQ(ProjectileBanana::lastPayoutEffects, 0);
  // The payout also drops the keys that paid nothing, so they cannot carry over into a later one.
  EXPECT_TRUE(ProjectileBanana::numTimesEnemiesHitThisTick().empty());
}

TEST_F(ThrownTest, ABananaIsCaughtOnlyAfterHalfASecondWithinHalfItsRadiusAndHomesFullyAfterAbout1point43s) {
  stage->AddDummy({0, 1, 15}, 100000);
  auto banana = Weapon(EWeapon::Bananarang, 1, 10);
  Use(*banana);
  auto bananas = Spawned<ProjectileBanana>();
  ASSERT_EQ(bananas.size(), 1u);
  ProjectileBanana* b = bananas[0];
  // The distance is kept squared: a quarter of the squared radius is the square of half the
  // radius, so a radius of 2 gives 1.
  EXPECT_FLOAT_EQ(b->sqrCollectDistance, b->projectileRadius * b->projectileRadius * 0.25f);
  // The player stands on it: not caught before 0.5 s.
  b->transform().SetPosition(stage->player->transform().position());
  b->CheckHitPlayer();
  EXPECT_TRUE(b->gameObject().activeSelf()) << "not catchable in its first half second";
  // The clock is set exactly to the ready time, so that moment itself must already allow the
  // catch.
  MyTime::time = b->readyToCollectTime;
  b->transform().SetPosition(stage->player->transform().position() +
                             Vector3(b->projectileRadius * 0.49f, 0, 0));
  b->CheckHitPlayer();
  EXPECT_FALSE(b->gameObject().activeSelf()) << "caught within half its radius";

  // Steering: returnTime grows 0.7 per second of steps, so it is 1 after 1/0.7 s.
  MyTime::time += 10;
  Use(*banana);
  ProjectileBanana* c = Spawned<ProjectileBanana>().back();
  // With 0.02 s steps this is 72, since 1.4286 / 0.02 is about 71.4. Stopping two short leaves
  // returnTime under 1, and the three further steps would pass 1, so the last check also shows
  // that it is capped there.
  const int steps = static_cast<int>(std::ceil((1 / 0.7f) / engine::Time::fixedDeltaTime()));
  for (int i = 0; i < steps - 2; ++i) c->MyFixedUpdate();
  EXPECT_LT(c->returnTime, 1);
  for (int i = 0; i < 3; ++i) c->MyFixedUpdate();
  EXPECT_FLOAT_EQ(c->returnTime, 1);
  EXPECT_NEAR(Vector3::Distance(c->movementVelocity.normalized(), c->dirToPlayer), 0, 1e-4f)
      << "fully homing";
}

// The order of calls matters: the radius check must count the enemy before the contact hit starts
// its cooldown, and the payout then adds a second record without being held back by that cooldown.
TEST_F(ThrownTest, ABananasContactHitAndItsTalliedHitCanLandOnOneEnemyInOneFrame) {
  Enemy* target = stage->AddDummy({0, 1, 1.2f}, 100000);
  auto banana = Weapon(EWeapon::Bananarang, 1, 10);
  Use(*banana);
  ProjectileBanana* b = Spawned<ProjectileBanana>().back();
  hits.clear();
  MyTime::time += 1;  // past the cooldown of the contact hit it made on its way out
  b->transform().SetPosition(target->GetCenterPosition());
  // Makes the radius check due at once instead of at its next interval.
  b->nextCheckDamageTime = 0;
  b->CheckRadiusDamage();  // counted (no hit dealt yet, so no cooldown written)
  ASSERT_EQ(ProjectileBanana::numTimesEnemiesHitThisTick().Count(target->collider.get()), 1);
  EXPECT_TRUE(b->HitEnemy(*target->collider));  // the contact hit
  b->TryPopDamage();                            // and the tally late in the frame
  EXPECT_EQ(HitsOn(target), 2);
}

TEST_F(ThrownTest, ABlackHoleDamagesABossWithoutPullingItAndReleasesWhatItPulledWhenItEnds) {
  Enemy* boss = stage->AddDummy({0, 1, 9}, 100000, EEnemyFlag::StageBoss);
  Enemy* minion = stage->AddDummy({1, 1, 9}, 100000);
  // The pull state lives in the movement component, so both dummies need one before the hole can
  // mark them.
  for (Enemy* e : {boss, minion}) e->enemyMovement = e->gameObject().AddComponent<EnemyMovementRb>();
  auto hole = Weapon(EWeapon::BlackHole, 1, 4);
  Use(*hole);
  auto holes = Spawned<ProjectileBlackHole>();
  ASSERT_EQ(holes.size(), 1u);
  ProjectileBlackHole* h = holes[0];
  h->transform().SetPosition({0.5f, 1, 9});
  h->moveTimer = 1;  // landed
  // Both enemies are 0.5 from the hole's centre, well inside this radius, so only the boss flag
  // can explain why one is not pulled.
  h->projectileRadius = 3;
  hits.clear();
  h->nextCheckDamageTime = 0;
  h->CheckDamage();
  EXPECT_EQ(HitsOn(boss), 1);
  EXPECT_EQ(HitsOn(minion), 1);
  for (const Hit& hit : hits) EXPECT_EQ(hit.knockback, 0);
  EXPECT_FALSE(boss->enemyMovement->isBeingSucked());
  EXPECT_TRUE(minion->enemyMovement->isBeingSucked());
  ASSERT_EQ(h->suckedEnemies.size(), 1u);
  MyTime::time = h->expirationTime + 0.1f;
  stage->Steps(1);  // times out, back to its pool
  EXPECT_FALSE(h->gameObject().activeSelf());
  // Releasing has to reach the enemy itself; emptying the hole's list alone would leave the minion
  // marked as pulled.
  EXPECT_FALSE(minion->enemyMovement->isBeingSucked());
  EXPECT_TRUE(h->suckedEnemies.empty());
}

// The hole is thrown at the dummy behind the wall. The fade is then checked by setting the clock
// around the expiry and calling MyUpdate, and the size limit by running TryInit again on an
// oversized hole.
TEST_F(ThrownTest, ABlackHoleStopsShortOfAWallKeepsItsRadiusAndShrinksToNothingOverItsLastThirdOfASecond) {
  stage->AddDummy({0, 1, 20}, 100000);
  stage->AddWall({0, 1, 6}, {10, 6, 1});
  auto hole = Weapon(EWeapon::BlackHole, 1, 4);
  hole->weaponData->maxSizeMultiplier = 1000;
  Use(*hole);
  ProjectileBlackHole* h = Spawned<ProjectileBlackHole>().back();
  const Vector3 d = (Vector3(0, 0, 20) - Vector3::zero).normalized();
  // The wall is centred at z 6 and is 1 deep, which puts its near face at 5.5.
  EXPECT_NEAR(h->desiredPosition.z, 5.5f - h->projectileRadius, 0.05f) << "one radius short of the wall";
  (void)d;
  EXPECT_LE(h->projectileRadius, 17.5f);
  const Vector3 scale = h->transform().localScale();
  const float expiry = h->expirationTime;
  EXPECT_FLOAT_EQ(h->startFadeTime, expiry - 0.3f) << "a life of 4 s fades over its last 0.3 s only";
  MyTime::time = expiry - 0.35f;
  h->MyUpdate();
  EXPECT_NEAR(h->transform().localScale().x, scale.x, 1e-4f);
  // Half of the 0.3 s fade is left, so half the scale must remain.
  MyTime::time = expiry - 0.15f;
  h->MyUpdate();
  EXPECT_NEAR(h->transform().localScale().x, scale.x * 0.5f, 0.02f * scale.x);
  MyTime::time = expiry;
  h->MyUpdate();
  EXPECT_NEAR(h->transform().localScale().x, 0, 1e-4f);

  // A hole scaled past its maximum is set back to it, and its radius to half of that.
  MyTime::time += 20;
  ProjectileBlackHole* big = nullptr;
  hole->weaponData->maxSizeMultiplier = 1000;
  Use(*hole);
  big = Spawned<ProjectileBlackHole>().back();
  big->transform().SetLocalScale(Vector3::one * 50);
  big->projectileRadius = 40;
  // TryInit applies the limit, so it is run again after the scale and radius were forced too high.
  ASSERT_TRUE(big->TryInit(0));
  EXPECT_FLOAT_EQ(big->transform().localScale().x, 35);
  // The radius is not reduced in proportion, which would give 40 * 35 / 50 = 28, but set to half
  // the limited scale.
  EXPECT_FLOAT_EQ(big->projectileRadius, 17.5f);
}

}  // namespace
