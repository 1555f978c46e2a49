// The real program's path (boot scene, the game's content, the default run's stage) with a row of
// target dummies in front of the player: the starting weapon kills them all and every hit is logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "combat/combat_context.h"
#include "run/boot/boot_scene.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/crypto/crypto.h"
#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "run/boot/window_run.h"
#include "player/my_player.h"
#include "progression/saves/simple_encryptor.h"
#include "support/test_run.h"
#include "support/combat_stage.h"
#include "support/data_folder.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"

namespace {

// Boots the game, lets the player arrive, then sets up five dummies and steps frames until all are
// dead or the time is up. Waves are turned off before the long wait, and the log is measured just
// before the fight, so only lines written after that point are judged.
class ArenaTest : public ::testing::Test {
 protected:
  // An empty string means success. Any other text is shown as the failure, and the test body is
  // then skipped.
  void SetUp() override {
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
  }
  void TearDown() override {
    testsupport::EndRealBootTest();
  }
  // As a member it outlives TearDown, so the folder is still there while the game shuts down.
  testsupport::TempFolder temp;
};

TEST_F(ArenaTest, TheStartingWeaponKillsARowOfDummiesAndTheHitsShowInTheLog) {
  testsupport::StartRenderer(true, 1280, 720);
  RegisterBootScene(testsupport::ContentDir());
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
  for (int i = 0; i < 60 && !MyPlayer::Instance; ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(MyPlayer::Instance);
  ASSERT_TRUE(EnemyManager::Instance);
  EnemyManager::Instance->enabledWaves = false;  // the stage's own enemies would draw the weapon's aim
  ASSERT_TRUE(DataServices::findTemplate) << "the boot installs the attack templates";
  ASSERT_TRUE(CombatContext::services.takeProjectile) << "and the pools";
  engine::Engine::RunFrames(300);  // the spawn portal hands over the player

  EnemyData dummyData;
  dummyData.hp = 40;
  const int enemyLayer = engine::LayerMask::NameToLayer("Enemy");
  ASSERT_GE(enemyLayer, 0);
  engine::Vector3 at = MyPlayer::Instance->transform().position();
  std::vector<engine::Handle<Enemy>> dummies;
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* go = engine::GameObject::Create("Dummy" + std::to_string(i));
    go->SetLayer(enemyLayer);
    // Puts the dummies at x offsets -8, -4, 0, 4 and 8, all 10 ahead along z.
    go->transform().SetPosition(at + engine::Vector3(-8 + 4.0f * i, 0, 10));
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    Enemy* enemy = go->AddComponent<Enemy>();
    enemy->id = 1000 + i;
    enemy->enemyData = &dummyData;
    enemy->hp = enemy->maxHp = 40;
    enemy->collider = capsule;
    EnemyManager::Instance->RegisterEnemy(enemy);
    dummies.emplace_back(enemy);
  }
  // Brings the new colliders' positions into the physics world before the first frame queries it.
  engine::Physics::SyncTransforms();
  size_t hitsBefore = combattest::HitLines().size();
  int deadAt = -1;
  // At most 2400 frames, which is 40 s of game time.
  for (int frame = 0; frame < 60 * 40 && deadAt < 0; ++frame) {
    engine::Engine::RunFrame(1.0 / 60);
    bool all = true;
    // All five must be dead in the same frame with their handles still valid, as an empty handle
    // counts as not dead.
    for (auto& d : dummies) all = all && d && d->IsDead();
    if (all) deadAt = frame;
  }
  EXPECT_GE(deadAt, 0) << "every dummy died";
  std::vector<std::string> hits = combattest::HitLines();
  // Fatal on purpose: with no new line, the call to back() below could meet an empty list.
  ASSERT_GT(hits.size(), hitsBefore);
  EXPECT_NE(hits.back().find("with FireStaff"), std::string::npos) << hits.back();
  // rfind with position 0 matches only at the start of the line, so this is a prefix test. It
  // begins at hitsBefore to pass over earlier hits.
  for (size_t i = hitsBefore; i < hits.size(); ++i) EXPECT_EQ(hits[i].rfind("Hit Dummy", 0), 0u) << hits[i];
}

}  // namespace
