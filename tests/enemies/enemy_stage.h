#pragma once
// A stage for enemy tests: a fresh engine and run statics, layers Ground 8 / Object 9 / Enemy 10,
// a 400 x 400 m floor, a game manager that is playing (its timer already running), a pool manager
// with the enemy template, the enemy manager, a data registry with a plain kind, and the clock
// driver. Frames are one physics step long (50 Hz), so game time moves 0.02 s per frame.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/enemy_data.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_template.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/run_fixture.h"
#include "world/map_info.h"

namespace enemytest {

inline constexpr int kGround = 8, kObject = 9, kEnemy = 10;
inline constexpr double kFrame = 0.02;

class EnemyStageTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    engine::LayerMask::SetLayerName(kGround, "Ground");
    engine::LayerMask::SetLayerName(kObject, "Object");
    engine::LayerMask::SetLayerName(kEnemy, "Enemy");
    DriveClock();
    MapInfo::SetBounds({-200, -1, -200}, {200, 10, 200});
    floor = engine::GameObject::Create("Floor");
    floor->SetLayer(kGround);
    floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    floor->transform().SetPosition({0, -0.5f, 0});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = 1 << kGround;
    gm->whatIsGroundAndObjects = (1 << kGround) | (1 << kObject);
    gm->whatIsEnemy = 1 << kEnemy;
    gm->StartPlaying();
    gm->gameTimer = 1;  // no player here to run it; the enemies only need it above 0
    pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    pools->enemyPrefab = EnemyTemplate::Create();
    manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    manager->summonerController = std::make_unique<SummonerController>();
    manager->summonerController->stageTime = 600;  // no final swarm unless a test starts it
    data = Kind(EEnemy::Skeleton, 100);
    Frames(1);  // the pools are built when their manager starts
  }

  // A kind in the registry with its hp; everything else at the data defaults.
  std::shared_ptr<EnemyData> Kind(EEnemy id, int hp) {
    registry.AddEnemy(id, hp);
    return registry.data.GetEnemyData(id);
  }
  Enemy* Spawn(engine::Vector3 at = {0, 0, 0}, EEnemyFlag flag = EEnemyFlag::None, int wave = 0,
               bool force = false, const EnemyData* kind = nullptr) {
    return manager->SpawnEnemy(kind ? *kind : *data, at, wave, force, flag, false, 1);
  }
  // Spawned and risen (its 0.75 s rise is over).
  Enemy* Risen(engine::Vector3 at = {0, 0, 0}, EEnemyFlag flag = EEnemyFlag::None, const EnemyData* kind = nullptr) {
    Enemy* e = Spawn(at, flag, 0, true, kind);
    Seconds(e && e->teleportTime > 1 ? 2.1f : 0.8f);
    return e;
  }
  static void Frames(int n) { engine::Engine::RunFrames(n, kFrame); }
  static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
  static DamageContainer Hit(float damage, float proc = 0) {
    DamageContainer dc;
    dc.damage = damage;
    dc.procCoefficient = proc;
    return dc;
  }
  int WaveSum() const {
    int sum = 0;
    for (const auto& [wave, n] : manager->waveEnemies) sum += n;
    return sum;
  }

  testsupport::TestRegistry registry;
  engine::GameObject* floor = nullptr;
  GameManager* gm = nullptr;
  PoolManager* pools = nullptr;
  EnemyManager* manager = nullptr;
  std::shared_ptr<EnemyData> data;
};

}  // namespace enemytest
