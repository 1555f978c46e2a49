// The items' homing projectile on a small combat stage: its speed and life from the player's
// stats, its launch and flight hits through the player's other-damage record, the ground, its
// target search, and its drift without a target.
#include "items/item_projectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/weapon_utility.h"
#include "core/pools/pool_components.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "items/item_effects.h"
#include "items/item_no_implementation.h"
#include "support/item_stage.h"

namespace {

using engine::Vector3;

// Records every hit the on-hit pass hands it.
class RecordingOnHitItem : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  // Holds copies, because the record passed in can be overwritten by a later hit.
  std::vector<DamageContainer> seen;
  bool HasOnHitEffectProc() override { return true; }
  void ProcOnHitEffects(DamageContainer& dc) override { seen.push_back(dc); }
};

// Builds a stage with one projectile and the pool it returns to. Make has to run before Launch or
// stage, as both rely on what it creates.
class ItemProjectileTest : public testing::Test {
 protected:
  void Make(StatModifierList stats = {}) {
    world = std::make_unique<itemtest::ItemStage>(7, std::move(stats));
    engine::GameObject* go = engine::GameObject::Create("Ghost");
    // The object waits inactive, and the launch switches it on. Whether it is active afterwards is
    // how the tests tell a flight from an ended one.
    go->SetActive(false);
    projectile = go->AddComponent<ItemProjectile>();
    pool = std::make_shared<GameObjectPool>(nullptr, nullptr, nullptr, nullptr, 1, 10);
  }
  void TearDown() override { world.reset(); }

  void Launch(Vector3 at, float damage = 10, float proc = 1, int index = 0, float duration = 5,
              float range = 30) {
    // Read before Set, so that lifetimes can be measured from the moment of the launch.
    launchedAt = MyTime::time;
    projectile->Set(at, damage, proc, "Ghost", pool, index, 1, duration, range);
  }
  combattest::CombatStage& stage() { return world->stage; }

  std::unique_ptr<itemtest::ItemStage> world;
  // Owned by its game object, not by the fixture.
  ItemProjectile* projectile = nullptr;
  std::shared_ptr<GameObjectPool> pool;
  float launchedAt = 0;
};

// A flat 1 on the speed multiplier doubles the usual step of 0.5 to 1 per physics step. The five
// steps last 0.1 s in all, which is less than upTime, so they are measured during the rise.
TEST_F(ItemProjectileTest, ThePlayersProjectileSpeedSetsItsStepAndItsRise) {
  Make({MakeStatModifier(EStat::ProjectileSpeedMultiplier, EStatModifyType::Flat, 1)});
  stage().player->transform().SetPosition({0, 40, 0});  // far: no search finds anything near
  Launch({0, 0, 0});
  EXPECT_FLOAT_EQ(projectile->finalProjectileSpeed, 1);
  EXPECT_FLOAT_EQ(projectile->upTime, 0.25f);
  for (int i = 0; i < 5; ++i) {
    const Vector3 before = projectile->transform().position();
    world->Steps(1);
    EXPECT_NEAR((projectile->transform().position() - before).magnitude(), 1, 1e-4) << "step " << i;
  }
}

TEST_F(ItemProjectileTest, ItsLifeFollowsTheDurationMultiplierInGameTimeAndStandsWhilePaused) {
  Make({MakeStatModifier(EStat::DurationMultiplier, EStatModifyType::Flat, 0.5f)});
  Launch({0, 0, 0});
  // The duration of 5 is scaled by 1 + 0.5, which gives 7.5.
  EXPECT_FLOAT_EQ(projectile->expirationTime - launchedAt, 7.5f);
  world->Steps(10);
  MyTime::Pause();
  const Vector3 held = projectile->transform().position();
  const float heldTime = MyTime::time;
  world->Steps(600);  // twelve seconds of paused frames
  EXPECT_EQ(projectile->transform().position(), held) << "paused, it does not move";
  EXPECT_FLOAT_EQ(MyTime::time, heldTime);
  EXPECT_TRUE(projectile->gameObject().activeSelf()) << "paused, it does not age";
  MyTime::Unpause();
  // A negative value means still flying. About 365 steps of life remain after the first ten, so
  // 500 are enough, and a flight that never ended would fail the check below.
  float endedAt = -1;
  for (int i = 0; i < 500 && endedAt < 0; ++i) {
    world->Steps(1);
    if (!projectile->gameObject().activeSelf()) endedAt = MyTime::time;
  }
  // The end is only noticed at a physics step, so it may be off by one step, with a little room
  // for rounding.
  EXPECT_NEAR(endedAt - launchedAt, 7.5f, engine::Time::fixedDeltaTime() * 1.01f);
  EXPECT_EQ(pool->CountInactive(), 1) << "back in its pool";
}

// The launch itself tests for overlaps, so an enemy around the starting point is hit inside Set.
// The hit must carry the coefficient of this launch, 0.35, and takes 12 of the dummy's 100 health.
TEST_F(ItemProjectileTest, LaunchedInsideAnEnemyItHitsDuringTheLaunchAtThatLaunchsProcCoefficient) {
  Make();
  Enemy* dummy = stage().AddDummy({0, 1, 0});
  std::vector<DamageContainer> hits;
  // The handler stores a copy, since the projectile fills the same record again for other hits.
  const auto token = Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) { hits.push_back(dc); });
  Launch({0, 1, 0}, 12, 0.35f);
  Enemy::A_Damage.RemoveToken(token);
  ASSERT_EQ(hits.size(), 1u) << "before any physics step";
  EXPECT_FLOAT_EQ(hits[0].procCoefficient, 0.35f);
  EXPECT_EQ(hits[0].damageSource, "Ghost");
  EXPECT_FLOAT_EQ(dummy->hp, 100 - 12);
  EXPECT_FALSE(projectile->gameObject().activeSelf());
  // Compares addresses: the projectile has to use the shared record itself and not a copy of it.
  EXPECT_EQ(projectile->reuseDc, &WeaponUtility::OtherDc()) << "the player's other-damage record";
}

TEST_F(ItemProjectileTest, OfTwoOverlappingEnemiesTheLivingOneIsHit) {
  Make();
  // Runs once with the dead enemy added first and once second, so the result cannot depend on the
  // order in which the overlap test returns the colliders.
  for (int deadFirst = 0; deadFirst < 2; ++deadFirst) {
    SCOPED_TRACE(deadFirst ? "dead added first" : "dead added second");
    Enemy* a = stage().AddDummy({0, 1, 0});
    Enemy* b = stage().AddDummy({0.2f, 1, 0});
    Enemy* dead = deadFirst ? a : b;
    Enemy* alive = deadFirst ? b : a;
    dead->hp = 0;
    // Out of both at the launch, then set down where they overlap: the step's overlap test walks
    // every collider it finds.
    Launch({0.1f, 5, 0});
    projectile->transform().SetPosition({0.1f, 1, 0});
    world->Steps(1);
    EXPECT_FLOAT_EQ(alive->hp, 90);
    EXPECT_FLOAT_EQ(dead->hp, 0);
    // The next round uses the same positions, so this round's enemies have to be out of the way.
    a->gameObject().SetActive(false);
    b->gameObject().SetActive(false);
    engine::Physics::SyncTransforms();
  }
}

TEST_F(ItemProjectileTest, IntoTheGroundItEndsWithItsHitEffectAndNoDamageUnlessItIgnoresGround) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "ignores ground" : "stopped by ground");
    Make();
    // The drift leads up toward the player high above, through a ground slab.
    stage().player->transform().SetPosition({0, 60, 0});
    stage().AddWall({0, 1.5f, 0}, {40, 0.2f, 40}, combattest::kGround);
    // About 42 units away and so beyond half the range of 30, which means it is never targeted.
    // Its full health shows that the ground hit damages no one.
    Enemy* far = stage().AddDummy({30, 1, 30});
    int effects = 0;
    std::string effectSource;
    ItemEffects::enemyHitEffect = [&](Vector3, Vector3, bool, const std::string& source, bool) {
      ++effects;
      effectSource = source;
    };
    projectile->ignoreGroundCollision = ignore;
    Launch({0, 0, 0});
    // Six steps of 0.5 cover about 3 units, enough to pass the slab at 1.5 when the ground is
    // ignored.
    world->Steps(6);
    EXPECT_EQ(projectile->gameObject().activeSelf(), ignore);
    EXPECT_EQ(effects, ignore ? 0 : 1);
    if (!ignore) EXPECT_EQ(effectSource, "Ghost");
    EXPECT_FLOAT_EQ(far->hp, 100);
    if (ignore) EXPECT_GT(projectile->transform().position().y, 2) << "through the slab";
    // Make builds the new stage before the assignment drops the old one, so the old one is
    // released here to keep two from existing at once.
    world.reset();
  }
}

TEST_F(ItemProjectileTest, TheFirstOfAVolleyTargetsOnlyEnemiesInViewTheOthersAnyWithinHalfTheRange) {
  struct Case {
    int index;
    bool wallBetween;
    float distance;
    bool targets;
  };
  // The range is 30, so the limit lies at 15: a distance of 14 is accepted and 16 is not. The wall
  // only matters for index 0, as index 1 finds its target behind one.
  const Case cases[] = {
      {0, false, 10, true},  {0, true, 10, false}, {1, true, 10, true},
      {1, false, 16, false}, {0, false, 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << (c.wallBetween ? " behind a wall" : "")
                                    << " at " << c.distance);
    Make();
    stage().player->transform().SetPosition({0, 1, -40});
    Enemy* target = stage().AddDummy({c.distance, 1, 0});
    if (c.wallBetween) stage().AddWall({c.distance / 2, 1, 0}, {0.4f, 8, 8}, combattest::kGround);
    // Contact with the wall must not end the flight before the target is read.
    projectile->ignoreGroundCollision = true;
    Launch({0, 1, 0}, 10, 1, c.index, 5, 30);
    world->Steps(1);
    EXPECT_EQ(projectile->targetEnemy.get() == target, c.targets);
    world.reset();
  }
}

TEST_F(ItemProjectileTest, WithoutATargetItDriftsTowardThePlayerAndSearchesTwiceASecondAtMost) {
  Make();
  const Vector3 player{20, 1, 0};
  stage().player->transform().SetPosition(player);
  Launch({0, 1, 0});
  std::vector<float> changes;
  Vector3 direction = projectile->lastDirection;
  for (int i = 0; i < 150; ++i) {
    world->Steps(1);
    if (projectile->lastDirection != direction) {
      changes.push_back(MyTime::time);
      direction = projectile->lastDirection;
      // The direction leads to a point within 8 of the player.
      const Vector3 at = projectile->transform().position() - direction * 0.5f;  // where it was when it chose
      // The remainder of this vector, once its part along the flight is taken away, is the
      // player's distance from the line of flight. A line through a point within 8 of the player
      // cannot pass farther away than 8, and the extra 0.01 covers rounding.
      const Vector3 toPlayer = player - at;
      const float along = Vector3::Dot(toPlayer, direction);
      EXPECT_LE((toPlayer - direction * along).magnitude(), 8.01f);
    }
  }
  // The 150 steps last 3 s, which leaves room for about six changes at one per half second. Fewer
  // than four would mean that the search had stalled.
  ASSERT_GE(changes.size(), 4u);
  for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i] - changes[i - 1], 0.5f - 1e-4f);
}

TEST_F(ItemProjectileTest, ItsHitRunsTheOnHitItemsAndAddedDamageRaisesIt) {
  Make();
  auto recording = std::make_unique<RecordingOnHitItem>(EItem::Zorver, &world->items());
  // The inventory takes ownership below, so this pointer is what lets the test read the records
  // afterwards.
  RecordingOnHitItem* item = recording.get();
  item->amount = 1;
  world->items().items[EItem::Zorver] = std::move(recording);
  world->items().itemsWithOnHitProcs.Add(EItem::Zorver);
  world->items().itemsWithOnHitSorted.push_back(EItem::Zorver);
  Enemy* dummy = stage().AddDummy({0, 1, 4});
  // The player stands behind the launch point and the enemy ahead of it, so drifting toward the
  // player would not reach the enemy.
  stage().player->transform().SetPosition({0, 1, -2});
  Launch({0, 1, 0}, 10, 1);
  // Added after the launch, since Set brings the base damage: 10 + 5 = 15 for both the enemy's
  // loss and the recorded hit.
  projectile->AddDamage(5);
  // The limit of 200 steps is 4 s, inside the projectile's life of 5 s, so an inactive projectile
  // here has hit and not expired.
  for (int i = 0; i < 200 && projectile->gameObject().activeSelf(); ++i) world->Steps(1);
  EXPECT_FLOAT_EQ(dummy->hp, 100 - 15);
  ASSERT_EQ(item->seen.size(), 1u);
  EXPECT_EQ(item->seen[0].damageSource, "Ghost");
  EXPECT_FLOAT_EQ(item->seen[0].procCoefficient, 1);
  EXPECT_FLOAT_EQ(item->seen[0].damage, 15);
}

// Set leaves the target and the next search time alone. A projectile that is launched again
// therefore starts out chasing the old target and waits until the old time before it searches.
TEST_F(ItemProjectileTest, ALaunchKeepsTheLastFlightsTargetAndSearchTime) {
  Make();
  Enemy* dummy = stage().AddDummy({0, 1, 6});
  projectile->ignoreGroundCollision = true;
  Launch({0, 1, 0});
  world->Steps(1);
  ASSERT_EQ(projectile->targetEnemy.get(), dummy);
  const float nextFind = projectile->nextFindTime;
  // Switched off by hand in place of a hit, so the dummy is still alive for the second launch.
  projectile->gameObject().SetActive(false);
  Launch({0, 1, -3});
  EXPECT_EQ(projectile->targetEnemy.get(), dummy);
  EXPECT_FLOAT_EQ(projectile->nextFindTime, nextFind);
}

}  // namespace
