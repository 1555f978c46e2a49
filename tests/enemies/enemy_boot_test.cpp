// The stage the program loads gives its enemies what they need without any test wiring: the enemy
// template in the pool, the crowd layers, the effect hub's hooks and the damage-flash setting.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/map_data.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/run_fixture.h"
#include "run/stage/headless_stage.h"

namespace {

// Starts a map through MapController with a registry of one weapon, one character, one enemy kind
// and one map, then looks at what the stage set up by itself. The registry and the scenes must be
// filled in before StartNewMap, and a few frames run before the test reads the active scene and
// EnemyManager::Instance. The test takes one skeleton from its spawn through a hit to its death
// and back out of the manager's count.
class EnemyBootTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    RegisterHeadlessStageScenes();
    registry.AddWeapon(EWeapon::FireStaff);
    registry.AddCharacter(ECharacter::Fox, EWeapon::FireStaff);
    registry.AddEnemy(EEnemy::Skeleton, 40);
    auto config = std::make_shared<RunConfig>();
    config->mapData = registry.AddMap(EMap::Forest, 2);
    MapController::StartNewMap(config);
    engine::Engine::RunFrames(5);
  }
  testsupport::TestRegistry registry;
  testsupport::TestSaves saves;
};

TEST_F(EnemyBootTest, TheLoadedStageSpawnsPooledCrowdEnemiesThatFlashAndDie) {
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "GeneratedMap");
  EnemyManager* manager = EnemyManager::Instance.get();
  ASSERT_NE(manager, nullptr);
  const int enemyLayer = engine::LayerMask::NameToLayer("Enemy");
  // A negative layer number would make the shifts below undefined, so the test stops here.
  ASSERT_GE(enemyLayer, 0);
  // crowdLayers is a mask with one bit per layer; equality also rules out any second crowd layer.
  EXPECT_EQ(engine::Physics::world().crowdLayers(), 1 << enemyLayer);
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(enemyLayer, enemyLayer));
  EXPECT_TRUE(Enemy::showDamageNumbers) << "the stage's effect hub installed its hooks";
  EXPECT_TRUE(Enemy::damageFlashEnabled) << "the stage installed the visuals setting";

  const EnemyData& kind = *registry.data.GetEnemyData(EEnemy::Skeleton);
  Enemy* e = manager->SpawnEnemy(kind, {20, 0, 0}, 0, false, EEnemyFlag::None, false, 1);
  ASSERT_NE(e, nullptr) << "the stage's pool has the enemy template";
  EXPECT_EQ(e->gameObject().layer(), enemyLayer);
  EXPECT_NEAR(e->GetBottomPosition().y, 0, 0.01f) << "standing on the stage floor";
  engine::Engine::RunFrames(60);
  EXPECT_FALSE(e->IsTeleporting());
  DamageContainer dc;
  dc.damage = 10;
  e->DamageFromPlayerWeapon(dc);
  EXPECT_TRUE(e->flashing) << "damage_flash defaults to 1";
  e->Kill("Test");
  // The object is looked at only after these frames: by then it must be inactive and no longer
  // counted.
  engine::Engine::RunFrames(30);
  EXPECT_FALSE(e->gameObject().activeSelf());
  EXPECT_EQ(manager->GetNumEnemies(), 0);
}

}  // namespace
