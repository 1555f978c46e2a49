#include "interactables/graveyard_boss_room.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/time/my_time.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/enemy_stage.h"
#include "engine/render/render.h"
#include "interactables/crypt_interactables.h"
#include "interactables/portals.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// The room with four lamps, its exit, gate and the three moving groups on an enemy stage.
class BossRoomTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    Kind(EEnemy::GhostKing, 1000);
    GameObject* go = GameObject::Create("GraveyardBossRoom");
    go->SetActive(false);
    room = go->AddComponent<GraveyardBossRoom>();
    GameObject* spawn = GameObject::Create("BossSpawn", &go->transform());
    spawn->transform().SetPosition({0, 0, 10});
    room->bossSpawnTransform = &spawn->transform();
    for (int i = 0; i < 4; ++i) {
      GameObject* lamp = GameObject::Create("Lamp", &go->transform());
      lamp->transform().SetPosition({20.0f * (i - 1.5f), 0, -20});
      room->lamps.emplace_back(lamp->AddComponent<BossLamp>());
    }
    exit = GameObject::Create("Exit", &go->transform())->AddComponent<InteractableGhostBossLeave>();
    room->interactableGhostBossLeave = &exit->gameObject();
    gate = GameObject::Create("Gate", &go->transform())->AddComponent<GraveyardBossMetalGate>();
    gate->transform().SetPosition({0, 0, 30});
    room->metalGate = gate;
    for (auto* t : {&room->lava, &room->risingObjects, &room->pillars}) {
      GameObject* part = GameObject::Create("Moving", &go->transform());
      part->transform().SetPosition({0, -5, 0});
      *t = &part->transform();
    }
    defeated =
        InteractableBossSpawner::A_BossDefeated.AddLambda([this](bool final) { defeats.push_back(final); });
    died = GraveyardBossRoom::A_BossDied.AddLambda([this] { ++bossDied; });
    engine::RenderSettings::ambientLight = engine::Color(0.5f, 0.5f, 0.5f, 1);
  }
  void TearDown() override {
    InteractableBossSpawner::A_BossDefeated.RemoveToken(defeated);
    GraveyardBossRoom::A_BossDied.RemoveToken(died);
    CryptBossRoom::darknessLightIntensityMultiplier = 1;
    EnemyStageTest::TearDown();
  }
  void Light(int n) {
    for (int i = 0; i < n; ++i) room->lamps[static_cast<std::size_t>(i)]->Complete();
  }

  GraveyardBossRoom* room = nullptr;
  InteractableGhostBossLeave* exit = nullptr;
  GraveyardBossMetalGate* gate = nullptr;
  std::vector<bool> defeats;
  int bossDied = 0;
  engine::Event<bool>::Token defeated = 0;
  engine::Event<>::Token died = 0;
};

TEST_F(BossRoomTest, TheBossComesThreeSecondsAfterTheRoomStartsWithArmourByTheLampsLit) {
  MyTime::stageTimer = 80;
  Light(1);  // lit before the spawn: it counts
  room->Activate();
  EXPECT_FLOAT_EQ(MyTime::stageTimer, 0) << "the stage timer restarts";
  Seconds(2.9f);
  EXPECT_FALSE(room->hasSpawnedBoss);
  Seconds(0.2f);
  ASSERT_TRUE(room->hasSpawnedBoss);
  Enemy* boss = room->bossEnemy.get();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->enemyData->enemyName, EEnemy::GhostKing);
  EXPECT_TRUE(boss->IsStageBoss());
  EXPECT_TRUE(RsgController::HasSpawnedBossRoomBoss() || !RsgController::Instance)
      << "read through the generator";
  struct Row {
    int lit;
    float armor;
    int markers;
    float light;
  };
  for (const Row& row : {Row{1, 0.95f, 3, 0.7f}, Row{3, 0.6f, 1, 0.9f}, Row{4, 0, 0, 1}}) {
    while (room->lampCount < row.lit) room->LampActivate();
    EXPECT_FLOAT_EQ(boss->armor, row.armor) << row.lit;
    EXPECT_EQ(boss->armorCurrent, row.markers) << row.lit;
    EXPECT_EQ(boss->armorMax, 4);
    EXPECT_NEAR(room->currentLightIntensity, row.light, 1e-5f) << row.lit;
  }
  room->lampCount = 0;
  room->RefreshLighting();
  room->RefreshBossArmor();
  EXPECT_FLOAT_EQ(boss->armor, 0.99f);
  EXPECT_EQ(boss->armorCurrent, 4);
  EXPECT_NEAR(room->currentLightIntensity, 0.6f, 1e-5f);
  EXPECT_NEAR(engine::RenderSettings::ambientLight.r, 0.6f * room->defaultAmbientLight.r, 1e-4f)
      << "from black";
}

TEST_F(BossRoomTest, TheLavaCycleRisesStaysSinksAndRests) {
  room->Activate();
  const Vector3 rest = room->lava->position();
  Seconds(29.9f);
  EXPECT_EQ(room->lavaState, ELavaState::Idle);
  Seconds(0.2f);
  EXPECT_EQ(room->lavaState, ELavaState::Rising);
  Seconds(2.7f);
  EXPECT_NEAR(room->lava->position().y, rest.y, 1e-4f) << "the lava follows the objects 3 s later";
  EXPECT_GT(room->risingObjects->position().y, rest.y + 6);
  Seconds(5.9f);
  EXPECT_EQ(room->lavaState, ELavaState::UpIdle) << "up after 8.5 s";
  EXPECT_NEAR(room->pillars->position().y, rest.y + 13, 1e-3f);
  EXPECT_NEAR(room->lava->position().y, rest.y + 13, 1e-3f);
  Seconds(16.5f);  // 25 s after the rise began
  EXPECT_EQ(room->lavaState, ELavaState::Lowering);
  Seconds(7.6f);
  EXPECT_EQ(room->lavaState, ELavaState::Idle);
  EXPECT_NEAR(room->risingObjects->position().y, rest.y, 1e-3f);
  const float next = room->lavaStartTime - MyTime::time;
  EXPECT_NEAR(next, 30, 0.4f) << "the next rise 30 s after it is back down";
}

TEST_F(BossRoomTest, TheBossDyingMidRiseEndsTheRiseLowersAtOnceAndNoneFollows) {
  room->Activate();
  Seconds(32);
  ASSERT_EQ(room->lavaState, ELavaState::Rising);
  ASSERT_TRUE(room->bossEnemy);
  Light(4);  // no armour left
  room->bossEnemy->Kill("Test");
  Frames(2);
  EXPECT_TRUE(room->isBossDefeated);
  EXPECT_EQ(room->lavaState, ELavaState::Rising) << "a running rise finishes";
  Seconds(7);
  EXPECT_EQ(room->lavaState, ELavaState::Lowering);
  Seconds(8);
  EXPECT_EQ(room->lavaState, ELavaState::Idle);
  Seconds(40);
  EXPECT_EQ(room->lavaState, ELavaState::Idle) << "no rise after the fight";
}

TEST_F(BossRoomTest, TheFightsEndKillsAllOpensTheDoorBringsTheLightBackAndLiftsTheGateOnce) {
  room->Activate();
  Seconds(3.1f);
  Enemy* boss = room->bossEnemy.get();
  ASSERT_NE(boss, nullptr);
  Seconds(2.1f);  // the boss has risen
  Enemy* other = Risen({5, 0, 5});
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(exit->CanInteract());
  Light(4);  // no armour left
  boss->Kill("Test");
  Frames(2);
  EXPECT_EQ(bossDied, 1);
  EXPECT_EQ(defeats, (std::vector<bool>{false}));
  EXPECT_TRUE(other->IsDead()) << "every enemy dies with the boss";
  EXPECT_TRUE(exit->CanInteract());
  EXPECT_NEAR(room->currentLightIntensity, 1, 1e-4f) << "all four lamps were lit";
  EXPECT_FALSE(gate->isOpen);
  Seconds(2.8f);
  EXPECT_FALSE(gate->isOpen);
  Seconds(0.3f);
  EXPECT_TRUE(gate->isOpen) << "3 s after the end";
  Seconds(2.1f);
  EXPECT_NEAR(gate->transform().position().y, 12, 1e-3f);
  Seconds(2);
  EXPECT_NEAR(room->currentLightIntensity, 1, 1e-4f);
  EXPECT_EQ(defeats.size(), 1u);
}

TEST_F(BossRoomTest, ABossThatOnlyLeavesEndsTheFightWithoutItsDeath) {
  room->Activate();
  Seconds(3.1f);
  Enemy* boss = room->bossEnemy.get();
  ASSERT_NE(boss, nullptr);
  boss->ReleaseToPoolNextFrame();
  Frames(2);
  EXPECT_TRUE(room->isBossDefeated);
  EXPECT_EQ(bossDied, 0);
  EXPECT_EQ(defeats, (std::vector<bool>{false}));
  EXPECT_TRUE(exit->CanInteract());
}

TEST_F(BossRoomTest, AfterTheFightTheLightComesBackFromWhereItWasOverFourSeconds) {
  room->Activate();
  Seconds(3.1f);
  ASSERT_TRUE(room->bossEnemy);
  room->BossFightOver();
  EXPECT_NEAR(room->currentLightIntensity, 0.6f, 1e-4f) << "no lamp lit";
  Seconds(0.2f);
  EXPECT_NEAR(room->currentLightIntensity, 0.6f, 1e-4f) << "not before 0.25 s";
  Seconds(2.05f);  // halfway
  EXPECT_NEAR(room->currentLightIntensity, 0.8f, 0.02f);
  Seconds(2.2f);
  EXPECT_NEAR(room->currentLightIntensity, 1, 1e-4f) << "full after 4.25 s";
}

}  // namespace
