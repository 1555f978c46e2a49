// A ten-minute stage played twice with the same seeds ends with the same experience, gold and
// silver. The stage is built as the program builds it (its pickup templates, pools, effect hub,
// pickup manager and the player's pickup sphere); the summoners buy enemies along a timeline; a
// scripted player runs circles and strikes every enemy near it twice a second; the kills' drops,
// merges, powerups, coins and silver play out and fly to the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_template.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/random/random.h"
#include "fx/effect_manager.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"
#include "player/player_movement.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/stage/stage_pickups.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"
#include "world/map_info.h"

namespace {

// The outcome of one run. The defaulted comparison covers every field, so two runs are equal only
// if their leftover pickups match as well as their counts.
struct Totals {
  int xp = 0, gold = 0, silver = 0;
  int kills = 0, collected = 0, listed = 0;
  uint64_t hash = 1469598103934665603ull;  // the listed pickups' places and values
  bool operator==(const Totals&) const = default;
  // Folds raw bytes into the hash one after another, so the order of the calls matters as much as
  // the data, and a float that differs in its last bit shows up. Reading as unsigned char keeps
  // bytes above 127 from being sign-extended, and overflow of the unsigned product wraps by
  // definition.
  void Mix(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  }
};

// Plays one full stage from a freshly reset engine and returns its totals. The services, events,
// random generators and current stage are static, so whatever is replaced or subscribed here could
// otherwise reach into the next run.
Totals PlayStage(int32_t seed) {
  engine::Engine::Reset();
  // Declared outside the inner block so that it outlives the stage and the callbacks that hold a
  // reference to it.
  Totals out;
  // The pickups credit the scripted player's totals.
  const auto saved = std::make_tuple(PickupServices::playerTransform, PickupServices::hasInventory,
                                     PickupServices::addXp, PickupServices::addSilver, PickupServices::changeGold);
  {
    // The inner block destroys the stage before the saved services are restored and the engine is
    // reset again.
    testsupport::PlayerStage stage;
    stage.BuildFloor();
    // A wide field around the floor, so the ring's spawns and the running player stay on ground.
    stage.AddBox("Field", {0, -0.5f, 0}, {200, 1, 200}, testsupport::kGroundLayer);
    stage.AddStageObjects();
    stage.AddPlayer({0, 0, 0});
    stage.gameManager->whatIsGroundAndObjects = stage.groundMask();
    stage.gameManager->whatIsGround = stage.groundMask();
    MapInfo::SetBounds({-60, -1, -60}, {60, 10, 60});
    testsupport::TestRegistry registry;
    for (EEnemy k : {EEnemy::Skeleton, EEnemy::Goblin, EEnemy::Wolf, EEnemy::Ghost, EEnemy::MinibossGolem,
                     EEnemy::GoldenSkeleton, EEnemy::XpSkeleton})
      registry.AddEnemy(k, 30);
    registry.data.GetEnemyData(EEnemy::Goblin)->creditCost = 2;
    registry.data.GetEnemyData(EEnemy::MinibossGolem)->creditCost = 40;
    for (EEnemy k : {EEnemy::Skeleton, EEnemy::Goblin, EEnemy::Wolf, EEnemy::Ghost}) registry.data.GetEnemyData(k)->xp = 2;
    auto timeline = std::make_shared<StageTimeline>();
    // In seconds, matching the main loop: 600 x 50 steps of 0.02 s.
    timeline->stageTime = 600;
    timeline->startEnemies = {EEnemy::Skeleton};
    timeline->minibosses = {EEnemy::MinibossGolem};
    TimelineEvent swarm;
    swarm.eTimelineEvent = ETimelineEvent::ESwarm;
    swarm.timeMinutes = 3;
    swarm.enemies = {EEnemy::Goblin};
    swarm.duration = 20;
    timeline->events = {swarm};
    auto stageData = std::make_shared<StageData>();
    stageData->stageTimeline = timeline;
    MapController::currentStage = stageData;

    // Both generators are seeded before the pools and managers are created, so a draw made while
    // building them already comes from the seeded sequence.
    engine::Random::InitState(seed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
    auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    pools->enemyPrefab = EnemyTemplate::Create();
    auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    // Takes the pools, the hub and the player's root by reference, so all three have to exist by
    // now.
    AddStagePickups(*pools, *hub, *stage.player.root);
    auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    manager->summonerController = std::make_unique<SummonerController>();
    engine::GameObject* root = stage.player.root;
    // Holds a plain pointer into the stage, valid only while the stage lives.
    PickupServices::playerTransform = [root]() -> engine::Transform* { return &root->transform(); };
    PickupServices::hasInventory = [] { return true; };
    PickupServices::addXp = [&out](int v) { out.xp += v; };
    PickupServices::addSilver = [&out](int v) { out.silver += v; };
    PickupServices::changeGold = [&out](int v) { out.gold += v; };
    // Static money state from an earlier run would otherwise carry over, so it is reset before
    // Init subscribes.
    MoneyUtility::ResetState();
    MoneyUtility::Init();
    auto collected = Pickup::A_PickupTriggered.AddLambda([&out](Pickup*) { ++out.collected; });
    auto killed = Enemy::A_EnemyDied.AddLambda([&out](Enemy*, DamageContainer&) { ++out.kills; });
    stage.RunSteps(2);
    stage.gameManager->gameTimer = 1;

    std::vector<Enemy*> near;
    for (int step = 0; step < 600 * 50; ++step) {
      stage.player.driver->input.moveVertical = 1;
      // Computed from the step number instead of being accumulated, so no rounding error builds
      // up; the value grows by about 1.146 per step.
      stage.player.driver->input.rotationHorizontal = static_cast<float>(step) * 0.02f * 57.3f;  // keeps turning
      // The script's weapon: every enemy within 6 m takes a hit of 20 twice a second.
      if (step % 25 == 0) {
        // Targets are gathered first and struck afterwards, because a hit can kill, and a change
        // to the enemy map during the loop could invalidate its iterator.
        near.clear();
        const engine::Vector3 at = stage.player.rb->position();
        for (const auto& [id, e] : manager->enemies)
          if (e && !e->IsDeadOrDyingNextFrame() && (e->GetCenterPosition() - at).magnitude() < 6) near.push_back(e.get());
        for (Enemy* e : near) {
          // A fresh container per enemy, since damage handlers receive it by non-const reference
          // and could alter it for the next target.
          DamageContainer dc(1, "ScriptedBlade");
          dc.damage = 20;
          dc.enemy = e;
          e->DamageFromPlayerWeapon(dc);
        }
      }
      stage.RunSteps(1);
      // Only ever raises the timers to the scripted time, so step 500 guarantees at least 10 s,
      // and a timer that is already ahead is not turned back.
      if (MyTime::stageTimer < static_cast<float>(step) * 0.02f) MyTime::stageTimer = static_cast<float>(step) * 0.02f;
      if (stage.gameManager->gameTimer < static_cast<float>(step) * 0.02f)
        stage.gameManager->gameTimer = static_cast<float>(step) * 0.02f;
    }
    // The leftover pickups are read while the stage still exists. They are mixed in list order, so
    // the same pickups in another order give a different hash.
    if (PickupManager* pickups = PickupManager::Instance.get()) {
      out.listed = pickups->xpList->Count();
      for (Pickup* p : pickups->xpList->pickupsList) {
        const engine::Vector3 v = p->transform().position();
        out.Mix(&v, sizeof v);
        out.Mix(&p->value, sizeof p->value);
      }
    }
    // These handlers write to the local totals, so they must be gone before the function returns.
    Pickup::A_PickupTriggered.RemoveToken(collected);
    Enemy::A_EnemyDied.RemoveToken(killed);
    MoneyUtility::Cleanup();
    MoneyUtility::ResetState();
    MapController::currentStage.reset();
    manager->summonerController.reset();
  }
  // The order must match the tuple built at the top. The last three callbacks all take an int, so
  // a swapped pair could go unnoticed.
  std::tie(PickupServices::playerTransform, PickupServices::hasInventory, PickupServices::addXp,
           PickupServices::addSilver, PickupServices::changeGold) = saved;
  engine::Engine::Reset();
  return out;
}

TEST(PickupDeterminismTest, TwoTenMinuteStagesWithTheSameSeedsEndWithTheSameXpGoldAndSilver) {
  const Totals a = PlayStage(41);
  const Totals b = PlayStage(41);
  std::printf("kills %d collected %d listed %d xp %d gold %d silver %d\n", a.kills, a.collected, a.listed, a.xp,
              a.gold, a.silver);
  // Two runs in which nothing happened would also be equal, so these lower bounds show that the
  // comparison below has something to compare.
  EXPECT_GT(a.kills, 200) << "the script fought";
  EXPECT_GT(a.xp, 100) << "experience reached the player";
  EXPECT_GT(a.gold, 100) << "coins reached the player";
  EXPECT_GE(a.silver, 3) << "silver now and then";
  // Compared field by field so that a failure names the total that drifted.
  EXPECT_EQ(a.kills, b.kills);
  EXPECT_EQ(a.xp, b.xp);
  EXPECT_EQ(a.gold, b.gold);
  EXPECT_EQ(a.silver, b.silver);
  EXPECT_EQ(a.collected, b.collected);
  EXPECT_EQ(a.hash, b.hash);
  // If the seed were ignored, the runs above would still match; a different seed has to change at
  // least one field.
  const Totals c = PlayStage(42);
  EXPECT_FALSE(a == c) << "the seed matters";
}

}  // namespace
