// Enemies around a real player body: spawns in the ring around the player, the chase, and a boss
// that fell below the stage rising again near the player.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "core/data/enemy_data.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_template.h"
#include "support/player_scene.h"
#include "world/map_info.h"

namespace {

using testsupport::PlayerStage;

// Each test starts from an empty engine with a real player at the origin on a built floor, and
// ends by throwing all of it away. Enemies come from `manager`, which takes their bodies from the
// pool manager and their kind from the registry.
class EnemyPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer({0, 0, 0});
    stage->gameManager->whatIsGroundAndObjects = stage->groundMask();
    MapInfo::SetBounds({-30, -1, -30}, {30, 10, 30});
    auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    pools->enemyPrefab = EnemyTemplate::Create();
    manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    manager->summonerController = std::make_unique<SummonerController>();
    manager->summonerController->stageTime = 600;
    registry = std::make_unique<testsupport::TestRegistry>();
    registry->AddEnemy(EEnemy::Skeleton, 30);
    kind = registry->data.GetEnemyData(EEnemy::Skeleton);
    // The pools are built when their manager starts, so `enemyPrefab` has to be set before these
    // steps. The timer below must be above 0 for the enemies to act.
    stage->RunSteps(2);
    stage->gameManager->gameTimer = 1;
  }
  void TearDown() override {
    registry.reset();
    stage.reset();
    engine::Engine::Reset();
  }
  // Height is dropped, so bodies whose centres sit at different heights still compare by ground
  // distance.
  float PlayerDistance(const Enemy& e) const {
    engine::Vector3 d = e.GetCenterPosition() - stage->player.rb->position();
    d.y = 0;
    return d.magnitude();
  }

  std::unique_ptr<PlayerStage> stage;
  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<EnemyData> kind;
  EnemyManager* manager = nullptr;
};

TEST_F(EnemyPlayerTest, RingSpawnsStandOnTheStageAndChaseThePlayer) {
  for (int i = 0; i < 10; ++i) {
    Enemy* e = manager->SpawnEnemy(*kind, 0, false, EEnemyFlag::None, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->target.get(), stage->player.rb);
    EXPECT_NEAR(e->GetBottomPosition().y, 0, 0.05f);
    // The bounds reach 30 m, so the 2 m inset leaves 28; the extra 0.01 allows for rounding.
    EXPECT_LE(std::abs(e->GetCenterPosition().x), 28.01f) << "inside the stage box inset by 2 m";
    EXPECT_LE(std::abs(e->GetCenterPosition().z), 28.01f);
  }
  Enemy* first = manager->enemies.at(0).get();
  stage->RunSteps(40);  // the rise
  const float before = PlayerDistance(*first);
  stage->RunSteps(50);
  EXPECT_LT(PlayerDistance(*first), before - 1) << "it runs at the player";
}

TEST_F(EnemyPlayerTest, ABossBelowTheStageRisesAgainNearThePlayer) {
  Enemy* boss = manager->SpawnBoss(EEnemy::Skeleton, 0, EEnemyFlag::Boss, {20, 0, 0}, 1);
  ASSERT_NE(boss, nullptr);
  stage->RunSteps(110);
  // The spawn rise must be over here, or the teleport seen after the fall would prove nothing.
  ASSERT_FALSE(boss->IsTeleporting());
  const float hp = boss->hp;
  boss->rb->SetIsKinematic(true);
  // Transform and body are both moved, so neither still holds the old place; -15 is well under the
  // stage's lower bound of -1.
  boss->transform().SetPosition({20, -15, 0});
  boss->rb->SetPosition({20, -15, 0});
  // Makes the position check due at once, so a single step is enough to see it.
  boss->nextVerifyTime = 0;
  stage->RunSteps(1);
  EXPECT_TRUE(boss->IsTeleporting()) << "rising near the player";
  stage->RunSteps(110);
  EXPECT_FALSE(boss->IsTeleporting());
  EXPECT_NEAR(boss->GetBottomPosition().y, 0, 0.1f);
  // Unchanged hp and a count of one show the same boss was moved, not replaced by a new one.
  EXPECT_EQ(boss->hp, hp);
  EXPECT_TRUE(boss->gameObject().activeSelf());
  EXPECT_EQ(manager->GetNumEnemies(), 1);
}

}  // namespace
