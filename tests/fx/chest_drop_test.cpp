// The effect hub's kill chests: bosses and the first elite drop for sure, every other kill by a
// roll against a chance that grows with the time since the last rolled chest.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "fx/effect_manager.h"
#include "interactables/chest_templates.h"
#include "interactables/interactable_chest.h"
#include "progression/challenges_tracker.h"
#include "run/run/map_controller.h"
#include "support/run_fixture.h"

namespace {

// Kills enemies of chosen kinds in front of the effect hub and counts the chests that appear. The
// shared random source is replaced by one that returns a set value, so a roll is decided by the
// test and can be placed just under a chance or exactly on it. The stage index, the final-stage
// flag and the modifier names are static state that steers the hub, so they are set before each
// kill and put back afterwards. Chests stay in the scene, so a drop shows as a rise in their
// number.
class FixedRandom : public engine::SystemRandom {
 public:
  explicit FixedRandom(double v) : engine::SystemRandom(0), value(v) {}
  double Sample() override { return value; }
  double value;
};

class ChestDropTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    if (!engine::Tags::Exists("Player")) engine::Tags::Add("Player");
    engine::GameObject* player = engine::GameObject::Create("Player");
    player->SetTag("Player");
    player->transform().SetPosition({0, 0, -10});
    hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    hub->openChestNormal = ChestTemplates::OpenChestNormal();
    MapController::index = 0;
    MapController::isFinalBossStage = false;
    // A draw of 0.99 lies far above the highest chance the tests expect, 0.002 for an elite, so a
    // chest that drops with it cannot have come from a roll.
    random = new FixedRandom(0.99);
    // The shared pointer slot takes ownership; the fixture's own pointer only serves to change the
    // value and is dead after TearDown resets the slot.
    MyRandom::random.reset(random);
  }
  void TearDown() override {
    MyRandom::random.reset();
    MapController::isFinalBossStage = false;
    MapController::index = 0;
    ChallengesTracker::modifierNames.clear();
    RunTest::TearDown();
  }
  Enemy* Kind(EEnemyFlag flags, engine::Vector3 at = {3, 0, 0}) {
    engine::GameObject* go = engine::GameObject::Create("Enemy");
    go->transform().SetPosition(at);
    Enemy* e = go->AddComponent<Enemy>();
    e->enemyFlag = flags;
    return e;
  }
  static std::vector<OpenChest*> Dropped() { return engine::FindObjectsOfType<OpenChest>(); }
  int Chests() { return static_cast<int>(Dropped().size()); }
  bool Drops(Enemy& e) {
    const int before = Chests();
    hub->CheckChestSpawn(e);
    return Chests() > before;
  }

  EffectManager* hub = nullptr;
  FixedRandom* random = nullptr;
};

TEST_F(ChestDropTest, BossesAndTheFirstEliteDropWithoutARoll) {
  struct Case {
    const char* what;
    EEnemyFlag flags;
    int stage;
    bool finalStage;
    bool drops;
  };
  // Each case is run with the losing draw, so "drops" means a sure chest and "rolls" means none.
  // The final-stage row shows that even a boss loses its sure chest there.
  for (Case c : {Case{"a stage boss", EEnemyFlag::StageBoss, 1, false, true},
                 Case{"a boss on the final-boss stage only rolls", EEnemyFlag::FinalBoss, 1, true, false},
                 Case{"an elite on a later stage rolls", EEnemyFlag::Elite, 1, false, false},
                 Case{"a challenge elite rolls", EEnemyFlag::Elite | EEnemyFlag::Challenge, 0, false, false},
                 Case{"an ordinary kill rolls", EEnemyFlag::None, 0, false, false}}) {
    SCOPED_TRACE(c.what);
    MapController::index = c.stage;
    MapController::isFinalBossStage = c.finalStage;
    EXPECT_EQ(Drops(*Kind(c.flags)), c.drops);
  }
  MapController::index = 0;
  MapController::isFinalBossStage = false;
  EXPECT_FALSE(hub->hasSpawnedFirstEliteChest);
  Enemy* eliteBoss = Kind(EEnemyFlag::Elite | EEnemyFlag::StageBoss);
  EXPECT_TRUE(Drops(*eliteBoss));
  EXPECT_FALSE(hub->hasSpawnedFirstEliteChest) << "an elite boss drops as a boss and keeps the first-elite chest";
  EXPECT_TRUE(Drops(*Kind(EEnemyFlag::Elite)));
  EXPECT_TRUE(hub->hasSpawnedFirstEliteChest);
  EXPECT_FALSE(Drops(*Kind(EEnemyFlag::Elite))) << "once";
  EXPECT_FLOAT_EQ(hub->lastChestAtTime, 0) << "sure chests leave the roll's timer";
}

TEST_F(ChestDropTest, TheRolledChanceGrowsWithTheTimeSinceTheLastRolledChest) {
  Enemy* plain = Kind(EEnemyFlag::None);
  Enemy* elite = Kind(EEnemyFlag::Elite);
  hub->hasSpawnedFirstEliteChest = true;
  struct Case {
    float since;
    float chance;
  };
  // The chance rises evenly to 0.001 over 420 s and then stays: 210 s gives 0.001 * 210 / 420 =
  // 0.0005. An elite has twice that, up to 0.002.
  for (Case c : {Case{0, 0}, Case{210, 0.0005f}, Case{420, 0.001f}, Case{900, 0.001f}}) {
    MyTime::time = 1000;
    hub->lastChestAtTime = 1000 - c.since;
    EXPECT_NEAR(hub->GetChestDropChance(*plain), c.chance, 1e-9) << c.since;
    EXPECT_NEAR(hub->GetChestDropChance(*elite), 2 * c.chance, 1e-9) << c.since;
  }
  MyTime::time = 1000;
  // 500 s is past the 420 s rise, so the chance is at its full 0.001.
  hub->lastChestAtTime = 500;
  random->value = 0.00099;  // below 0.001
  EXPECT_TRUE(Drops(*plain));
  EXPECT_FLOAT_EQ(hub->lastChestAtTime, 1000) << "a rolled chest restarts the timer";
  EXPECT_FALSE(Drops(*plain)) << "the chance is 0 right after";
  hub->lastChestAtTime = 500;
  // The draw is taken from the hub's own result, because a float 0.001 widened to double is not
  // the double 0.001 and would miss the exact tie.
  random->value = static_cast<double>(hub->GetChestDropChance(*plain));
  EXPECT_FALSE(Drops(*plain)) << "a draw equal to the chance does not drop";
}

TEST_F(ChestDropTest, TheChestLandsBelowTheHeadFacingThePlayerAndNoneUnderNoItems) {
  engine::LayerMask::SetLayerName(6, "Ground");
  hub->whatIsGround = 1 << 6;
  engine::GameObject* floor = engine::GameObject::Create("Floor");
  floor->SetLayer(6);
  floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height expected for
  // the chest.
  floor->transform().SetPosition({0, -0.5f, 0});
  // No frame runs before the kill, so the moved floor is handed to physics here for the ground
  // search to find it.
  engine::Physics::SyncTransforms();
  Enemy* boss = Kind(EEnemyFlag::StageBoss, {3, 4, 0});
  hub->CheckChestSpawn(*boss);
  std::vector<OpenChest*> chests = Dropped();
  ASSERT_EQ(chests.size(), 1u);
  EXPECT_NEAR(chests[0]->transform().position().y, 0, 1e-3) << "on the ground below";
  EXPECT_NEAR(chests[0]->transform().position().x, 3, 1e-4);
  const engine::Vector3 facing = chests[0]->transform().forward();
  // From the chest at (3, 0, 0) to the player at (0, 0, -10) is (-3, 0, -10), of length sqrt(109)
  // = 10.44, so the facing is about (-0.287, 0, -0.958).
  EXPECT_NEAR(facing.x, -3 / std::sqrt(109.0f), 1e-3);
  EXPECT_NEAR(facing.z, -10 / std::sqrt(109.0f), 1e-3);

  hub->whatIsGround = 0;  // nothing to land on: the chest stays where it was dropped
  hub->CheckChestSpawn(*Kind(EEnemyFlag::StageBoss, {8, 4, 0}));
  chests = Dropped();
  ASSERT_EQ(chests.size(), 2u);
  // The first boss can serve as the measure for the second, as both stand at y = 4. With an empty
  // ground mask the chest keeps its starting height, 2 above the head.
  EXPECT_NEAR(chests[1]->transform().position().y, boss->GetHeadPosition().y + 2, 1e-3);

  // A stage boss is the strongest case to try, since its chest needs no roll and the modifier must
  // still stop it.
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_NO_ITEMS);
  EXPECT_FALSE(Drops(*Kind(EEnemyFlag::StageBoss)));
}

}  // namespace
