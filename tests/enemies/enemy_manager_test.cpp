/*
 * Checks the enemy manager's registry across an enemy's whole life, from spawn through hits, death
 * and dissolve to its return to the pool. Spawns pass the caps and the position check, fire their
 * events and only then enter the registry under a rising id; a release takes them out again. The
 * tests drive this through the stage fixture's manager, pools and game state, and advance time in
 * frames or seconds because debuffs, dissolves and releases take effect in later steps. Many watch
 * the static events, whose listeners note what the manager reports at that moment.
 */
#include "enemies/enemy_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy_stage.h"
#include "enemies/enemy_stats.h"
#include <tuple>
#include "enemies/spawning/spawn_positions.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/log/log.h"

namespace {

using enemytest::EnemyStageTest;

// Two limits apply in turn: 550 stops ordinary spawns, then forced ones go on until the pool's 700
// objects are all in use.
TEST_F(EnemyStageTest, CapsBindUnforcedSpawnsAndThePoolBindsAll) {
  // The index modulo 3 spreads the spawns over waves 0 to 2, so the per-wave counts have something
  // to add up.
  for (int i = 0; i < EnemyManager::maxEnemies; ++i) ASSERT_NE(Spawn({0, 0, 0}, EEnemyFlag::None, i % 3), nullptr) << i;
  EXPECT_EQ(manager->GetNumEnemies(), 550);
  EXPECT_TRUE(manager->HasMaxEnemies());
  EXPECT_EQ(Spawn(), nullptr) << "at 550 an unforced spawn gives none";
  EXPECT_EQ(manager->GetNumEnemies(), 550) << "a refused spawn changes nothing";
  for (int i = 550; i < EnemyManager::maxNumEnemiesPooled; ++i) ASSERT_NE(Spawn({0, 0, 0}, EEnemyFlag::None, 7, true), nullptr);
  EXPECT_EQ(manager->GetNumEnemies(), 700);
  EXPECT_EQ(Spawn({0, 0, 0}, EEnemyFlag::None, 7, true), nullptr) << "700 objects in use: even a forced spawn fails";
  EXPECT_EQ(manager->GetNumEnemies(), WaveSum());
  // Wave 7 received just the forced spawns: 700 - 550 = 150.
  EXPECT_EQ(manager->GetEnemiesFromSummoner(7), 150);
  EXPECT_EQ(manager->GetEnemiesFromSummoner(99), 0) << "a wave that never spawned";
}

TEST_F(EnemyStageTest, TheFinalSwarmLowersTheCapTo400ThenTo300) {
  struct Row {
    bool finalSwarm;
    float swarmTime;
    int cap;
  };
  // The second row shows that the timer alone does nothing while the swarm flag is off; 119.9 and
  // 120 pin the exact step from 400 to 300.
  const Row rows[] = {{false, 0, 550}, {false, 500, 550}, {true, 0, 400}, {true, 119.9f, 400}, {true, 120, 300},
                      {true, 1000, 300}};
  for (const Row& r : rows) {
    manager->summonerController->isFinalSwarmStarted = r.finalSwarm;
    MyTime::finalSwarmTimer = r.swarmTime;
    EXPECT_EQ(manager->GetNumMaxEnemies(), r.cap) << r.finalSwarm << " " << r.swarmTime;
  }
  // Enemies above a lowered cap stay; only new unforced spawns are refused.
  MyTime::finalSwarmTimer = 0;
  // With the flag off the cap is 550 again, so all 450 spawns fit before it drops to 400 beneath
  // them.
  manager->summonerController->isFinalSwarmStarted = false;
  for (int i = 0; i < 450; ++i) ASSERT_NE(Spawn(), nullptr);
  manager->summonerController->isFinalSwarmStarted = true;
  EXPECT_EQ(Spawn(), nullptr);
  EXPECT_NE(Spawn({0, 0, 0}, EEnemyFlag::None, 0, true), nullptr);
  EXPECT_EQ(manager->GetNumEnemies(), 451);
}

// Each listener records the registry size at the time of the event. The first spawn sees n=0 and
// the second n=1, so an enemy is not yet counted while its own events run. The interest event
// comes for the boss alone.
TEST_F(EnemyStageTest, SpawnEventsComeInOrderBeforeRegistration) {
  std::vector<std::string> seen;
  Enemy::A_ArmorChanged.AddLambda([&](Enemy*, int cur, int max) {
    seen.push_back("armor " + std::to_string(cur) + "/" + std::to_string(max) + " n=" +
                   std::to_string(manager->GetNumEnemies()));
  });
  Enemy::A_EnemySpawned.AddLambda([&](Enemy*) { seen.push_back("spawned n=" + std::to_string(manager->GetNumEnemies())); });
  Enemy::A_TargetOfInterestSpawn.AddLambda([&](Enemy*) { seen.push_back("interest"); });
  Spawn();
  Spawn({0, 0, 0}, EEnemyFlag::Boss, 0, true);
  EXPECT_EQ(seen, (std::vector<std::string>{"armor 0/0 n=0", "spawned n=0", "armor 0/0 n=1", "spawned n=1", "interest"}));
  EXPECT_EQ(manager->GetNumEnemies(), 2);
  EXPECT_EQ(manager->enemies.count(0), 1u);
  EXPECT_EQ(manager->enemies.count(1), 1u) << "ids count up from 0";
}

TEST_F(EnemyStageTest, AKillDiesOnceDissolvesAndLeavesTheRegistry) {
  Enemy* e = Risen();
  ASSERT_NE(e, nullptr);
  engine::CapsuleCollider* body = e->collider.get();
  std::vector<std::string> seen;
  Enemy::A_EnemyDied.AddLambda([&](Enemy*, DamageContainer&) { seen.push_back("died"); });
  Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer&) { seen.push_back("damage"); });
  e->A_DamageNonStatic.AddLambda([&](Enemy*, DamageContainer&) { seen.push_back("own damage"); });
  Enemy::A_EnemyReleasedFromPool.AddLambda([&](Enemy*) { seen.push_back("released"); });
  DamageContainer dc = Hit(500);
  // The first hit kills. The second hit and the direct EnemyDied call must add no event, as each
  // name is expected once, with the death reported before the damage events of the same hit.
  e->DamageExternal(dc);
  e->DamageExternal(dc);
  e->EnemyDied(dc);
  EXPECT_EQ(seen, (std::vector<std::string>{"died", "damage", "own damage"}));
  Enemy* found = nullptr;
  // The collider stops resolving to the enemy at death, although its object stays active until the
  // dissolve ends.
  EXPECT_FALSE(manager->GetEnemy(body, found));
  // The release must fall between 0.26 s and 0.36 s after the death.
  Seconds(0.26f);
  EXPECT_TRUE(e->gameObject().activeSelf()) << "still dissolving";
  Seconds(0.1f);
  EXPECT_EQ(seen.back(), "released");
  EXPECT_FALSE(e->gameObject().activeSelf());
  EXPECT_EQ(manager->GetNumEnemies(), 0);
  EXPECT_EQ(WaveSum(), 0);
  // The pooled object comes back as a new enemy with a new id, found again by the same collider.
  Enemy* again = Spawn();
  // The pool hands back the same object, so a pointer kept from the old life also points at the
  // new one; the id, 1 instead of 0, tells the lives apart.
  EXPECT_EQ(again, e);
  EXPECT_EQ(again->id, 1u);
  EXPECT_EQ(again->collider.get(), body);
  Seconds(0.8f);
  EXPECT_TRUE(manager->GetEnemy(body, found));
  EXPECT_EQ(found, e);
}

TEST_F(EnemyStageTest, ADoubleReleaseInOneLifeIsIgnored) {
  Enemy* e = Risen();
  // Two releases are now on their way for one life, this one and the one that follows the
  // dissolve. If both went through, the pool would hold the object twice and could hand it to two
  // spawns.
  e->ReleaseToPoolNextFrame();
  DamageContainer dc = Hit(1000);
  e->DamageExternal(dc);  // dies and dissolves while its release is already due
  int released = 0;
  Enemy::A_EnemyReleasedFromPool.AddLambda([&](Enemy*) { ++released; });
  Seconds(0.5f);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(manager->GetNumEnemies(), 0);
  EXPECT_EQ(pools->enemyPool->CountInactive(), 1) << "the object is in the pool once";
  // A release scheduled in a past life never touches the next one.
  Enemy* next = Spawn();
  next->ReleaseToPoolNextFrame();
  ASSERT_EQ(next, e);
  // This ends the life at once while the release scheduled above is still pending; the third spawn
  // then reuses the object, and the frames below let the pending release come due.
  next->ReleaseToPool();
  Enemy* third = Spawn();
  ASSERT_EQ(third, e);
  Frames(3);
  EXPECT_TRUE(third->gameObject().activeSelf());
  EXPECT_EQ(manager->GetNumEnemies(), 1);
}

TEST_F(EnemyStageTest, BossCursesAndMinibossFactors) {
  // Registers data for the ghost so that SpawnBoss can find it by its enum value; Wolf is left
  // without any and gives null below.
  Kind(EEnemy::GhostInvincible, 1000);
  gm->bossCurses = 2;
  Enemy* boss = manager->SpawnBoss(EEnemy::Skeleton, 3, EEnemyFlag::Boss, {0, 0, 0}, 1);
  ASSERT_NE(boss, nullptr);
  // Curses add up before they multiply: 100 x 1.32 = 132, whereas compounding would give 134.56.
  EXPECT_FLOAT_EQ(boss->maxHp, 132) << "1 + 0.16 x 2, not 1.16^2";
  EXPECT_FLOAT_EQ(boss->hp, 132);
  EXPECT_EQ(manager->GetEnemiesFromSummoner(3), 1);
  Enemy* ghost = manager->SpawnBoss(EEnemy::GhostInvincible, 0, EEnemyFlag::Boss, {0, 0, 0}, 1);
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->hp, FLT_MAX) << "the invincible ghost never takes the curse factor";
  EXPECT_EQ(manager->SpawnBoss(EEnemy::Wolf, 0, EEnemyFlag::Boss, {0, 0, 0}, 1), nullptr) << "no data, no boss";
  EXPECT_EQ(manager->SpawnBoss(EEnemy::Skeleton, 0, EEnemyFlag::Boss, SpawnPositions::INVALID_POS, 1), nullptr);

  gm->bossCurses = 0;
  // The factor is picked by minibossCount, 0 to 3 giving 3, 9, 20 and 40; from 4 on it falls back
  // to 1. Curses are zeroed first so that only this factor shows.
  const float factors[] = {3, 9, 20, 40, 1, 1};
  for (int k = 0; k < 6; ++k) {
    manager->summonerController->minibossCount = k;
    Enemy* mini = manager->SpawnBoss(EEnemy::Skeleton, 0, EEnemyFlag::SummonerMiniboss, {0, 0, 0}, 1);
    ASSERT_NE(mini, nullptr);
    EXPECT_FLOAT_EQ(mini->maxHp, 100 * factors[k]) << "miniboss event " << k;
  }
  gm->bossCurses = 1;
  manager->summonerController->minibossCount = 1;
  Enemy* cursedMini = manager->SpawnBoss(EEnemy::Skeleton, 0, EEnemyFlag::SummonerMiniboss, {0, 0, 0}, 1);
  // Event 1 gives 100 x 9 = 900, and one curse makes it 1044.
  EXPECT_FLOAT_EQ(cursedMini->maxHp, 900 * 1.16f) << "the curse factor comes after the miniboss factor";
}

TEST_F(EnemyStageTest, TheStageBossDiedAnnouncementComesOnceWithTheLastBoss) {
  int died = 0;
  // The checks inside the listener require the flag to be set and the list to be emptied before
  // the event is raised.
  EnemyManager::A_StageBossDied.AddLambda([&] {
    ++died;
    EXPECT_TRUE(manager->stageBossIsDead);
    EXPECT_TRUE(manager->stageBosses.empty());
  });
  Enemy* first = manager->SpawnBoss(EEnemy::Skeleton, 0, EEnemyFlag::StageBoss, {0, 0, 0}, 1);
  Enemy* second = manager->SpawnBoss(EEnemy::Skeleton, 0, EEnemyFlag::StageBoss, {5, 0, 0}, 1);
  // A plain Boss is not entered among the stage bosses, so it neither delays the announcement nor
  // leaves; it is the one enemy counted at the end.
  manager->SpawnBoss(EEnemy::Skeleton, 0, EEnemyFlag::Boss, {9, 0, 0}, 1);
  EXPECT_EQ(manager->stageBosses.size(), 2u);
  Seconds(2.1f);
  first->Kill("Test");
  Seconds(0.5f);
  EXPECT_EQ(died, 0) << "one stage boss is left";
  EXPECT_FALSE(manager->stageBossIsDead);
  second->Kill("Test");
  EXPECT_EQ(died, 0) << "announced on the release, not on the death";
  Seconds(0.5f);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(manager->GetNumEnemies(), 1);
}

TEST_F(EnemyStageTest, NothingTicksWhilePausedOrBeforePlayAndNewSpawnsWaitForTheNextPass) {
  Enemy* e = Risen();
  // The queued debuff serves as a probe: it stays in debuffsToAdd until the enemy is stepped, so
  // the queue's size tells whether a step ran.
  e->AddDebuff(EDebuff::Poison, nullptr, 1, 1);
  gm->gameTimer = 0;
  Frames(3);
  EXPECT_EQ(e->debuffsToAdd.size(), 1u) << "no step before play has started";
  gm->gameTimer = 1;
  MyTime::Pause();
  Frames(3);
  EXPECT_EQ(e->debuffsToAdd.size(), 1u) << "no step while paused";
  MyTime::Unpause();
  Frames(1);
  EXPECT_TRUE(e->debuffsToAdd.empty()) << "applied at the end of its step";

  // An enemy spawned by a listener inside the pass is not stepped in that pass.
  Enemy* late = nullptr;
  e->AddDebuff(EDebuff::Burn, nullptr, 1, 1);
  auto token = e->A_DebuffAdded.AddLambda([&](EDebuff) {
    // Keeps the listener from spawning a second enemy if another debuff lands on this one.
    if (late) return;
    late = Spawn({3, 0, 0});
    late->AddDebuff(EDebuff::Poison, nullptr, 1, 1);
  });
  Frames(1);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->debuffsToAdd.size(), 1u) << "it waits for the next pass";
  Frames(1);
  EXPECT_TRUE(late->debuffsToAdd.empty());
  e->A_DebuffAdded.RemoveToken(token);
}

TEST_F(EnemyStageTest, BadInputChangesNothingAndLogsNothing) {
  std::vector<std::string> lines;
  auto listener = engine::Log::AddListener([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  EXPECT_EQ(Spawn(SpawnPositions::INVALID_POS), nullptr);
  // The offset squared is 1e-12, below the 1e-10 limit.
  EXPECT_EQ(Spawn(SpawnPositions::INVALID_POS + engine::Vector3(1e-6f, 0, 0)), nullptr) << "within 1e-10 squared";
  EXPECT_EQ(manager->GetNumEnemies(), 0);
  EXPECT_EQ(manager->id, 0u) << "no id is used up";

  Enemy* e = Risen();
  // An infinite multiplier is held at FLT_MAX and a negative one at 0, so hp stays finite and not
  // negative.
  e->SetSwarmMultiplierHp(std::numeric_limits<float>::infinity());
  EXPECT_EQ(e->hp, FLT_MAX);
  e->SetSwarmMultiplierHp(-1);
  EXPECT_EQ(e->hp, 0);
  e->SetSwarmMultiplierHp(0);
  // Gives the hits below a known start, since the multipliers above have overwritten hp.
  e->hp = e->maxHp = 50;
  DamageContainer nan = Hit(std::numeric_limits<float>::quiet_NaN());
  e->DamageExternal(nan);
  EXPECT_FALSE(std::isnan(e->hp));

  // A listener that damages from inside A_Damage runs the whole intake again, nested.
  int nested = 0;
  auto token = Enemy::A_Damage.AddLambda([&](Enemy* hit, DamageContainer&) {
    // The outer hit and three nested ones take 4 x 5 = 20, and 50 - 20 = 30. The exact result also
    // shows that the NaN hit took nothing.
    if (nested++ < 3) {
      DamageContainer again = Hit(5);
      hit->DamageExternal(again);
    }
  });
  DamageContainer dc = Hit(5);
  e->DamageExternal(dc);
  Enemy::A_Damage.RemoveToken(token);
  EXPECT_FLOAT_EQ(e->hp, 30);

  Enemy* found = nullptr;
  // The cast selects the overload that takes a GameObject.
  EXPECT_FALSE(manager->GetEnemy(static_cast<const engine::GameObject*>(nullptr), found));
  // gtest evaluates the streamed message only on failure, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(lines.empty()) << lines.front();
  engine::Log::RemoveListener(listener);
}

TEST_F(EnemyStageTest, TheLastStagesManagerIsGoneForTheNext) {
  Enemy* e = Risen();
  engine::Destroy(manager->gameObject());
  // Destruction completes with the frame, so Instance is checked after one has passed.
  Frames(1);
  EXPECT_FALSE(EnemyManager::Instance);
  // This enemy outlives its manager, and its release must not reach the next manager's registry.
  e->Kill("Test");
  Seconds(0.5f);  // released with no manager to listen
  auto* next = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
  EXPECT_EQ(EnemyManager::Instance.get(), next);
  EXPECT_EQ(next->GetNumEnemies(), 0);
  EXPECT_EQ(next->id, 0u);
  EXPECT_EQ(Enemy::A_EnemyReleasedFromPool.Count(), 1) << "only the new manager listens";
}

}  // namespace

namespace {

TEST_F(EnemyStageTest, TheRunsGrowthRaisesHpAndResistanceOfNewEnemies) {
  // These hooks are static and outlive the test body, so they are saved here and put back at the
  // end.
  auto saved = std::make_tuple(EnemyStats::hpScalingAddition, EnemyStats::speedScalingAddition,
                               EnemyStats::knockbackResistanceScalingAddition);
  EnemyStats::hpScalingAddition = [] { return 2.0f; };
  EnemyStats::knockbackResistanceScalingAddition = [] { return 1.0f; };
  Enemy* grown = Spawn();
  EXPECT_FLOAT_EQ(grown->maxHp, 300) << "100 x (1 + 2)";
  EXPECT_FLOAT_EQ(EnemyStats::GetKnockbackResistance(*grown), 2);
  // A fatal assertion added above would return before this line and leave the hooks replaced.
  std::tie(EnemyStats::hpScalingAddition, EnemyStats::speedScalingAddition,
           EnemyStats::knockbackResistanceScalingAddition) = saved;
}

}  // namespace

namespace {

TEST_F(EnemyStageTest, AnEnemyThatLeftAliveIsOutOfPlayInThePool) {
  // Shortens the countdown so that the 0.6 s wait below outlasts it; the further 0.8 s covers the
  // sinking.
  data->despawnTime = 0.5f;
  Enemy* e = Risen();
  engine::CapsuleCollider* body = e->collider.get();
  DamageContainer first = Hit(1);
  e->DamageExternal(first);  // starts its countdown
  Seconds(0.6f + 0.8f);      // sinks away
  ASSERT_FALSE(e->gameObject().activeSelf());
  ASSERT_GT(e->hp, 0) << "it left without dying";
  Enemy* found = nullptr;
  EXPECT_FALSE(manager->GetEnemy(body, found));
  EXPECT_EQ(found, nullptr);
  int events = 0;
  // The listeners are added after the first hit, so they count only what the stale one causes.
  Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer&) { ++events; });
  Enemy::A_EnemyDied.AddLambda([&](Enemy*, DamageContainer&) { ++events; });
  DamageContainer stale = Hit(1000);
  e->DamageExternal(stale);
  EXPECT_EQ(events, 0) << "a hit through a stale collider kills nothing in the pool";
  EXPECT_GT(e->hp, 0);
}

}  // namespace
