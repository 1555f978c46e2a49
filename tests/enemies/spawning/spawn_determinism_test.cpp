// The same stage played twice with the same seeds ends in the same place: the director, the
// summoners and the ring all draw from the two seeded generators only. A scripted player walks a
// circle on the floor for ten minutes while the stage summoner, a swarm, a miniboss and the final swarm buy
// enemies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_template.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/random/random.h"
#include "player/player_movement.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"
#include "world/map_info.h"

namespace {

// Condenses the end of a run into one number so that two runs can be compared with a single check.
// Each byte is xored in and then multiplied, so the order of the values counts as well as the
// values.
struct Outcome {
  uint64_t hash = 1469598103934665603ull;
  int spawned = 0, alive = 0;
  bool finalSwarm = false;
  void Mix(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  }
  // Hashes the exact bits of the float, with no tolerance: a difference in the last bit of one
  // coordinate changes the result.
  void Mix(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Mix(&bits, sizeof bits);
  }
};

// Builds the whole stage from nothing, plays it and tears it down, so a second call in the same
// process shares only what the resets leave. The inner scope ends the stage and the registry
// before the last engine reset.
Outcome PlayStage(int32_t seed) {
  engine::Engine::Reset();
  Outcome out;
  {
    testsupport::PlayerStage stage;
    stage.BuildFloor();
    stage.AddStageObjects();
    stage.AddPlayer({0, 0, 0});
    stage.gameManager->whatIsGroundAndObjects = stage.groundMask();
    MapInfo::SetBounds({-30, -1, -30}, {30, 10, 30});
    testsupport::TestRegistry registry;
    for (EEnemy k : {EEnemy::Skeleton, EEnemy::Goblin, EEnemy::Wolf, EEnemy::Ghost, EEnemy::MinibossGolem,
                     EEnemy::GoldenSkeleton, EEnemy::XpSkeleton})
      registry.AddEnemy(k, 30);
    registry.data.GetEnemyData(EEnemy::Goblin)->creditCost = 2;
    registry.data.GetEnemyData(EEnemy::MinibossGolem)->creditCost = 40;
    auto timeline = std::make_shared<StageTimeline>();
    timeline->stageTime = 600;
    timeline->checkNewEnemyInterval = 60;
    timeline->startEnemies = {EEnemy::Skeleton};
    timeline->minibosses = {EEnemy::MinibossGolem};
    TimelineEvent swarm;
    swarm.eTimelineEvent = ETimelineEvent::ESwarm;
    swarm.timeMinutes = 3;
    swarm.enemies = {EEnemy::Goblin};
    swarm.duration = 20;
    TimelineEvent miniboss;
    miniboss.eTimelineEvent = ETimelineEvent::EMiniBoss;
    miniboss.timeMinutes = 5;
    timeline->events = {swarm, miniboss};
    auto stageData = std::make_shared<StageData>();
    stageData->stageTimeline = timeline;
    MapController::currentStage = stageData;

    // Both generators are seeded before the pools, the manager and the director exist, so draws
    // made while those are built are repeatable too.
    engine::Random::InitState(seed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
    auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    pools->enemyPrefab = EnemyTemplate::Create();
    auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    manager->summonerController = std::make_unique<SummonerController>();
    stage.RunSteps(2);
    stage.gameManager->gameTimer = 1;

    // A 10-minute stage at 50 steps a second, its swarm and miniboss, then 10 s of final swarm.
    for (int step = 0; step < 610 * 50; ++step) {
      // The heading turns 0.002 rad, about 0.115 degrees, a step, so a full circle takes some 3140
      // steps or 63 s.
      float phase = static_cast<float>(step) * 0.002f;
      stage.player.driver->input.moveVertical = 1;
      stage.player.driver->input.rotationHorizontal = phase * 57.3f;
      stage.RunSteps(1);
      // Only ever raises the timer: at step 500 it is at least 10 s, and a jump further ahead is
      // kept.
      if (MyTime::stageTimer < static_cast<float>(step) * 0.02f)
        MyTime::stageTimer = static_cast<float>(step) * 0.02f;
    }
    out.spawned = manager->id;
    out.alive = manager->GetNumEnemies();
    out.finalSwarm = manager->IsFinalSwarm();
    out.Mix(&out.spawned, sizeof out.spawned);
    out.Mix(&out.alive, sizeof out.alive);
    // Ids and positions go in by iteration order, so the same enemies held in another order give
    // another hash.
    for (const auto& [id, e] : manager->enemies) {
      if (!e) continue;
      out.Mix(&id, sizeof id);
      engine::Vector3 p = e->transform().position();
      out.Mix(p.x);
      out.Mix(p.y);
      out.Mix(p.z);
      out.Mix(e->hp);
    }
    engine::Vector3 p = stage.player.rb->position();
    out.Mix(p.x);
    out.Mix(p.z);
    // currentStage is static and would outlive this scope; the director is released while the
    // registry it drew from still exists.
    MapController::currentStage.reset();
    manager->summonerController.reset();
  }
  engine::Engine::Reset();
  return out;
}

TEST(SpawnDeterminismTest, TheSameSeedsPlayTheSameStageTwice) {
  const Outcome a = PlayStage(41);
  const Outcome b = PlayStage(41);
  std::printf("spawned %d alive %d\n", a.spawned, a.alive);
  // Guards against a hollow pass, since two runs that spawned nothing would also match.
  EXPECT_GT(a.spawned, 100) << "the summoners bought enemies from the ring";
  EXPECT_TRUE(a.finalSwarm);
  EXPECT_EQ(a.spawned, b.spawned);
  EXPECT_EQ(a.alive, b.alive);
  EXPECT_EQ(a.hash, b.hash);
  // Without this, a hash that ignored the enemies, or a stage that ignored its seed, would pass
  // everything above.
  const Outcome c = PlayStage(42);
  EXPECT_NE(a.hash, c.hash) << "the seed matters";
}

}  // namespace
