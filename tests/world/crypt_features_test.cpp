/*
 * Checks two features of the crypt: a pressure plate that sinks and then moves a blocker, and a
 * spawner that chooses between a snake and a chest. The plate is driven by calling its trigger
 * method with a collider and then running frames of fixed length, so positions can be worked out
 * from the elapsed time. The spawner is driven through static state, its quest hook and the seed
 * flag, set before its room is switched on. Both fixtures put that static state back, because it
 * outlives the test.
 */
#include "world/crypt_features.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"
#include "world/rsg_controller.h"

using engine::GameObject;
using engine::Vector3;

namespace {

class PressurePlateTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Layer names are global, so slot 11 is named only if no Player layer exists yet.
    if (engine::LayerMask::NameToLayer("Player") < 0) engine::LayerMask::SetLayerName(11, "Player");
    plate = GameObject::Create("Plate")->AddComponent<DungeonPressurePlate>();
    plate->transform().SetPosition(Vector3(0, 1, 0));
    blocker = GameObject::Create("Blocker");
    blocker->transform().SetPosition(Vector3(0, 2, 10));
    blocker->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));  // its up is world forward
    plate->blocker = blocker;
    plate->shakePreset = "CryptBlocker";
    // The hook is static and captures this fixture, so TearDown has to clear it before the fixture
    // is gone.
    DungeonPressurePlate::shakeCamera = [this](const std::string& preset) { shakes.push_back(preset); };
    GameObject* body = GameObject::Create("PlayerBody");
    body->SetLayer(engine::LayerMask::NameToLayer("Player"));
    player = body->AddComponent<engine::BoxCollider>();
    GameObject* other = GameObject::Create("Enemy");
    // Keeps the layer it was created with, so the plate has to ignore it.
    stranger = other->AddComponent<engine::BoxCollider>();
  }
  void TearDown() override {
    DungeonPressurePlate::shakeCamera = nullptr;
    EngineTest::TearDown();
  }
  DungeonPressurePlate* plate = nullptr;
  GameObject* blocker = nullptr;
  engine::BoxCollider* player = nullptr;
  engine::BoxCollider* stranger = nullptr;
  std::vector<std::string> shakes;
};

TEST_F(PressurePlateTest, ThePlateSinksOverItsTimeThenTheBlockerJumpsAlongItsUpOnce) {
  plate->OnTriggerEnter(*stranger);
  EXPECT_FALSE(plate->opened) << "only the player's layer opens it";
  plate->OnTriggerEnter(*player);
  ASSERT_TRUE(plate->opened);
  // 0.3 s of 0.55 s: the in-out quadratic at 0.545 has passed half the way.
  engine::Engine::RunFrames(18, 1.0 / 60);
  // t is about 0.545, so eased is 1 - 0.5 * 0.909 * 0.909, about 0.587, and the plate stands near
  // 0.853 on its way from 1 to 0.75.
  const float t = 0.3f / 0.55f, eased = 1 - 0.5f * (2 - 2 * t) * (2 - 2 * t);
  EXPECT_NEAR(plate->transform().position().y, 1 - 0.25f * eased, 2e-3f);
  EXPECT_EQ(blocker->transform().position(), Vector3(0, 2, 10)) << "not before the plate is down";
  // 48 frames make 0.8 s, past the plate's 0.55 s. The blocker has gone 5.5 along z, from 10 to
  // 15.5.
  engine::Engine::RunFrames(30, 1.0 / 60);
  EXPECT_NEAR(plate->transform().position().y, 0.75f, 1e-5f);
  EXPECT_LT((blocker->transform().position() - Vector3(0, 2, 15.5f)).magnitude(), 1e-4f);
  EXPECT_EQ(shakes, (std::vector<std::string>{"CryptBlocker"}));
  // A full second passes after the second entry, time enough for a repeated move or shake to show.
  plate->OnTriggerEnter(*player);
  engine::Engine::RunFrames(60, 1.0 / 60);
  EXPECT_LT((blocker->transform().position() - Vector3(0, 2, 15.5f)).magnitude(), 1e-4f) << "once";
  EXPECT_EQ(shakes.size(), 1u);
}

TEST(DungeonPressurePlate, InOutQuad) {
  EXPECT_FLOAT_EQ(DungeonPressurePlate::InOutQuad(0), 0);
  // The first half is 2 * t * t, giving 0.125 here; the second half mirrors it, so 0.75 gives 1 -
  // 0.125.
  EXPECT_FLOAT_EQ(DungeonPressurePlate::InOutQuad(0.25f), 0.125f);
  EXPECT_FLOAT_EQ(DungeonPressurePlate::InOutQuad(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(DungeonPressurePlate::InOutQuad(0.75f), 0.875f);
  EXPECT_FLOAT_EQ(DungeonPressurePlate::InOutQuad(1), 1);
}

class SnekSpawnerTest : public testsupport::EngineTest {
 protected:
  void TearDown() override {
    DungeonSnekSpawner::achievementDone = nullptr;
    RsgController::isCurrentMapRandomSeed = true;
    EngineTest::TearDown();
  }
};

TEST_F(SnekSpawnerTest, TheSnakeShowsWhileItsQuestIsOpenOnTheStagesOwnSeed) {
  struct Row {
    const char* what;
    // An empty value means there is no save data to ask, which is not the same as an open quest.
    std::optional<bool> done;
    bool ownSeed;
    bool snek, chest;
  };
  const Row rows[] = {
      {"open quest, own seed", false, true, true, false},
      {"quest done", true, true, false, true},
      {"custom seed", false, false, false, true},
      {"no save data: as authored", std::nullopt, true, true, true},
  };
  for (const Row& row : rows) {
    DungeonSnekSpawner::achievementDone = [&row](const std::string& name) -> std::optional<bool> {
      EXPECT_EQ(name, "a_snek");
      return row.done;
    };
    RsgController::isCurrentMapRandomSeed = row.ownSeed;
    GameObject* room = GameObject::Create("Room");
    // Inactive until both objects are assigned, so the spawner finds them when the room is
    // switched on.
    room->SetActive(false);
    auto* spawner = room->AddComponent<DungeonSnekSpawner>();
    spawner->snek = GameObject::Create("Snek", &room->transform());
    spawner->chest = GameObject::Create("Chest", &room->transform());
    room->SetActive(true);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(spawner->snek->activeSelf(), row.snek) << row.what;
    EXPECT_EQ(spawner->chest->activeSelf(), row.chest) << row.what;
    // Removes the room with its children at once, so the next row starts with a new spawner.
    engine::DestroyImmediate(room);
  }
}

}  // namespace
